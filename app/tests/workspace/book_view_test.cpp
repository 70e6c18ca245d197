// The book workspace over a real library: the stages with their screens and
// panels, the draft layout with its sidebar and fold handle, focus writing, and
// what the writer typed being written before any move.

#include <QClipboard>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

#include "workspace/BookView.h"
#include "controls/ButtonStyles.h"
#include "workspace/ChapterCelebrationSheet.h"
#include "chapters/ChapterSidebar.h"
#include "draft/DraftLayout.h"
#include "draft/FoldHandle.h"
#include "library/LibraryModel.h"
#include "controls/NavTab.h"
#include "workspace/ScreenContent.h"
#include "controls/ScreenPlaceholder.h"
#include "navigation/ScreenRowView.h"
#include "progress/ManuscriptMilestoneBanner.h"
#include "draft/DraftSidePanel.h"
#include "navigation/SidePanel.h"
#include "navigation/ToolRail.h"
#include "planning/PlanningView.h"
#include "support/themed_test.h"

using quenbar::RailPanel;
using quenbar::Stage;

namespace {

// Reduces screens to their ids, so one QCOMPARE against a literal list checks which screens are
// offered and in what order.
std::vector<std::string> ids(const std::vector<quenbar::Screen>& screens) {
    std::vector<std::string> out;
    for (const auto& screen : screens) out.push_back(screen.id);
    return out;
}

}  // namespace

// Each test runs against its own theme fixture, settings file and library database: init() builds
// them and cleanup() takes them down. The tests drive the model directly and then read either the
// model or a BookView built over it. Document saves go through a callback the tests can make fail,
// while chapters, notes and book state are checked by reading the library itself.
class BookViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // The model is built on a reference to these settings, so they have to exist before
    // makeModel() and outlive model_.
    std::unique_ptr<QSettings> prefs_;
    // Shared with the save callback, which holds its own reference to the flag. A test sets it to
    // true to make document saves fail and back to false to let them through; being atomic, it may
    // be flipped even while another thread reads it.
    std::shared_ptr<std::atomic<bool>> failing_;
    std::unique_ptr<LibraryModel> model_;

    // Builds the model over a database in the fixture's folder, with a save callback that consults
    // failing_ on each call. Only saves that go through the callback can fail this way; calls the
    // tests make on library() directly are not affected.
    void makeModel() {
        failing_ = std::make_shared<std::atomic<bool>>(false);
        auto save = [failing = failing_](LibraryModel::Library& library, const std::string& id,
                                         const quenbar::Document& document) {
            // Thrown before the library is touched, so a failed save leaves the stored chapter as
            // it was.
            if (*failing) throw quenbar::CoreError(quenbar::CoreError::Kind::DiskFull, "The disk is full.");
            return library.librarySaveDocument(id, document);
        };
        model_ = std::make_unique<LibraryModel>(fixture_->dir.filePath("library.sqlite").toStdString(), *prefs_,
                                                std::nullopt, save, nullptr);
    }
    // A book of three chapters, the first one open on the draft screen.
    std::vector<std::string> threeChapters() {
        // Creating a book also selects it and opens its first chapter; the two optionals read
        // below are dereferenced unchecked on the strength of that.
        model_->createBook("The Lighthouse", "en");
        const std::string book = *model_->selectedBookID();
        std::vector<std::string> chapters{*model_->openChapterID()};
        model_->library()->libraryRenameChapter(chapters[0], "Arrival");
        // chapters.back() is read before push_back appends, so each new chapter is added with the
        // id of the one before it: "The Keeper" gets Arrival's id, "Storm" gets The Keeper's. The
        // returned ids are therefore in book order.
        for (const char* title : {"The Keeper", "Storm"})
            chapters.push_back(model_->library()->libraryAddChapter(book, title, chapters.back()).id);
        // The rename and the additions went straight to the library, so the chapter list has to be
        // told to read them again.
        model_->chapterList().reload();
        return chapters;
    }
    // Does what the editor does on a keystroke, without an editor: it reports an edit under the
    // open chapter's token, with a callback that yields the document when asked. The document is
    // one paragraph holding just this text, so it replaces the chapter's content rather than
    // adding to it. A chapter must be open, since the token is dereferenced. The callback captures
    // the document by value because it can run after this method has returned.
    void type(const char* text) {
        quenbar::Document document{{quenbar::DocBlock{quenbar::BlockType::paragraph{}, {}, {quenbar::TextRun{text, {}}}}}};
        model_->noteTyping(quenbar::editor::ProseEdit{QString::fromStdString(*model_->openToken()), text, [document] {
            return quenbar::editor::ProseSnapshot{document};
        }});
    }

private slots:
    // The order matters: the settings file lies in the fixture's folder, and the model needs both
    // the folder and the settings.
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        prefs_ = std::make_unique<QSettings>(fixture_->dir.filePath("model.ini"), QSettings::IniFormat);
        makeModel();
    }
    // Taken down in the reverse order of init(). The model goes first because it refers to the
    // settings, and the settings go before the fixture because QSettings writes unsaved changes to
    // its file when destroyed.
    void cleanup() {
        model_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void stagesOpenTheirFirstScreenAndPanel() {
        // Without a book a stage offers its own screens, less those that need the writing AI.
        model_->setStage(Stage::revise);
        QCOMPARE(ids(model_->layoutScreens(model_->currentLayout())),
                 (std::vector<std::string>{"write:", "outline:matrix", "analysis:analysis"}));
        // Setting a stage without a book gives a list of screens but makes none of them current.
        QVERIFY(!model_->currentScreen());

        threeChapters();
        // The model was left on revise above, so this shows that creating a book moves it to
        // draft.
        QCOMPARE(model_->stage(), Stage::draft);
        QCOMPARE(model_->screenId(), std::string(LibraryModel::draftScreenId));
        QVERIFY(LibraryModel::isDraftScreen(model_->currentScreen()));
        QCOMPARE(model_->currentScreen()->mode, std::string("write"));

        // Plan opens its outline panel; revise would open continuity, which waits for the writing AI.
        model_->selectStage(Stage::plan);
        QCOMPARE(model_->screenId(), std::string("outline:board"));
        QCOMPARE(model_->openPanel(), std::optional(RailPanel::outline));
        // The stage is stored with the book in the library, not just held in the model.
        QCOMPARE(model_->library()->libraryProjectStage(*model_->selectedBookID()), Stage::plan);
        model_->selectStage(Stage::revise);
        // The outline panel that plan opened does not stay open on revise: with no panel of its
        // own to open, the stage closes it.
        QCOMPARE(model_->openPanel(), std::nullopt);

        // The current stage again goes back to its first screen.
        model_->selectScreen("outline:matrix");
        QCOMPARE(model_->screenId(), std::string("outline:matrix"));
        // The stage is already revise here. Selecting it again is not a no-op: it leaves the
        // matrix for the stage's first screen, "write:".
        model_->selectStage(Stage::revise);
        QCOMPARE(model_->screenId(), std::string("write:"));

        // A screen of another stage switches the stage; an unknown one changes nothing.
        model_->showScreen("story-bible:");
        QCOMPARE(model_->stage(), Stage::plan);
        QCOMPARE(model_->screenId(), std::string("story-bible:"));
        model_->showScreen("nowhere:");
        model_->selectScreen("publishing:home");
        // One check covers both calls above, as either of them moving would have changed the id.
        QCOMPARE(model_->screenId(), std::string("story-bible:"));

        // Panels toggle only when they are on the stage's rail.
        model_->togglePanel(RailPanel::research);
        QCOMPARE(model_->openPanel(), std::optional(RailPanel::research));
        model_->togglePanel(RailPanel::research);
        QCOMPARE(model_->openPanel(), std::nullopt);
        model_->togglePanel(RailPanel::history);
        QCOMPARE(model_->openPanel(), std::nullopt);
    }

    // Follows one unsaved text through a failing disk: the save fails and raises an alert, three
    // kinds of move are refused, and once the disk works again the next move goes through and
    // takes the text with it.
    void aFailedSaveKeepsTheWriterOnTheScreen() {
        threeChapters();
        model_->selectStage(Stage::revise);
        *failing_ = true;
        // Typed after the flag is set, so the first attempt to save this text already fails.
        type("Rain on the glass.");
        // The save runs after a pause in typing, so both the state and the alert are polled for
        // rather than read at once.
        QTRY_COMPARE(model_->saveState(), LibraryModel::SaveState::failed);
        QTRY_VERIFY(model_->alert() && model_->alert()->starts_with("Your latest changes couldn't be saved."));
        // Cleared so that the check for no alert further down can tell whether a refused move
        // raised a new one.
        model_->setAlert(std::nullopt);

        // Created after the setup moves, so it counts just the three attempts below. A screen that
        // changed and changed back would also be caught, which comparing the id alone would miss.
        QSignalSpy moved(model_.get(), &LibraryModel::screenIdChanged);
        model_->selectScreen("outline:matrix");
        model_->selectStage(Stage::plan);
        model_->showScreen("story-bible:");
        QCOMPARE(moved.count(), 0);
        QCOMPARE(model_->stage(), Stage::revise);
        QCOMPARE(model_->screenId(), std::string("write:"));
        // Stage and screen moves stop without a second alert: the failed save has said it.
        QCOMPARE(model_->alert(), std::nullopt);

        *failing_ = false;
        model_->selectScreen("outline:matrix");
        QCOMPARE(model_->screenId(), std::string("outline:matrix"));
        // Nothing waits between clearing the flag and this read, so the text must have been
        // written by selectScreen() itself, before it moved.
        QCOMPARE(LibraryModel::plainText(model_->library()->libraryChapterDocument(*model_->openChapterID())),
                 std::string("Rain on the glass."));
    }

    // Covers the two ways chapter notes reach the library: by themselves after a pause, and at
    // once when another chapter is selected.
    void notesAreWrittenOnceAfterThePauseAndBeforeAnotherChapter() {
        const auto chapters = threeChapters();
        auto& list = model_->chapterList();
        list.showNotes(chapters[0]);
        list.editNotes(chapters[0], "Fog");
        list.editNotes(chapters[0], "Fog rolls in");
        // Read straight after two edits, the library still has empty notes: an edit is held in
        // pending() at first, and the later text replaces the earlier one.
        QCOMPARE(model_->library()->chapterDetails(chapters[0]).notes, std::string());
        QTRY_COMPARE(model_->library()->chapterDetails(chapters[0]).notes, std::string("Fog rolls in"));
        QVERIFY(list.pending().empty());

        list.editNotes(chapters[0], "Fog lifts");
        // There is no pause after "Fog lifts", so finding it in the library on the next line shows
        // that changing chapter writes held notes first.
        model_->selectChapter(chapters[1]);
        QCOMPARE(model_->library()->chapterDetails(chapters[0]).notes, std::string("Fog lifts"));
        QCOMPARE(model_->openChapterID(), std::optional(chapters[1]));
    }

    // Walks the sidebar through its two reasons to be hidden: lack of room beside an open panel,
    // which is temporary, and folding by hand, which is stored with the book. The fold handle acts
    // on whichever applies, so the order of the clicks matters.
    void theDraftShowsTheSidebarAndFoldsItWhenNarrow() {
        threeChapters();
        BookView view(*model_, fixture_->theme, *model_->selectedBook());
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The draft stage has a single screen, so its row holds one tab and that tab is selected.
        QCOMPARE(view.screenRow()->tabs().size(), 1);
        QVERIFY(view.screenRow()->tabs()[0]->selected());
        auto* draft = qobject_cast<DraftLayout*>(view.content()->current());
        QVERIFY(draft);
        QVERIFY(draft->sidebar()->isVisible());
        // Only the panels whose content exists are offered.
        QVERIFY(view.toolRail()->isVisible());
        QList<RailPanel> offered;
        // The panels are collected in button order, so the comparison checks their order on the
        // rail as well as which are present.
        for (RailButton* button : view.toolRail()->buttons()) offered.append(button->panel());
        QCOMPARE(offered, QList<RailPanel>({RailPanel::outline, RailPanel::bible, RailPanel::research, RailPanel::comments,
                                            RailPanel::copilot, RailPanel::continuity, RailPanel::tools}));
        // The chat panel holds the book's chat.
        model_->setOpenPanel(RailPanel::copilot);
        QVERIFY(view.sidePanel());
        auto* chat = qobject_cast<DraftSidePanel*>(view.sidePanel()->content());
        QVERIFY(chat && chat->copilot());
        // Closed again so that the toggle below opens the research panel from a state with none
        // open.
        model_->setOpenPanel(std::nullopt);

        // An open panel folds the sidebar only below 670 points for the draft.
        model_->togglePanel(RailPanel::research);
        QVERIFY(view.sidePanel());
        QVERIFY(qobject_cast<DraftSidePanel*>(view.sidePanel()->content()));
        // The layout is resized directly, not the window, to hit the limit exactly: with a panel
        // open, 670 still keeps the sidebar and 669 folds it.
        draft->resize(670, 600);
        QVERIFY(!draft->narrow());
        QVERIFY(draft->sidebar()->isVisible());
        draft->resize(669, 600);
        QVERIFY(draft->narrow());
        QVERIFY(!draft->sidebar()->isVisible());
        // The handle then closes the panel, and the sidebar the writer never folded comes back.
        draft->foldHandle()->click();
        QCOMPARE(model_->openPanel(), std::nullopt);
        QVERIFY(!model_->chapterList().folded());
        QVERIFY(draft->sidebar()->isVisible());
        // Folding by hand is kept for the book.
        draft->foldHandle()->click();
        QVERIFY(model_->chapterList().folded());
        QVERIFY(!draft->sidebar()->isVisible());
        QVERIFY(model_->library()->libraryBookState(*model_->selectedBookID()).chaptersFolded);
        draft->foldHandle()->click();
        QVERIFY(draft->sidebar()->isVisible());
    }

    // Enters focus writing by command and leaves it by Escape, checking each surrounding part both
    // ways, then repeats the command on a screen where it must not hide anything.
    void focusWritingLeavesTheEditorAloneUntilEscape() {
        threeChapters();
        BookView view(*model_, fixture_->theme, *model_->selectedBook());
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* draft = qobject_cast<DraftLayout*>(view.content()->current());
        // The milestone banner belongs to the workspace's column, above the working area.
        QVERIFY(view.milestoneBanner());
        QVERIFY(!view.content()->isAncestorOf(view.milestoneBanner()));
        QCOMPARE(view.milestoneBanner()->parentWidget(), &view);
        model_->performEditorCommand(quenbar::FormatCommand::focusMode);
        QVERIFY(view.focusWriting());
        // In focus writing the banner is gone altogether and its accessor returns null, while the
        // row, rail, sidebar and handle still exist and are merely hidden.
        QVERIFY(!view.milestoneBanner());
        QVERIFY(!view.screenRow()->isVisible());
        QVERIFY(!view.toolRail()->isVisible());
        QVERIFY(!draft->sidebar()->isVisible());
        QVERIFY(!draft->foldHandle()->isVisible());

        view.activateWindow();
        draft->setFocus();
        // Escape is sent to the draft layout, and the mode is then read from the model, so the key
        // has to end focus writing there and not just in the view.
        QTest::keyClick(draft, Qt::Key_Escape);
        QVERIFY(!model_->focusMode());
        QVERIFY(view.milestoneBanner());
        QVERIFY(view.screenRow()->isVisible());
        QVERIFY(view.toolRail()->isVisible());
        QVERIFY(draft->sidebar()->isVisible());

        // On another screen focus mode hides nothing; the banner is the draft's alone.
        model_->selectStage(Stage::plan);
        QVERIFY(!view.milestoneBanner());
        model_->performEditorCommand(quenbar::FormatCommand::focusMode);
        // Whether the view is in focus writing depends on the screen shown as well as on the
        // command, so the plan stage keeps its row and rail.
        QVERIFY(!view.focusWriting());
        QVERIFY(view.screenRow()->isVisible());
        QVERIFY(view.toolRail()->isVisible());
    }

    void otherScreensNameThemselvesUntilTheyArePartOfTheApp() {
        threeChapters();
        BookView view(*model_, fixture_->theme, *model_->selectedBook());
        view.resize(1100, 700);
        view.show();
        model_->selectStage(Stage::plan);
        QCOMPARE(view.screenRow()->tabs().size(), 6);
        // The plan stage's page holds the placeholder of a screen it has no view for.
        const auto shownPlaceholder = [&view]() -> ScreenPlaceholder* {
            // Looks inside the screen shown at the time of the call, and gives null both when
            // there is no screen and when the screen holds no placeholder.
            auto* current = view.content()->current();
            return current ? current->findChild<ScreenPlaceholder*>() : nullptr;
        };
        // The outline board is built; an id no view answers to gets the placeholder.
        QVERIFY(!shownPlaceholder());
        // The page is built directly with a made-up screen, since the board that plan opens with
        // has a view of its own and would not reach the placeholder.
        PlanningView page(*model_, fixture_->theme, *model_->selectedBook(),
                          quenbar::Screen{"story-bible", "story-bible", std::nullopt, "Story Bible", false});
        auto* placeholder = page.findChild<ScreenPlaceholder*>();
        QVERIFY(placeholder);
        QCOMPARE(placeholder->line()->text(), QStringLiteral("This part of Quenbar isn't built yet."));
    }

    // Checks that the celebration sheet follows the model's pending celebration: it appears when a
    // chapter reaches its last status, survives copying, and ends with Done.
    void aFinishedChapterIsCelebratedUntilDone() {
        const auto chapters = threeChapters();
        BookView view(*model_, fixture_->theme, *model_->selectedBook());
        view.show();
        // Draft, revised, then final: the last step is the celebrated one.
        for (int step = 0; step < 3 && !model_->chapterList().pendingCelebration(); ++step)
            model_->chapterList().advanceStatus(chapters[0]);
        // The loop stops as soon as a celebration is pending and gives up after three steps, so a
        // status that never leads to one fails here instead of looping forever.
        QVERIFY(model_->chapterList().pendingCelebration());
        QTRY_VERIFY(view.celebration());
        QVERIFY(view.celebration()->isVisible());
        view.celebration()->copyButton()->click();
        QVERIFY(view.celebration()->isVisible());
        // The expected text is read from the pending celebration, so this has to come before Done,
        // which clears it.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromStdString(model_->chapterList().pendingCelebration()->shareText));
        view.celebration()->doneButton()->click();
        QCOMPARE(model_->chapterList().pendingCelebration(), std::nullopt);
    }
};

// The test class with Q_OBJECT is defined in this source file, so its moc output has to be
// included here, after the class.
QTEST_MAIN(BookViewTest)
#include "book_view_test.moc"
