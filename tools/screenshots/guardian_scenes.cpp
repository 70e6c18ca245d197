// The continuity check of a three-chapter book with a stored report: its screen with the
// open findings, a decided finding in its group, the rating card after a check, and the
// chapter editor marking the open chapter's findings with the finding's popover.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>

#include "Backstage.h"
#include "ai_reports/GuardianIssueCard.h"
#include "ai_reports/GuardianPanel.h"
#include "ai_reports/GuardianRatingCard.h"
#include "ai_reports_service/GuardianReview.h"
#include "draft/ChapterContinuity.h"
#include "draft/ChapterEditor.h"
#include "planning/PlanningView.h"
#include "scenes.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Stages a continuity report from stored data, without running a check. A book of three chapters
// is written along with a report whose quotes come from their text, and the guardian loads that
// report back from the library. The scenes then show it in the continuity screen or the chapter
// editor, after deciding a finding or offering a rating where needed. Checks along the way throw a
// SceneError, so a picture is not taken of a screen that lacks its findings, card or popover.
QJsonObject finding(const char* chapter, const char* quote, const char* other, const char* otherQuote,
                    const char* title, const char* description, const char* suggestion) {
    return QJsonObject{{"type", "character"}, {"kind", "error"}, {"severity", "high"}, {"title", title},
                       {"description", description}, {"chapter", chapter}, {"quote", quote},
                       {"conflictsWithChapter", other}, {"conflictsWithQuote", otherQuote}, {"suggestion", suggestion}};
}

// A book whose stored continuity report holds two findings, read into the guardian.
LibraryModel& bookWithReport(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    LibraryModel::Library& library = *model.library();
    const std::string book = *model.selectedBookID();
    // A new book already has an open chapter, which becomes the first of the three. Each later
    // chapter is added after the id before it, so ids[0] to ids[2] follow reading order.
    std::vector<std::string> ids{*model.openChapterID()};
    library.libraryRenameChapter(ids[0], "The Quay");
    ids.push_back(library.libraryAddChapter(book, "Low Tide", ids[0]).id);
    ids.push_back(library.libraryAddChapter(book, "The Ledger", ids[1]).id);
    // These texts and the quotes in the report below must match letter for letter, since a finding
    // is placed by its quote. Changing a sentence here means changing its quote as well.
    library.librarySaveText(ids[0], "Mara had her mother's grey eyes. She kept the lamp on the quay lit every night, "
                                    "though the last ship had come in years ago.\n\nThe keeper's dog slept by the door.");
    library.librarySaveText(ids[1], "The tide went out past the rocks. Her brother Tomas rowed out alone at dawn.");
    library.librarySaveText(ids[2], "She looked up, her blue eyes bright in the lamplight. Tomas had drowned the winter "
                                    "before, and the ledger still held his name.");
    // Both findings conflict with "The Ledger", while their own chapters are "The Quay" and "Low
    // Tide". The second has an empty suggestion, so the cards show a finding with advice and one
    // without.
    const QJsonObject report{
        {"summary", "Two details about Mara and her brother change between chapters."},
        {"issues",
         QJsonArray{finding("The Quay", "Mara had her mother's grey eyes.", "The Ledger",
                            "She looked up, her blue eyes bright in the lamplight.", "Mara's eye colour",
                            "Mara's eyes are grey in the first chapter and blue in the third.",
                            "Choose one colour and keep it."),
                    finding("Low Tide", "Her brother Tomas rowed out alone at dawn.", "The Ledger",
                            "Tomas had drowned the winter before", "Tomas alive after his death",
                            "Tomas rows out at dawn, but the third chapter says he drowned the winter before.", "")}}};
    library.aiReportSave(book, GuardianReview::reportID, QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString());
    // The chapters were renamed and added directly in the library, so the model's list has to be
    // read again before one of them is selected.
    model.chapterList().reload();
    // Clearing the selection first makes the next call a real change of chapter, so the text saved
    // behind the model's back is loaded.
    model.selectChapter(std::nullopt);
    // The last chapter holds a source of both findings.
    model.selectChapter(ids[2]);
    // The optional tells three outcomes apart: empty means the load is still under way, a null
    // pointer inside it means success, and any other pointer carries the failure, which is thrown
    // again below.
    std::optional<std::exception_ptr> loaded;
    model.guardian().reload(model.library(), book, [&](std::exception_ptr failure) { loaded = failure; });
    waitFor([&] { return loaded.has_value(); }, "the stored continuity report");
    if (*loaded) std::rethrow_exception(*loaded);
    // A finding whose quote could not be found would be missing here, so a count other than 2
    // points to a mismatch between the report and the chapter texts.
    if (model.guardian().issues().size() != 2) throw SceneError("the report's findings were not placed");
    return model;
}

// Changes only the switch, the service and the model name, and keeps the rest of the present
// configuration. It sends no request itself.
void chooseOllama(LibraryModel& model) {
    WritingConfiguration c = model.writingAI().configuration();
    c.enabled = true;
    c.service = ModelService::ollama;
    c.setModel(QStringLiteral("llama3.2:3b"));
    model.writingAI().setConfiguration(c);
}

// The screen's id is the same constant the report was saved under, which ties the view to that
// report. The panel is a child of the planning view, so it is looked up after the view has been
// shown.
GuardianPanel& continuityScreen(Backstage& stage, LibraryModel& model) {
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{GuardianReview::reportID, "analysis", "ai-continuity",
                                                          "Continuity", true});
    stage.show(host, QSize(900, 900));
    auto* panel = host.findChild<GuardianPanel*>();
    if (!panel) throw SceneError("the continuity screen did not open");
    return *panel;
}

}  // namespace

QWidget& guardianPanel(Backstage& stage) {
    LibraryModel& model = bookWithReport(stage);
    chooseOllama(model);
    GuardianPanel& panel = continuityScreen(stage, model);
    if (panel.cards().size() != 2) throw SceneError("the open group does not hold both findings");
    settle();
    // The panel sits inside the planning view, so returning its window puts the whole screen in
    // the picture.
    return *panel.window();
}

QWidget& guardianDecided(Backstage& stage) {
    LibraryModel& model = bookWithReport(stage);
    // The decision is made before the screen exists, so the panel is built with the finding
    // already in its group. Of the two findings the first is dismissed, which leaves one card
    // under "Intentional" and one still open.
    model.guardian().decide(model.guardian().issues().front(), quenbar::GuardianDecision::dismissed, *model.library(),
                            *model.selectedBookID());
    GuardianPanel& panel = continuityScreen(stage, model);
    panel.setTab(QStringLiteral("Intentional"));
    if (panel.cards().size() != 1) throw SceneError("the dismissed finding is not in its group");
    settle();
    return *panel.window();
}

QWidget& guardianRating(Backstage& stage) {
    LibraryModel& model = bookWithReport(stage);
    chooseOllama(model);
    // The offer has to be made before the screen is built, because the card is asked for right
    // after it opens.
    model.guardian().offerRating();
    GuardianPanel& panel = continuityScreen(stage, model);
    GuardianRatingCard* card = panel.ratingCard();
    if (!card) throw SceneError("no rating card is offered");
    card->setRating(4);
    card->commentField()->setPlainText(QStringLiteral("It caught the eye colour I had missed."));
    settle();
    return *card;
}

QWidget& chapterContinuity(Backstage& stage) {
    LibraryModel& model = bookWithReport(stage);
    auto& editor = stage.make<ChapterEditor>(model, stage.theme());
    stage.show(editor, QSize(960, 640));
    // A child widget counts as visible only when its window is shown, so this test belongs after
    // the show call.
    if (!editor.continuity()->isVisible()) throw SceneError("the top bar has no continuity button");
    settle();
    return editor;
}

QWidget& chapterContinuityPopover(Backstage& stage) {
    LibraryModel& model = bookWithReport(stage);
    auto& editor = stage.make<ChapterEditor>(model, stage.theme());
    stage.show(editor, QSize(960, 640));
    // The popover is created by the click, so it is fetched afterwards. It may exist before it is
    // on screen, hence the null check first and the wait for visibility after it.
    editor.continuity()->click();
    QWidget* popover = editor.continuity()->popover();
    if (!popover) throw SceneError("the continuity button opened no popover");
    waitFor([popover] { return popover->isVisible(); }, "the continuity popover to show");
    settle();
    return *popover;
}
