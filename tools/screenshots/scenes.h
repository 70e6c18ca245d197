/*
 * Declares the functions that build the pictures, all with one shape: they take the Backstage that
 * supplies the library, theme and window handling, and give back the widget to be captured. That
 * common shape lets the scene table store them side by side as plain function values. The result
 * is a reference, so a builder cannot report failure by returning null; the builders for settings,
 * series and the revision plan throw SceneError when the expected screen does not appear. The
 * caller does not take ownership of the widget and must not delete it, and the stage has to
 * outlive its use.
 */
#pragma once
// Every scene of the program, by area; scene_table.cpp names them.

class Backstage;
// Naming the two classes is enough here, because a declaration that only passes or returns a
// reference does not need the full type. This keeps Qt's widget headers and Backstage.h out of
// this header; a source file that calls into either class has to include the real definition
// itself.
class QWidget;

// library_scenes.cpp
QWidget& libraryHome(Backstage& stage);
QWidget& libraryHomeNarrow(Backstage& stage);
QWidget& libraryEmpty(Backstage& stage);
QWidget& librarySample(Backstage& stage);

// settings_scenes.cpp
QWidget& firstRunAboutYou(Backstage& stage);
// The five first-run builders share one helper and differ in the page number they pass, from 0 for
// firstRunAboutYou to 4 for firstRunReady. The number is also how often the Next button is
// pressed, so this one presses it once and shows the page at index 1.
QWidget& firstRunYourBook(Backstage& stage);
QWidget& firstRunWhatHelps(Backstage& stage);
QWidget& firstRunYourLibrary(Backstage& stage);
QWidget& firstRunReady(Backstage& stage);
QWidget& gettingStarted(Backstage& stage);
QWidget& settingsBackup(Backstage& stage);
QWidget& settingsAppearance(Backstage& stage);
QWidget& settingsUpdates(Backstage& stage);
QWidget& settingsSupport(Backstage& stage);
QWidget& settingsUpdatesPending(Backstage& stage);
QWidget& settingsAccount(Backstage& stage);
QWidget& settingsFeedback(Backstage& stage);
// Opens the same section as settingsAccount but over a plain library with a saved writing profile
// and an editorial brand, where settingsAccount goes through an account workspace that nobody has
// signed in to.
QWidget& settingsPrivacy(Backstage& stage);
QWidget& writingProfile(Backstage& stage);
QWidget& helpFeatureGuide(Backstage& stage);

// tour_scenes.cpp
QWidget& tourOffer(Backstage& stage);
QWidget& tourStep(Backstage& stage);
QWidget& tourLastStep(Backstage& stage);
QWidget& tourNotReady(Backstage& stage);
QWidget& languagePrompt(Backstage& stage);

// workspace_scenes.cpp
QWidget& bookWorkspace(Backstage& stage);
QWidget& bookWorkspaceMilestone(Backstage& stage);
QWidget& bookWorkspacePlan(Backstage& stage);
QWidget& bookFormSettings(Backstage& stage);
QWidget& bookFormNew(Backstage& stage);
QWidget& projectHeaderWide(Backstage& stage);
QWidget& projectHeaderCompact(Backstage& stage);

// navigation_scenes.cpp
QWidget& stageBar(Backstage& stage);
QWidget& screenRow(Backstage& stage);
QWidget& screenPicker(Backstage& stage);
QWidget& toolRail(Backstage& stage);
QWidget& workspaceHeader(Backstage& stage);

// controls_scenes.cpp
QWidget& segmented(Backstage& stage);
QWidget& progressBar(Backstage& stage);
QWidget& labelledBar(Backstage& stage);

// draft_scenes.cpp
QWidget& chapterEditor(Backstage& stage);
QWidget& chapterEditorScrolled(Backstage& stage);
QWidget& chapterEditorEmptyChapter(Backstage& stage);
QWidget& chapterEditorFailed(Backstage& stage);
QWidget& chapterEditorNoChapters(Backstage& stage);
QWidget& foldHandle(Backstage& stage);
QWidget& chapterTitle(Backstage& stage);
QWidget& draftTools(Backstage& stage);
QWidget& draftToolsFocus(Backstage& stage);
QWidget& writingAids(Backstage& stage);

// proofreading_scenes.cpp
QWidget& proofreadingMarks(Backstage& stage);
QWidget& proofreadingExplanation(Backstage& stage);
QWidget& proofreadingSettings(Backstage& stage);
QWidget& commentSheet(Backstage& stage);

// draft_side_panel_scenes.cpp
QWidget& draftSidePanelResearch(Backstage& stage);
QWidget& draftSidePanelComments(Backstage& stage);
QWidget& draftSidePanelSnapshots(Backstage& stage);
QWidget& draftSidePanelTools(Backstage& stage);
QWidget& snapshotPreview(Backstage& stage);

// chapters_scenes.cpp
QWidget& chapterSidebar(Backstage& stage);
QWidget& chapterDetails(Backstage& stage);
QWidget& chapterSidebarNotes(Backstage& stage);
QWidget& chapterActPicker(Backstage& stage);

// transfer_scenes.cpp
QWidget& previewTimes(Backstage& stage);
QWidget& previewCourier(Backstage& stage);
QWidget& previewGeorgia(Backstage& stage);
QWidget& readThrough(Backstage& stage);

// export_scenes.cpp
QWidget& exportSheet(Backstage& stage);
QWidget& exportSheetExporting(Backstage& stage);
QWidget& publishingExport(Backstage& stage);

// search_scenes.cpp
QWidget& manuscriptSearch(Backstage& stage);
// Swaps in a small sentence model that counts weather words on one axis and lamplight words on the
// other, so the result needs no outside service. The query has squall and waves, which gives (2,
// 0); the chapter with rain and water also gives (2, 0). They match in direction without sharing a
// counted word.
QWidget& manuscriptSearchMeaning(Backstage& stage);
// Stops at the preview of fog becoming mist and never applies it, so the chapters keep their text.
// The word stands in the first two of the three chapters.
QWidget& manuscriptReplace(Backstage& stage);

// planning_scenes.cpp
QWidget& plotThreads(Backstage& stage);
QWidget& plotThreadsEmpty(Backstage& stage);
QWidget& toolGrid(Backstage& stage);
QWidget& threeActs(Backstage& stage);
QWidget& chapterMatrix(Backstage& stage);

// bible_scenes.cpp
QWidget& characterScreenTime(Backstage& stage);
QWidget& chapterLengthBalance(Backstage& stage);
QWidget& characterAppearances(Backstage& stage);
QWidget& storyBible(Backstage& stage);
QWidget& storyBibleEntry(Backstage& stage);
QWidget& planningDockBible(Backstage& stage);
QWidget& planningDockOutline(Backstage& stage);
QWidget& draftReferencePanel(Backstage& stage);
QWidget& selectionToolbar(Backstage& stage);
QWidget& storyBibleScan(Backstage& stage);
QWidget& bibleFieldAssistant(Backstage& stage);
QWidget& bibleImpact(Backstage& stage);

// outline_scenes.cpp
QWidget& outlineBoard(Backstage& stage);
QWidget& outlineBoardEmpty(Backstage& stage);
QWidget& storyTimeline(Backstage& stage);
QWidget& subplots(Backstage& stage);

// import_scenes.cpp
QWidget& importSheet(Backstage& stage);
QWidget& importReview(Backstage& stage);

// submissions_scenes.cpp
QWidget& submissionTracker(Backstage& stage);
QWidget& submissionForm(Backstage& stage);
QWidget& publishingGrid(Backstage& stage);

// analysis_scenes.cpp
QWidget& analysisReadability(Backstage& stage);
QWidget& analysisPacing(Backstage& stage);
QWidget& analysisWords(Backstage& stage);
QWidget& analysisReadingTime(Backstage& stage);
QWidget& analysisRhetorical(Backstage& stage);
QWidget& analysisWordCloud(Backstage& stage);

// revision_plan_scenes.cpp
QWidget& revisionPlan(Backstage& stage);
// Stores its plan through an external database shell, because the library's own save call is not
// used for a goal the catalogue lacks. The UPDATE has no WHERE clause and so touches all project
// rows, which suits a library with the scene's single book. A shell that fails or takes longer
// than a minute ends the scene with an error.
QWidget& revisionPlanUnreadable(Backstage& stage);

// tracker_scenes.cpp
QWidget& researchCanvas(Backstage& stage);
QWidget& researchCanvasEmpty(Backstage& stage);
QWidget& relationshipMap(Backstage& stage);
QWidget& scenePlan(Backstage& stage);
QWidget& moodBoard(Backstage& stage);
QWidget& tensionArc(Backstage& stage);
QWidget& beatSheet(Backstage& stage);
QWidget& themesTool(Backstage& stage);
QWidget& foreshadowing(Backstage& stage);

// writing_ai_scenes.cpp
QWidget& writingAiOllama(Backstage& stage);
QWidget& writingAiLmStudioOffline(Backstage& stage);
QWidget& writingAiOpenAi(Backstage& stage);
QWidget& writingAiOpenRouter(Backstage& stage);
QWidget& writingAiCredits(Backstage& stage);
QWidget& writingAiCreditsBalance(Backstage& stage);
QWidget& keyProblemNotice(Backstage& stage);
QWidget& keyProblemOverOffer(Backstage& stage);

// writer_actions_scenes.cpp
QWidget& rewriteSheet(Backstage& stage);
QWidget& titleSheet(Backstage& stage);
QWidget& autocompletePopover(Backstage& stage);
QWidget& copilotSheet(Backstage& stage);
QWidget& copilotPanel(Backstage& stage);
QWidget& copilotCredits(Backstage& stage);

// writer_tools_scenes.cpp
QWidget& writerToolsList(Backstage& stage);
QWidget& writerToolsForm(Backstage& stage);
QWidget& writerToolsOutput(Backstage& stage);
QWidget& voiceLibrary(Backstage& stage);

// series_scenes.cpp
QWidget& seriesEmpty(Backstage& stage);
QWidget& seriesList(Backstage& stage);
// This builder and the three after it fill the same saga and open the same series, then pick a
// different tab. A change to the shared books shows up in all four pictures, in the series list
// and in the continuity sheet.
QWidget& seriesPageCharacters(Backstage& stage);
QWidget& seriesPageWorld(Backstage& stage);
QWidget& seriesPageTimeline(Backstage& stage);
QWidget& seriesPageThreads(Backstage& stage);
QWidget& seriesContinuity(Backstage& stage);

// ai_report_scenes.cpp
QWidget& aiReportEmpty(Backstage& stage);
QWidget& aiReportRunning(Backstage& stage);
QWidget& aiReportResult(Backstage& stage);
QWidget& aiReportCatalog(Backstage& stage);

// guardian_scenes.cpp
QWidget& guardianPanel(Backstage& stage);
QWidget& guardianDecided(Backstage& stage);
QWidget& guardianRating(Backstage& stage);
QWidget& chapterContinuity(Backstage& stage);
QWidget& chapterContinuityPopover(Backstage& stage);

// editorial_scenes.cpp
QWidget& editorialDesk(Backstage& stage);
QWidget& editorialDeskTour(Backstage& stage);
QWidget& editorialIntake(Backstage& stage);
QWidget& editorialIntakeWord(Backstage& stage);
QWidget& editorialRevisions(Backstage& stage);
QWidget& editorialComparison(Backstage& stage);
QWidget& editorialHandoff(Backstage& stage);
QWidget& editorialSettings(Backstage& stage);

// editorial_reading_scenes.cpp
QWidget& editorialReading(Backstage& stage);
QWidget& editorialManualFinding(Backstage& stage);
QWidget& editorialPassageComment(Backstage& stage);

// editorial_findings_scenes.cpp
QWidget& editorialQueue(Backstage& stage);
QWidget& editorialDecision(Backstage& stage);
QWidget& editorialRule(Backstage& stage);
QWidget& editorialOverview(Backstage& stage);
QWidget& editorialStyleSheet(Backstage& stage);

// editorial_tools_scenes.cpp
QWidget& editorialTools(Backstage& stage);
QWidget& editorialToolsRunning(Backstage& stage);
QWidget& editorialWorkbench(Backstage& stage);
QWidget& editorialWorkflowEditor(Backstage& stage);

// progress_scenes.cpp
QWidget& progressCard(Backstage& stage);
QWidget& progressAnalytics(Backstage& stage);
QWidget& progressSprints(Backstage& stage);
QWidget& progressDashboard(Backstage& stage);
QWidget& progressStatusBar(Backstage& stage);
QWidget& progressBanner(Backstage& stage);
QWidget& progressStarters(Backstage& stage);

// account_books_scenes.cpp
QWidget& accountBookLists(Backstage& stage);
QWidget& accountReadOnlyBook(Backstage& stage);

// account_scenes.cpp
QWidget& accountCodePending(Backstage& stage);
QWidget& accountLocked(Backstage& stage);
QWidget& accountBackups(Backstage& stage);
QWidget& accountConflict(Backstage& stage);
QWidget& accountSyncReview(Backstage& stage);
QWidget& chapterEditorCreditsPaused(Backstage& stage);
