// A book opened in the main window: its header with the stage bar and save
// status, the draft with the chapter sidebar and editor, the book form sheet,
// focus writing without the header, and the way back to the library.

#include <QLineEdit>
#include <QtTest>

#include <atomic>

#include "library/AccountWorkspace.h"
#include "workspace/BookFormSheet.h"
#include "workspace/BookView.h"
#include "controls/ButtonStyles.h"
#include "draft/ChapterEditor.h"
#include "chapters/ChapterSidebar.h"
#include "shell/ContentView.h"
#include "draft/DraftLayout.h"
#include "library/LibraryModel.h"
#include "shell/MainWindow.h"
#include "workspace/ProjectHeader.h"
#include "ProseEditor.h"
#include "ProseTextView.h"
#include "workspace/SaveStatusView.h"
#include "workspace/ScreenContent.h"
#include "navigation/StageBar.h"
#include "navigation/WorkspaceHeader.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

// Drives the whole main window over a real library and checks that header, draft and editor follow
// the model. Each test gets a new account workspace, whose active library is reached through
// model(), and most open a two-chapter book with openBook(). The small lookup helpers find the
// current widgets again on each call, because the window swaps its header and content as the book
// opens and closes. Changes that reach the window through the event loop are polled for with the
// QTRY macros; plain checks mark what must hold at once.
class BookWorkspaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // Made once for the whole run, so init() has to set it back to false: the save status test
    // ends with it still true.
    std::shared_ptr<std::atomic<bool>> failing_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<AccountWorkspace> account_;
    // Lives across all tests and records the alerts the window presents; init() empties it so that
    // a test sees just its own.
    RecordingPresenter presenter_;

    // Valid only between init() and cleanup(), as it goes through account_.
    LibraryModel& model() { return account_->activeLibrary(); }

    // The window with a book of two chapters open on its draft.
    std::unique_ptr<MainWindow> openBook() {
        // The window is shown before the book is created, so the workspace appears in response to
        // the model. The opposite order is covered by
        // aWindowOpenedOnASelectedBookShowsItsWorkspace().
        auto window = std::make_unique<MainWindow>(*account_, fixture_->theme, presenter_);
        window->show();
        model().createBook("The Lighthouse", "en");
        const std::string first = *model().openChapterID();
        model().library()->libraryRenameChapter(first, "Arrival");
        model().library()->libraryAddChapter(*model().selectedBookID(), "The Keeper", first);
        model().chapterList().reload();
        // Lets the window act on the queued changes before a test looks at it.
        QApplication::processEvents();
        return window;
    }
    // Gives null while the window shows another kind of header, such as the library's, or none at
    // all in focus writing.
    ProjectHeader* header(MainWindow& window) { return qobject_cast<ProjectHeader*>(window.content()->header()); }
    // Gives null unless the main content is a book and the screen it shows is the draft.
    DraftLayout* draft(MainWindow& window) {
        auto* book = qobject_cast<BookView*>(window.content()->mainContent());
        return book ? qobject_cast<DraftLayout*>(book->content()->current()) : nullptr;
    }
    // Needs the draft to be on screen, since the result of draft() is used unchecked. It gives
    // null while the chapter editor has no prose editor inside it, which is why tests poll it.
    quenbar::editor::ProseTextView* textView(MainWindow& window) {
        auto* editor = draft(window)->editor()->findChild<quenbar::editor::ProseEditor*>();
        return editor ? editor->textView() : nullptr;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        *failing_ = false;
        auto save = [failing = failing_](LibraryModel::Library& library, const std::string& id,
                                         const quenbar::Document& document) {
            // Fails before the library is called, so the stored chapter keeps its earlier text.
            if (*failing) throw quenbar::CoreError(quenbar::CoreError::Kind::DiskFull, "The disk is full.");
            return library.librarySaveDocument(id, document);
        };
        account_ = std::make_unique<AccountWorkspace>(std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, save, nullptr));
        // An empty library starts on the first run; these books are made past it.
        account_->activeLibrary().setNeedsFirstRun(false);
        presenter_.alerts.clear();
    }
    void cleanup() {
        // The account's model uses the fixture's settings and a database in the fixture's folder,
        // so it has to go first.
        account_.reset();
        fixture_.reset();
    }

    void aBookOpensOnItsDraftWithHeaderSidebarAndEditor() {
        auto window = openBook();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(header(*window));
        QVERIFY(header(*window)->stageBar()->isVisible());
        QVERIFY(draft(*window));
        QVERIFY(draft(*window)->sidebar()->isVisible());
        QVERIFY(qobject_cast<ChapterEditor*>(draft(*window)->editor()));
        QTRY_VERIFY(textView(*window));

        // Saves a picture of the workspace in each theme. The test checks that the file could be
        // written, not what it shows.
        for (ThemeChoice choice : {ThemeChoice::light, ThemeChoice::dark}) {
            fixture_->theme.setChoice(choice);
            QApplication::processEvents();
            const QString name = "book-workspace-" + themechoice::rawValue(choice) + ".png";
            QVERIFY(window->grab().save(QStringLiteral(QUENBAR_TEST_OUTPUT_DIR) + "/" + name));
        }

        // Below 980 points the header drops its labels.
        window->resize(979, 700);
        QTRY_VERIFY(!header(*window)->wide());
        window->resize(1240, 820);
        QTRY_VERIFY(header(*window)->wide());

        // Back to the library.
        header(*window)->backButton()->click();
        // The header is replaced by one of another type, not just altered, so a ProjectHeader
        // pointer must not be kept past this click.
        QTRY_VERIFY(qobject_cast<WorkspaceHeader*>(window->content()->header()));
        QCOMPARE(model().selectedBookID(), std::nullopt);
    }

    // The book is selected before the window exists, so no change signal will announce it: the
    // window has to read the current selection while being built. The plain checks after show()
    // hold it to that, with no waiting.
    void aWindowOpenedOnASelectedBookShowsItsWorkspace() {
        model().createBook("Reopened", "en");
        MainWindow window(*account_, fixture_->theme, presenter_);
        window.show();
        QVERIFY(header(window));
        QCOMPARE(header(window)->title()->text(), QStringLiteral("Reopened"));
        QVERIFY(draft(window));
        QVERIFY(qobject_cast<ChapterEditor*>(draft(window)->editor()));
    }

    void theSaveStatusFollowsTypingSavingAndFailing() {
        auto window = openBook();
        QTRY_VERIFY(header(*window) && textView(*window));
        auto* status = header(*window)->saveStatus();
        QCOMPARE(status->accessibleName(), QStringLiteral("Saved"));
        textView(*window)->setFocus();
        textView(*window)->insertText(QStringLiteral("The lamp turned."));
        // Read directly after the insertion, so the status must change with the keystroke and not
        // with the later save.
        QCOMPARE(status->accessibleName(), QStringLiteral("Saving…"));
        QTRY_COMPARE(status->accessibleName(), QStringLiteral("Saved"));

        *failing_ = true;
        textView(*window)->insertText(QStringLiteral(" Again."));
        QTRY_COMPARE(status->accessibleName(), QStringLiteral("Not saved"));
        // Waits for an alert to arrive before back() is used, which must not be called on an empty
        // list.
        QTRY_VERIFY(!presenter_.alerts.empty());
        QVERIFY(presenter_.alerts.back().message.startsWith("Your latest changes couldn't be saved."));
    }

    void theSettingsButtonOpensTheBookForm() {
        auto window = openBook();
        QTRY_VERIFY(header(*window));
        header(*window)->settingsButton()->click();
        QCOMPARE(model().bookForm(), std::optional(LibraryModel::BookForm::settings(*model().selectedBookID())));
        BookFormSheet* sheet = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated until the
        // sheet exists and is visible, and sheet then points to it.
        QTRY_VERIFY((sheet = window->findChild<BookFormSheet*>()) && sheet->isVisible());
        QCOMPARE(sheet->titleField()->text(), QStringLiteral("The Lighthouse"));
        sheet->titleField()->setText(QStringLiteral("The Lamp"));
        sheet->confirmButton()->click();
        // Confirming closes the form in the model at once; the new title may reach the header a
        // little later, so that is polled for.
        QCOMPARE(model().bookForm(), std::nullopt);
        QTRY_COMPARE(header(*window)->title()->text(), QStringLiteral("The Lamp"));
    }

    void focusWritingOnTheDraftHidesTheHeader() {
        auto window = openBook();
        QTRY_VERIFY(header(*window));
        model().performEditorCommand(quenbar::FormatCommand::focusMode);
        QVERIFY(!window->content()->showsChrome());
        QTRY_VERIFY(!window->content()->header());
        // The same command switches focus writing off again, and the book's header comes back.
        model().performEditorCommand(quenbar::FormatCommand::focusMode);
        QTRY_VERIFY(header(*window));
    }
};

QTEST_MAIN(BookWorkspaceTest)
#include "book_workspace_test.moc"
