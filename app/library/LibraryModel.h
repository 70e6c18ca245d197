#pragma once
// The one observable model of an open library: the library handle, the book
// list and home record, the selection, the alert, dialogs and sheets, and the
// last local backups check. Every screen reads it; every step runs on the main
// thread. Setters store silently when the value is unchanged, except the four
// that always notify (library, dialog, bookForm, checkedBackup).

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "library/ChapterListModel.h"
#include "ProseEdit.h"
#include "SaveScheduler.h"

class AccountWorkspace;
class EditorialRunner;
class GuardianReview;
class MeaningSearch;
class SentenceEmbedder;
class QSettings;
class SecretStore;
class Voices;
class WritingConnection;
namespace quenbar::editor {
class ProseTextView;
}

class LibraryModel final : public QObject {
    Q_OBJECT

public:
    using Library = quenbar::bindings::BookLibrary;

    enum class Workspace { writer, editor };
    enum class LibrarySection { library, series, sprints };

    struct RenameBook { quenbar::ProjectSummary book; bool operator==(const RenameBook&) const = default; };
    struct DeleteBook { quenbar::ProjectSummary book; bool operator==(const DeleteBook&) const = default; };
    struct RenameChapter { quenbar::ChapterSummary chapter; bool operator==(const RenameChapter&) const = default; };
    struct DeleteChapter { quenbar::ChapterSummary chapter; bool operator==(const DeleteChapter&) const = default; };
    using Dialog = std::variant<RenameBook, DeleteBook, RenameChapter, DeleteChapter>;

    struct BookForm {
        std::optional<std::string> settingsBookId;  // absent: the form for a new book
        static BookForm newBook() { return {}; }
        static BookForm settings(std::string bookId) { return {std::move(bookId)}; }
        // The sheet is keyed by this, so a form for another book replaces it.
        std::string identity() const { return settingsBookId ? "settings-" + *settingsBookId : "new"; }
        bool operator==(const BookForm&) const = default;
    };

    struct CheckedBackup {
        std::string libraryPath;
        std::string folder;
        std::optional<int64_t> dateMs;  // when the latest backup was made; absent: none usable
        std::set<std::string> books;
        bool operator==(const CheckedBackup&) const = default;
    };

    struct BookBackupStatus {
        enum class Kind { included, unchecked, noLocalBackup, outsideLatest } kind;
        int64_t dateMs = 0;  // only for included
        bool operator==(const BookBackupStatus&) const = default;
    };

    using SaveDocument = std::function<quenbar::ChapterSummary(Library&, const std::string&, const quenbar::Document&)>;
    using OpenDocument = std::function<quenbar::Document(Library&, const std::string&)>;

    LibraryModel(std::string databasePath, QSettings& defaults, std::optional<std::string> backupsFolder,
                 SaveDocument saveDocument, OpenDocument openDocument, QObject* parent = nullptr);
    ~LibraryModel() override;

    // Locations, honouring QUENBAR_LIBRARY and QUENBAR_BACKUPS (empty counts as unset).
    static std::string defaultDatabasePath();
    static std::string defaultBackupsFolder();
    std::string effectiveBackupsFolder() const;
    static std::string openFailureMessage(const std::exception& error);

    // Failures of core calls become the alert.
    static std::string errorMessage(const std::exception& error);
    bool runAlerting(const std::function<void()>& body);
    void withLibrary(const std::function<void(Library&)>& body);

    // Navigation.
    void selectBook(const std::optional<std::string>& bookId);
    void selectChapter(const std::optional<std::string>& chapterId);
    void selectStage(quenbar::Stage stage);
    void reloadBooks();
    void reloadHome();

    // Dialogs, forms and book operations.
    void presentDialog(const Dialog& dialog);
    // Takes a copy: the dialog field it may come from is cleared first.
    void confirmDialog(Dialog dialog);
    void createBook(const std::string& title, const std::string& manuscriptLanguage);
    // False, with the account's explanation as the alert, when the plan holds no more books.
    bool checkBookAllowance();
    std::optional<quenbar::BookSettingsForm> bookSettings(const std::string& bookId);
    bool saveBookSettings(const std::string& bookId, const quenbar::BookSettings& settings);
    void renameBook(const quenbar::ProjectSummary& book, const std::string& title);
    void deleteBook(const quenbar::ProjectSummary& book);
    void addChapter();
    void renameChapter(const quenbar::ChapterSummary& chapter, const std::string& title);
    void deleteChapter(const quenbar::ChapterSummary& chapter);
    void dismissContinueCard();
    // Adds the sample book, or finds it, and opens it; the work goes on in the background.
    // With `showContinuity` the sample book opens on its continuity check.
    void openSampleBook(bool showContinuity = false);
    quenbar::BookViewState bookViewState(const std::string& bookId);
    quenbar::Stage bookStage(const std::string& bookId);

    // Backups.
    void runScheduledBackup();
    void backUpAtQuit(Library& library, const std::string& folder);
    // Finishes when this check's result is applied or dropped for a newer one.
    QFuture<void> checkLocalBackups();
    void applyBackupCheck(const std::optional<quenbar::LocalBackupContents>& contents, const std::string& folder);
    BookBackupStatus backupStatus(const std::string& bookId) const;
    static int64_t currentTimeMs();

    void applicationWillTerminate();

    // Derived values.
    std::optional<quenbar::ProjectSummary> selectedBook() const;
    std::optional<quenbar::ChapterSummary> selectedChapter() const;
    const std::vector<quenbar::ChapterSummary>& chapters() const { return chapterList_.chapters(); }

    // The chapter sidebar's model, attached to whichever library is open.
    ChapterListModel& chapterList() { return chapterList_; }
    void attachChapterList();

    // Fields.
    const std::shared_ptr<Library>& library() const { return library_; }
    void setLibrary(std::shared_ptr<Library> library);
    bool needsFirstRun() const { return needsFirstRun_; }
    void setNeedsFirstRun(bool value);
    const std::string& databasePath() const { return databasePath_; }
    const std::optional<std::string>& backupsFolder() const { return backupsFolder_; }
    QSettings& defaults() const { return defaults_; }
    const std::vector<quenbar::ProjectSummary>& books() const { return books_; }
    void setBooks(std::vector<quenbar::ProjectSummary> value);
    const std::string& query() const { return query_; }
    void setQuery(const std::string& value);
    const std::optional<quenbar::LibraryHome>& home() const { return home_; }
    void setHome(std::optional<quenbar::LibraryHome> value);

    const std::optional<std::string>& selectedBookID() const { return selectedBookID_; }
    void setSelectedBookID(std::optional<std::string> value);
    const std::optional<std::string>& selectedChapterID() const { return selectedChapterID_; }
    void setSelectedChapterID(std::optional<std::string> value);
    quenbar::Stage stage() const { return stage_; }
    void setStage(quenbar::Stage value);
    Workspace workspace() const { return workspace_; }
    void setWorkspace(Workspace value);
    LibrarySection librarySection() const { return librarySection_; }
    void setLibrarySection(LibrarySection value);

    const std::optional<std::string>& alert() const { return alert_; }
    void setAlert(std::optional<std::string> value);
    const std::optional<Dialog>& dialog() const { return dialog_; }
    void setDialog(std::optional<Dialog> value);
    const std::string& draftTitle() const { return draftTitle_; }
    void setDraftTitle(std::string value);
    const std::optional<BookForm>& bookForm() const { return bookForm_; }
    void setBookForm(std::optional<BookForm> value);
    const std::optional<std::string>& exportID() const { return exportID_; }
    void setExportID(std::optional<std::string> value);

    const std::optional<CheckedBackup>& checkedBackup() const { return checkedBackup_; }
    void setCheckedBackup(std::optional<CheckedBackup> value);
    bool checkingLocalBackups() const { return checkingLocalBackups_; }
    void setCheckingLocalBackups(bool value);
    bool restoring() const { return restoring_; }
    void setRestoring(bool value);
    bool importing() const { return importing_; }
    void setImporting(bool value);
    bool showImporter() const { return showImporter_; }
    void setShowImporter(bool value);
    // Answers of a first run that ended in the importer, applied to the book it makes.
    const std::optional<quenbar::FirstRunAnswers>& firstImportAnswers() const { return firstImportAnswers_; }
    void setFirstImportAnswers(std::optional<quenbar::FirstRunAnswers> answers);
    // The book an import makes opens on its continuity check.
    bool openGuardianAfterImport() const { return openGuardianAfterImport_; }
    void setOpenGuardianAfterImport(bool value);
    // The book an import just made; its revision plan opens once the importer closes.
    const std::optional<std::string>& importedForRevision() const { return importedForRevision_; }
    void setImportedForRevision(std::optional<std::string> value);
    // What the importer leaves behind when it goes, however it closed.
    void importerClosed();
    // Makes a book of a reviewed import draft on a worker; `done` hears whether one was
    // made. A book once made is opened even when a later step fails.
    void finishImport(std::shared_ptr<quenbar::bindings::ImportDraft> draft, std::string title, std::string language,
                      std::function<void(bool)> done);

signals:
    void libraryChanged();
    void needsFirstRunChanged();
    void booksChanged();
    void queryChanged();
    void homeChanged();
    void selectedBookIDChanged();
    void selectedChapterIDChanged();
    void stageChanged();
    void workspaceChanged();
    void librarySectionChanged();
    void alertChanged();
    void dialogChanged();
    void draftTitleChanged();
    void bookFormChanged();
    void exportIDChanged();
    void checkedBackupChanged();
    void checkingLocalBackupsChanged();
    void restoringChanged();
    void importingChanged();
    void showImporterChanged();
    void openGuardianAfterImportChanged();
    void importedForRevisionChanged();

private:
    template <class T>
    bool store(T& field, T value, void (LibraryModel::*changed)()) {
        if (field == value) return false;
        field = std::move(value);
        emit(this->*changed)();
        return true;
    }
    void readStoredBackupCheck();
    void reloadBody(Library& library);
    // The books and home of an unfiltered home record.
    void showHome(quenbar::LibraryHome home);

    std::shared_ptr<Library> library_;
    bool needsFirstRun_ = false;
    std::string databasePath_;
    std::optional<std::string> backupsFolder_;
    QSettings& defaults_;
    std::vector<quenbar::ProjectSummary> books_;
    std::string query_;
    std::optional<quenbar::LibraryHome> home_;

    std::optional<std::string> selectedBookID_;
    std::optional<std::string> selectedChapterID_;
    quenbar::Stage stage_ = quenbar::Stage::draft;
    Workspace workspace_ = Workspace::writer;
    LibrarySection librarySection_ = LibrarySection::library;

    std::optional<std::string> alert_;
    std::optional<Dialog> dialog_;
    std::string draftTitle_;
    std::optional<BookForm> bookForm_;
    std::optional<std::string> exportID_;
    ChapterListModel chapterList_{800};

    std::optional<CheckedBackup> checkedBackup_;
    bool checkingLocalBackups_ = false;
    QUuid backupCheck_ = QUuid::createUuid();
    bool restoring_ = false;
    bool importing_ = false;
    bool showImporter_ = false;
    std::optional<quenbar::FirstRunAnswers> firstImportAnswers_;
    bool openGuardianAfterImport_ = false;
    std::optional<std::string> importedForRevision_;

    SaveDocument saveDocument_;
    OpenDocument openDocument_;

    // ---- The open chapter: opening, saving as the writer types, editor commands.
public:
    enum class SaveState { saved, unsaved, failed };
    // A save's outcome as the main thread sees it.
    using SaveResult = std::variant<quenbar::ChapterSummary, std::exception_ptr>;

    // Throws when the chapter cannot be read; nothing is open then.
    void openChapter(const std::shared_ptr<Library>& library, const std::string& chapterId);
    void closeChapter();
    // True when nothing the writer typed is left unsaved.
    bool flushPendingSave();
    bool leaveChapterOrAlert();
    static std::string saveFailureText(const std::exception& error);
    static std::string plainText(const quenbar::Document& document);
    // The editor's edit hook.
    void noteTyping(const quenbar::editor::ProseEdit& edit);
    // The Format menu and the writing toolbar.
    void performEditorCommand(quenbar::FormatCommand command);
    static quenbar::editor::ProseTextView* keyWindowEditor();
    // The writing settings the editor is given, read again from the library.
    void reloadWritingSettings();
    // The stuck-writer nudge: shown after a quiet spell on the writing screen, at
    // most once a pause; dismissing it (snooze, or off for good) throws the core's error.
    void checkStuckNudge(int64_t nowMs, bool active);
    void dismissStuckNudge(bool forGood);

    const std::optional<std::string>& openChapterID() const { return openChapterID_; }
    const std::optional<std::string>& openToken() const { return openToken_; }
    const quenbar::Document& document() const { return document_; }
    int64_t documentRevision() const { return documentRevision_; }
    uint64_t wordCount() const { return wordCount_; }
    SaveState saveState() const { return saveState_; }
    bool focusMode() const { return focusMode_; }
    // Always notifies.
    void setFocusMode(bool value);
    const std::optional<quenbar::RailPanel>& openPanel() const { return openPanel_; }
    void setOpenPanel(std::optional<quenbar::RailPanel> value);
    bool showBookSearch() const { return showBookSearch_; }
    void setShowBookSearch(bool value);
    bool showBookReplace() const { return showBookReplace_; }
    void setShowBookReplace(bool value);
    bool smartTypography() const { return smartTypography_; }
    void setSmartTypography(bool value);
    const std::optional<quenbar::EditorSettings>& inputSettings() const { return inputSettings_; }
    void setInputSettings(std::optional<quenbar::EditorSettings> value);
    bool typewriter() const { return typewriter_; }
    void setTypewriter(bool value);
    // When the last accepted edit came; unset once the chapter closes or the nudge shows.
    const std::optional<int64_t>& lastInputMs() const { return lastInputMs_; }
    bool showStuckNudge() const { return showStuckNudge_; }
    void setShowStuckNudge(bool value);

signals:
    void openChapterIDChanged();
    void openTokenChanged();
    void documentChanged();
    void documentRevisionChanged();
    void wordCountChanged();
    void saveStateChanged();
    void focusModeChanged();
    void openPanelChanged();
    void showBookSearchChanged();
    void showBookReplaceChanged();
    void smartTypographyChanged();
    void inputSettingsChanged();
    void typewriterChanged();
    void showStuckNudgeChanged();

private:
    std::unique_ptr<quenbar::editor::SaveScheduler> makeSaveScheduler(const std::string& chapterId,
                                                                      std::shared_ptr<Library> library);
    // Runs on the save thread: touches no model state.
    static void saveOnQueue(QPointer<LibraryModel> model, const SaveDocument& save, Library& library,
                            const std::string& chapterId, const quenbar::Document& document);
    void finishSave(const std::string& chapterId, const SaveResult& result);
    void adoptPreparedDocument();
    std::optional<quenbar::editor::ProseSnapshot> captureEdit(const std::string& token,
                                                              const quenbar::editor::ProseEdit& edit);
    void recountWordsLater(quenbar::editor::EditText text, std::string token);
    void cancelWordCounter();
    bool listsChapter(const std::string& chapterId);
    void setOpenChapterID(std::optional<std::string> value);
    void setOpenToken(std::optional<std::string> value);
    void setDocument(quenbar::Document value);
    void setWordCount(uint64_t value);
    void setSaveState(SaveState value);

    std::optional<std::string> openChapterID_;
    std::optional<std::string> openToken_;
    quenbar::Document document_;
    int64_t documentRevision_ = 0;
    uint64_t wordCount_ = 0;
    SaveState saveState_ = SaveState::saved;
    int64_t opens_ = 0;
    std::unique_ptr<quenbar::editor::SaveScheduler> scheduler_;
    int64_t savesInFlight_ = 0;
    // Set to true to drop the pending delayed count.
    std::shared_ptr<bool> wordCounter_;
    bool focusMode_ = false;
    std::optional<quenbar::RailPanel> openPanel_;
    bool showBookSearch_ = false;
    bool showBookReplace_ = false;
    bool smartTypography_ = true;
    std::optional<quenbar::EditorSettings> inputSettings_;
    bool typewriter_ = false;
    std::optional<int64_t> lastInputMs_;
    bool showStuckNudge_ = false;

    // ---- Stages, their screens and the side panels of the book workspace.
public:
    // The draft screen as the screen catalogue names it.
    static constexpr const char* draftScreenId = "write:";
    static bool isDraftScreen(const std::optional<quenbar::Screen>& screen) {
        return screen && screen->id == draftScreenId;
    }

    const std::vector<quenbar::StageLayout>& layouts() const { return layouts_; }
    quenbar::StageLayout currentLayout() const;
    std::optional<quenbar::Screen> currentScreen() const;
    // The screens a stage shows for the selected book; the layout's own without AI screens otherwise.
    std::vector<quenbar::Screen> layoutScreens(const quenbar::StageLayout& layout) const;
    void applyStage(quenbar::Stage stage);
    void selectScreen(const std::string& screenId);
    // Shows a screen of any stage, switching stage first.
    void showScreen(const std::string& screenId);
    void togglePanel(quenbar::RailPanel panel);

    const std::string& screenId() const { return screenId_; }
    void setScreenId(std::string value);
    // Raised by the screen picker after each change to a row; the model never raises it.
    int64_t pinsRevision() const { return pinsRevision_; }
    void setPinsRevision(int64_t value);

signals:
    void screenIdChanged();
    void pinsRevisionChanged();

private:
    std::vector<quenbar::StageLayout> layouts_;
    std::string screenId_;
    int64_t pinsRevision_ = 0;

    // ---- Backups off the main thread, and restoring a backup.
public:
    // Replaces the library with a backup file. Finishes once the library is open
    // again (or could not be opened); failures end in the alert.
    QFuture<void> restoreBackup(const std::string& backupPath);
    // Throws when the library cannot be opened; the model then has none.
    void reopenAfterRestore(const std::optional<std::string>& bookId);

private:
    void replaceLibrary(const std::string& backupPath, const std::function<void()>& done);
    void endRestore(const std::optional<std::string>& bookId, const std::function<void()>& done);

    // The running scheduled backup with its follow-up check; unset when none runs.
    std::optional<QFuture<void>> backupTask_;

    // ---- Search hits shown in the editor, and chapters changed behind its back.
public:
    // After replaced text or a restored version: the lists are read again and the
    // open chapter, when it is this one, is opened afresh with its stored text.
    void chapterChanged(const std::string& chapterId);
    // The span the editor selects and scrolls to; selecting another chapter clears it.
    const std::optional<quenbar::TextSpan>& searchReveal() const { return searchReveal_; }
    void setSearchReveal(std::optional<quenbar::TextSpan> value);
    // Raised by one after each reveal, so the editor applies even the same span again.
    int64_t searchRevealRevision() const { return searchRevealRevision_; }
    void setSearchRevealRevision(int64_t value);

signals:
    void searchRevealChanged();
    void searchRevealRevisionChanged();

private:
    std::optional<quenbar::TextSpan> searchReveal_;
    int64_t searchRevealRevision_ = 0;

    // ---- Planning text typed but not stored yet, written by flushPendingSave.
public:
    // The commit returns true once its text needs sending no more; until then it
    // runs again at every flush. Returns the key that drops it.
    uint64_t addPendingText(std::function<bool()> commit);
    void dropPendingText(uint64_t key);

private:
    // True when every pending text went through.
    bool flushPendingTexts();

    std::map<uint64_t, std::function<bool()>> pendingTexts_;
    uint64_t nextPendingText_ = 0;

    // ---- Book export.
public:
    using ExportResult = std::variant<quenbar::ExportOutcome, std::exception_ptr>;
    // The library's export author, else the system user's full name.
    std::string authorName();
    // Writes the book on a worker thread that holds its own reference to the library;
    // the progress object is shared with the screen that may cancel it.
    QFuture<ExportResult> export_(const std::string& bookId, quenbar::ExportFormat format, const std::string& path,
                                  const std::string& author,
                                  std::shared_ptr<quenbar::bindings::JobProgress> progress);

    // ---- The story-bible entry that other screens ask the plan stage to open.
public:
    const std::optional<std::string>& planningEntry() const { return planningEntry_; }
    void setPlanningEntry(std::optional<std::string> value);

signals:
    void planningEntryChanged();

private:
    std::optional<std::string> planningEntry_;

    // ---- The revision plan of a book.
public:
    // False without the book selected or when what the writer typed could not be
    // saved first; the core's refusal is thrown for the sheet to show.
    bool saveRevisionPlan(const quenbar::RevisionPlan& plan, const std::string& bookId);
    // The book whose revision-plan sheet is up.
    const std::optional<std::string>& revisionPlanBook() const { return revisionPlanBook_; }
    void setRevisionPlanBook(std::optional<std::string> value);

signals:
    void revisionPlanBookChanged();

private:
    std::optional<std::string> revisionPlanBook_;

    // ---- The library's proofreading settings, mirrored for the editor and the draft tools.
public:
    // None while no library is open or they could not be read.
    const std::optional<quenbar::ProofreadSettings>& proofSettings() const { return proofSettings_; }
    void setProofSettings(std::optional<quenbar::ProofreadSettings> value);
    // Stores them in the open library, then in the model; a failed store throws and
    // leaves the model as it was.
    void saveProofSettings(const quenbar::ProofreadSettings& settings);

signals:
    void proofSettingsChanged();

private:
    std::optional<quenbar::ProofreadSettings> proofSettings_;

    // ---- The writing AI: the one connection every AI feature sends through.
public:
    WritingConnection& writingAI();
    // While true the main window shows the writing-AI settings; closing them clears it.
    bool showAISettings() const { return showAISettings_; }
    void setShowAISettings(bool value);

signals:
    void showAISettingsChanged();

private:
    std::shared_ptr<SecretStore> secrets_;
    std::shared_ptr<WritingConnection> writingAI_;
    bool showAISettings_ = false;

    // ---- Editorial runs: the tool or workflow running over a client manuscript.
public:
    EditorialRunner& editorialRunner();

private:
    std::shared_ptr<EditorialRunner> editorialRunner_;

    // ---- Background checks after a save: the chapter's summary and story-bible scan.
public:
    // The seconds of quiet before a job asks the core; steady typing restarts it.
    static constexpr int chapterJobPauseMs = 4000;
    bool chapterJobRunning(const std::string& chapterId) const { return backgroundJobs_.count(chapterId) > 0; }

private:
    struct ChapterJob;
    void startChapterJob(const quenbar::ChapterSummary& chapter, std::shared_ptr<Library> library);
    bool chapterJobSituationHolds(const ChapterJob& job);
    void askChapterJob(std::shared_ptr<ChapterJob> job);
    void runChapterSummary(std::shared_ptr<ChapterJob> job);
    void runChapterScan(std::shared_ptr<ChapterJob> job);
    void indexChapterJob(std::shared_ptr<ChapterJob> job);
    void failChapterJob(const std::shared_ptr<ChapterJob>& job, const std::string& message);
    void finishChapterJob(const std::shared_ptr<ChapterJob>& job);
    // Cancels every running chapter job and forgets them all.
    void cancelChapterJobs();

    std::map<std::string, std::shared_ptr<ChapterJob>> backgroundJobs_;

    // ---- The voice profiles of this library, made on first use.
public:
    Voices& voices();

private:
    std::shared_ptr<Voices> voices_;

    // ---- The continuity check of the selected book, made on first use; it follows the
    // selection and lives as long as the model. Declared after the connection it uses.
public:
    GuardianReview& guardian();

private:
    std::shared_ptr<GuardianReview> guardian_;

    // ---- Meaning search over the open library's passages, on its own worker thread.
public:
    MeaningSearch& meaningIndex();
    // Meaning search with these sentence models in place of the computer's own.
    void useSentenceModels(std::unique_ptr<SentenceEmbedder> embedder);

private:
    std::shared_ptr<MeaningSearch> meaningIndex_;

    // ---- Writing progress: the draft's sprint, held in memory until it is logged.
public:
    const std::optional<quenbar::Sprint>& draftSprint() const { return draftSprint_; }
    void setDraftSprint(std::optional<quenbar::Sprint> value);
    // Words of the running sprint's book, else of the selected book; 0 when not listed.
    uint64_t sprintBook() const;
    // The clock of the progress views; tests set their own.
    int64_t nowMs() const;
    void setClock(std::function<int64_t()> clock);
    // The library's own sprint, belonging to no book, and the words the writer entered.
    const std::optional<quenbar::Sprint>& librarySprint() const { return librarySprint_; }
    void setLibrarySprint(std::optional<quenbar::Sprint> value);
    const quenbar::SprintSetup& sprintSetup() const { return sprintSetup_; }
    void setSprintSetup(quenbar::SprintSetup value) { sprintSetup_ = value; }
    uint64_t sprintWords() const { return sprintWords_; }
    void setSprintWords(uint64_t value) { sprintWords_ = value; }

signals:
    void draftSprintChanged();
    void librarySprintChanged();

private:
    std::optional<quenbar::Sprint> draftSprint_;
    std::function<int64_t()> clock_;
    std::optional<quenbar::Sprint> librarySprint_;
    quenbar::SprintSetup sprintSetup_{1500, 500};
    uint64_t sprintWords_ = 0;

    // ---- Help chosen from a menu, and the restore picker the File menu asks for.
public:
    const std::optional<quenbar::HelpItem>& helpItem() const { return helpItem_; }
    void setHelpItem(std::optional<quenbar::HelpItem> value);
    bool showRestorePicker() const { return showRestorePicker_; }
    void setShowRestorePicker(bool value);

signals:
    void helpItemChanged();
    void showRestorePickerChanged();

private:
    std::optional<quenbar::HelpItem> helpItem_;
    bool showRestorePicker_ = false;

    // ---- The account session this library belongs to; none until one links itself.
public:
    AccountWorkspace* accountWorkspace() const;
    void setAccountWorkspace(AccountWorkspace* workspace);

private:
    QPointer<AccountWorkspace> accountWorkspace_;

    // ---- The account book shown read-only: the plan lets the writer read and export it only.
public:
    const std::optional<quenbar::ProjectSummary>& readOnlyBook() const { return readOnlyBook_; }
    void setReadOnlyBook(std::optional<quenbar::ProjectSummary> value);

signals:
    void readOnlyBookChanged();

private:
    // True, with the book shown read-only instead, when the account refuses editing it.
    bool showsReadOnly(const std::string& bookId);
    // Whether this is the account's offline library, whose changes travel online.
    bool isAccountLibrary() const;
    // In the account's library, asks for a sync soon after a change.
    void scheduleAccountSync();

    std::optional<quenbar::ProjectSummary> readOnlyBook_;
};
