// The open chapter over a real library: typing reaches the library after the pause,
// failed saves are retried without losing text, leaving a chapter saves it first,
// and edits of an earlier opening are ignored.

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>

#include "library/LibraryModel.h"
#include "ProseEditor.h"

using quenbar::editor::ProseEdit;
using quenbar::editor::ProseEditor;
using quenbar::editor::ProseEditorInputs;
using SaveState = LibraryModel::SaveState;

namespace {

// Stores through the library, or fails with a full disk while told to.
struct SwitchableSave {
    // Shared pointers, so the test and the function held by the model see the same switch and the
    // same counter, even when the switch is flipped long after the model was built. Atomic, so a
    // save running on another thread may read and count too.
    std::shared_ptr<std::atomic<bool>> failing = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);

    // Captures copies of the pointers and not this object, so a function handed out earlier stays
    // valid when init replaces save_.
    LibraryModel::SaveDocument function() const {
        return [failing = failing, calls = calls](LibraryModel::Library& library, const std::string& id,
                                                   const quenbar::Document& document) {
            // Counted before the failure is thrown, so calls holds attempts and not successes.
            ++*calls;
            if (*failing) throw quenbar::CoreError(quenbar::CoreError::Kind::DiskFull, "The disk is full.");
            return library.librarySaveDocument(id, document);
        };
    }
};

// The writing screen as far as the model drives it: one editor fed the model's
// inputs whenever the opening or its text changes.
class EditorHost : public QWidget {
public:
    // The editor is a child of this widget and is deleted with it. The tests create the host after
    // the model, so the host goes first and its reference to the model does not outlive the model.
    explicit EditorHost(LibraryModel& model) : model_(model), editor_(new ProseEditor(this)) {
        // The page around the text, as the writing screen gives it.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(64, 40, 64, 40);
        setAutoFillBackground(true);
        QPalette page = palette();
        page.setColor(QPalette::Window, quenbar::editor::defaultProseTheme().background);
        setPalette(page);
        layout->addWidget(editor_);
        // The editor is the context object of both connections, so they end with it and the model
        // cannot call render on a host that is gone.
        QObject::connect(&model, &LibraryModel::openTokenChanged, editor_, [this] { render(); });
        QObject::connect(&model, &LibraryModel::documentRevisionChanged, editor_, [this] { render(); });
        // The tests open a chapter before they build the host, and the signals of that opening
        // have passed by then. Without this first call the editor would start without the chapter.
        render();
    }
    void render() {
        ProseEditorInputs inputs;
        // With no chapter open there is no token and the editor gets an empty id. An edit with
        // such an id is ignored by the model, as anEditOfAnEarlierOpeningIsIgnored checks.
        inputs.id = QString::fromStdString(model_.openToken().value_or(""));
        inputs.document = model_.document();
        inputs.guardianRevision = static_cast<int>(model_.documentRevision());
        // Closes the circle: the model's text goes into the editor through apply, and what is
        // typed comes back through noteTyping, marked with the id it was loaded under.
        inputs.onEdit = [this](const ProseEdit& edit) { model_.noteTyping(edit); };
        editor_->apply(inputs);
    }
    ProseEditor* editor() const { return editor_; }
    // Moves the cursor to the end first, so successive calls append wherever the cursor was left.
    // The edit reaches the model before this returns, which lets the tests check the unsaved state
    // on the next line.
    void type(const QString& text) {
        QTextCursor cursor = editor_->textView()->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor_->textView()->setTextCursor(cursor);
        editor_->textView()->insertText(text);
    }

private:
    LibraryModel& model_;
    ProseEditor* editor_;
};

// Reads through the library and not from model.document(), so it shows what was stored and not
// what the model holds in memory.
std::string storedText(LibraryModel& model, const std::string& chapterId) {
    return LibraryModel::plainText(model.library()->libraryChapterDocument(chapterId));
}

}  // namespace

class LibraryModelChapterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> prefs_;
    SwitchableSave save_;

    // Takes the save function from save_ as it is now, so it must be called after init has renewed
    // it. No backup folder is given.
    std::unique_ptr<LibraryModel> makeModel() {
        return std::make_unique<LibraryModel>(dir_->filePath("library.sqlite").toStdString(), *prefs_, std::nullopt,
                                              save_.function(), nullptr);
    }
    // A book of two chapters with the first one open.
    std::pair<std::string, std::string> twoChapters(LibraryModel& model) {
        // Creating a book also selects it and opens its first chapter, which is why the id can be
        // read right away.
        model.createBook("Book", "en");
        const std::string first = *model.openChapterID();
        // Added through the library and not through the model, so the first chapter stays open and
        // the number of openings stays at 1.
        const auto second = model.library()->libraryAddChapter(*model.selectedBookID(), "Two", first);
        return {first, second.id};
    }

private slots:
    void init() {
        // The old settings write themselves out when destroyed: before their folder goes.
        prefs_.reset();
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
        // A new pair of switch and counter, so a full disk or a call count from one test cannot
        // leak into the next.
        save_ = SwitchableSave{};
    }

    void typingReachesTheLibraryAfterThePause() {
        auto model = makeModel();
        model->createBook("Book", "en");
        const std::string chapter = *model->openChapterID();
        // The token is the chapter id followed by the number of the opening. It lets the model
        // tell an edit of this opening from one that belongs to an earlier opening of the same
        // chapter.
        QCOMPARE(model->openToken(), std::optional<std::string>(chapter + "#1"));
        EditorHost host(*model);
        QSignalSpy revisions(model.get(), &LibraryModel::documentRevisionChanged);

        host.type("The fog lay thick over the river.");
        // The state and the word count follow the typing at once; the save is what waits for the
        // pause.
        QCOMPARE(model->saveState(), SaveState::unsaved);
        QCOMPARE(model->wordCount(), uint64_t(7));
        QCOMPARE(*save_.calls, 0);  // nothing before the pause

        QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::saved; }, 5000));
        QCOMPARE(storedText(*model, chapter), std::string("The fog lay thick over the river."));
        QCOMPARE(LibraryModel::plainText(model->document()), std::string("The fog lay thick over the river."));
        QCOMPARE(revisions.count(), 1);  // the prepared text was taken over
        QCOMPARE(*save_.calls, 1);
        QCOMPARE(model->selectedBook()->wordCount, uint64_t(7));  // the book list was reloaded
        QVERIFY(!model->alert());

        // A second burst saves only its newest text.
        host.editor()->textView()->handleReturn();
        host.type("Somewhere below, a boat knocked against the pier,");
        host.type(" and then the rain began.");
        QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::saved; }, 5000));
        QCOMPARE(*save_.calls, 2);
        QCOMPARE(storedText(*model, chapter), std::string("The fog lay thick over the river.\nSomewhere below, a boat "
                                                          "knocked against the pier, and then the rain began."));
        // 7 words from the first paragraph and 13 from the second.
        QCOMPARE(model->wordCount(), uint64_t(20));

        // Reopened, the chapter shows what was saved.
        model->selectBook(std::nullopt);
        model->selectBook(model->books().front().id);
        // Leaving the book used up no number, so this is the second opening. The editor followed
        // through the token signal, without a call from the test.
        QCOMPARE(host.editor()->loadedId(), std::optional<QString>(QString::fromStdString(chapter + "#2")));
        host.resize(760, 320);
        // The host is drawn into a picture without being shown. A folder that cannot be written to
        // fails the test, as save then returns false.
        QVERIFY(host.grab().save(QStringLiteral(QUENBAR_TEST_OUTPUT_DIR) + "/library-model-saved-chapter.png"));
    }

    void aSaveFinishingWhileMoreIsTypedLeavesTheChapterUnsaved() {
        auto model = makeModel();
        model->createBook("Book", "en");
        EditorHost host(*model);
        host.type("First");
        // The flush has stored the text when it returns, but the model learns of it through a
        // posted event. The state therefore stays unsaved until the event loop turns.
        QVERIFY(model->flushPendingSave());
        QCOMPARE(model->saveState(), SaveState::unsaved);  // its completion is still on its way
        host.type(" second");
        // Delivers the completion of the first save, now that newer text is waiting. Taking it as
        // the end of all saving would show "saved" while " second" is in no library yet.
        QCoreApplication::processEvents();
        QCOMPARE(*save_.calls, 1);
        QCOMPARE(model->saveState(), SaveState::unsaved);
        QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::saved; }, 5000));
        QCOMPARE(*save_.calls, 2);
    }

    void aFailedSaveIsRetriedAndTheTextKept() {
        auto model = makeModel();
        model->createBook("Book", "en");
        const std::string chapter = *model->openChapterID();
        EditorHost host(*model);
        *save_.failing = true;

        host.type("Words that must not be lost.");
        // Nothing but the pause starts this save, so the failure is reported without any action by
        // the user.
        QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::failed; }, 5000));
        QCOMPARE(model->alert(),
                 std::optional<std::string>("Your latest changes couldn't be saved. The disk is full."));

        // Retries that keep failing without typing raise no second alert.
        model->setAlert(std::nullopt);
        // Compared with "greater than" below, because a flush may try more than once and the test
        // does not fix how often.
        const int before = *save_.calls;
        QVERIFY(!model->flushPendingSave());
        QCoreApplication::processEvents();  // the completions posted by those retries
        QVERIFY(*save_.calls > before);
        QCOMPARE(model->saveState(), SaveState::failed);
        QVERIFY(!model->alert());

        // Leaving cannot save, so the chapter stays open with the text in the editor.
        const auto second = model->library()->libraryAddChapter(*model->selectedBookID(), "Two", chapter);
        // The switch is refused as a whole: the old chapter stays open and the alert names the way
        // out. Opening the second chapter would replace the editor's text, the one place where the
        // unsaved words still are.
        model->selectChapter(second.id);
        QCOMPARE(model->openChapterID(), std::optional<std::string>(chapter));
        QCOMPARE(model->alert(), std::optional<std::string>("Your latest changes couldn't be saved, so the chapter "
                                                            "stays open. Try again in a moment, or copy the text "
                                                            "somewhere safe."));
        // The refused switch did not throw the waiting text away: there is still something to
        // save, and it still fails.
        QVERIFY(model->flushPendingSave() == false);

        // Typing again and failing again raises the alert again.
        model->setAlert(std::nullopt);
        // New typing takes the state from failed back to unsaved, and from there the next failure
        // counts as news and raises an alert again.
        host.type(" Still here.");
        QCOMPARE(model->saveState(), SaveState::unsaved);
        QVERIFY(QTest::qWaitFor([&] { return model->alert().has_value(); }, 5000));
        QCOMPARE(model->saveState(), SaveState::failed);

        // Once the disk has room the retry stores the newest text.
        *save_.failing = false;
        // No typing and no flush here, so the save must come from a retry the model starts by
        // itself. The limit is twice the usual one to leave room for the delay between retries.
        QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::saved; }, 10000));
        QCOMPARE(storedText(*model, chapter), std::string("Words that must not be lost. Still here."));
    }

    void aFailureOfAChapterNoLongerListedIsDropped() {
        auto model = makeModel();
        const auto [first, second] = twoChapters(*model);
        EditorHost host(*model);
        *save_.failing = true;
        host.type("Into a chapter about to go.");
        // Deleted through the library and not through the model, so the model still has the
        // chapter open with text waiting when the save fails.
        model->library()->libraryDeleteChapter(first);
        QVERIFY(!model->flushPendingSave());
        QCoreApplication::processEvents();
        QVERIFY(*save_.calls > 0);
        // The same failure raises an alert in aFailedSaveIsRetriedAndTheTextKept. Here the chapter
        // is gone from the library, so there is nothing the user could still rescue by trying
        // again, and the state does not turn to failed either.
        QVERIFY(!model->alert());
        QCOMPARE(model->saveState(), SaveState::unsaved);
    }

    void leavingTheChapterSavesItFirst() {
        auto model = makeModel();
        const auto [first, second] = twoChapters(*model);
        EditorHost host(*model);

        host.type("Typed just before switching.");
        // Saves and switches in one call. The stored text is checked without a turn of the event
        // loop, so the save cannot have been left for later.
        model->selectChapter(second);
        QCOMPARE(storedText(*model, first), std::string("Typed just before switching."));
        QCOMPARE(model->openChapterID(), std::optional<std::string>(second));
        // The number counts openings in the whole model and not per chapter: the second chapter
        // starts at 2 because the first one had 1.
        QCOMPARE(model->openToken(), std::optional<std::string>(second + "#2"));
        QCOMPARE(model->saveState(), SaveState::saved);
        QVERIFY(!model->alert());
        QCOMPARE(host.editor()->loadedId(), std::optional<QString>(QString::fromStdString(second + "#2")));
    }

    void leavingTheBookAndQuittingSaveFirst() {
        auto model = makeModel();
        const auto [first, second] = twoChapters(*model);
        EditorHost host(*model);

        host.type("Before leaving the book.");
        model->selectBook(std::nullopt);
        QCOMPARE(storedText(*model, first), std::string("Before leaving the book."));
        QCOMPARE(model->openChapterID(), std::nullopt);
        QCOMPARE(model->document(), quenbar::Document{});

        model->selectBook(model->books().front().id);
        // Appended to the text the editor got back from the library on reopening, so the stored
        // result below holds both sentences.
        host.type(" And before quitting.");
        // Must save before it returns, because when the application quits no event loop is left to
        // finish a save later.
        model->applicationWillTerminate();
        QCOMPARE(storedText(*model, first), std::string("Before leaving the book. And before quitting."));
    }

    void theSidebarCountFollowsEachSave() {
        auto model = makeModel();
        const auto [first, second] = twoChapters(*model);
        EditorHost host(*model);
        const auto row = [&]() -> quenbar::ChapterRow {
            for (const auto& group : model->chapterList().list()->groups)
                for (const auto& r : group.chapters)
                    if (r.chapter.id == first) return r;
            // Ends the program and does not return, so the lambda needs no value for the case of a
            // missing row.
            qFatal("the open chapter has no row");
        };
        // Two rounds, because the count must follow every save and not just the first: 3 words,
        // then 4 more, which gives the 7 checked after the loop.
        for (const QString& text : {QStringLiteral("Three small words"), QStringLiteral(" and then four more")}) {
            host.type(text);
            QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::saved; }, 5000));
            QCOMPARE(row().chapter.wordCount, model->wordCount());
            QCOMPARE(model->chapters().front().wordCount, model->wordCount());
        }
        QCOMPARE(model->wordCount(), uint64_t(7));
        QCOMPARE(row().words, std::string("7"));
    }

    void deletingTheSelectedBookWithASaveWaiting_data() {
        QTest::addColumn<bool>("failing");
        QTest::newRow("save pending") << false;
        QTest::newRow("save failing") << true;
    }

    void deletingTheSelectedBookWithASaveWaiting() {
        QFETCH(bool, failing);
        auto model = makeModel();
        model->createBook("Doomed", "en");
        // A copy, so the title and id are still at hand for the dialog whatever happens to the
        // model's own list.
        const auto doomed = *model->selectedBook();
        EditorHost host(*model);
        *save_.failing = failing;
        host.type("Words of a book about to go.");
        // The failing row waits until the model is already retrying; the other row goes on with a
        // save that has not started yet.
        if (failing) QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::failed; }, 5000));
        // Clears the alert of the failed save, so any alert seen below must come from the
        // deletion.
        model->setAlert(std::nullopt);

        model->presentDialog(LibraryModel::DeleteBook{doomed});
        model->setDraftTitle("Doomed");
        model->confirmDialog(*model->dialog());
        QVERIFY(model->books().empty());
        QCOMPARE(model->selectedBookID(), std::nullopt);
        QCOMPARE(model->selectedChapterID(), std::nullopt);
        QCOMPARE(model->openChapterID(), std::nullopt);
        // In the failing row these words were never stored, yet the state is saved: with the book
        // gone there is no text left that could be waiting.
        QCOMPARE(model->saveState(), SaveState::saved);
        QVERIFY(!model->alert());
        // No scheduler is left to retry: a flush has nothing to save.
        const int calls = *save_.calls;
        // True means that nothing is waiting. The call count must not move either, otherwise a
        // retry for the deleted chapter would have survived.
        QVERIFY(model->flushPendingSave());
        QCoreApplication::processEvents();
        QCOMPARE(*save_.calls, calls);
        QVERIFY(!model->alert());

        // The next book opens and saves as any other.
        *save_.failing = false;
        // Shows that the deletion left no trace: the new chapter gets its own saves, also in the
        // row where the earlier ones kept failing.
        model->createBook("Next", "en");
        const std::string chapter = *model->openChapterID();
        host.type("A fresh start.");
        QVERIFY(QTest::qWaitFor([&] { return model->saveState() == SaveState::saved; }, 5000));
        QCOMPARE(storedText(*model, chapter), std::string("A fresh start."));
        QVERIFY(!model->alert());
    }

    void aNewBookOrTheSampleWaitsForWhatWasTyped_data() {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<bool>("failing");
        QTest::newRow("new book, typing saved first") << false << false;
        QTest::newRow("new book, save failing") << false << true;
        QTest::newRow("sample book, typing saved first") << true << false;
        QTest::newRow("sample book, save failing") << true << true;
    }

    void aNewBookOrTheSampleWaitsForWhatWasTyped() {
        QFETCH(bool, sample);
        QFETCH(bool, failing);
        auto model = makeModel();
        model->createBook("Book", "en");
        const std::string bookId = *model->selectedBookID();
        const std::string chapter = *model->openChapterID();
        EditorHost host(*model);
        *save_.failing = failing;
        host.type("Typed before anything new.");
        if (sample)
            model->openSampleBook();
        else
            model->createBook("Second", "en");

        if (failing) {
            // The failed save stops both ways before they start, so no second book exists, no
            // import is running, and the words are still in the editor.
            QCOMPARE(model->alert(), std::optional<std::string>(
                                         "Your latest changes couldn't be saved, so the chapter stays open. Try again "
                                         "in a moment, or copy the text somewhere safe."));
            QVERIFY(!model->importing());
            QCOMPARE(model->books().size(), size_t(1));
            QCOMPARE(model->selectedBookID(), std::optional<std::string>(bookId));
            QCOMPARE(model->openChapterID(), std::optional<std::string>(chapter));
            QCOMPARE(host.editor()->textView()->toPlainText(), QStringLiteral("Typed before anything new."));
            return;
        }
        // Checked before the wait below, so the typed text was stored ahead of the sample and not
        // along with it.
        QCOMPARE(storedText(*model, chapter), std::string("Typed before anything new."));
        // The sample book may still be coming in after the call has returned, and the book count
        // is right only once that has ended.
        QTRY_VERIFY(!model->importing());
        QVERIFY(!model->alert());
        QCOMPARE(model->books().size(), size_t(2));
        QVERIFY(model->selectedBookID() != std::optional<std::string>(bookId));
    }

    void anEditOfAnEarlierOpeningIsIgnored() {
        auto model = makeModel();
        const auto [first, second] = twoChapters(*model);
        // Kept from the first opening, so it ends in "#1". The chapter is reopened below as "#3":
        // same chapter id, different opening.
        const QString earlier = QString::fromStdString(*model->openToken());
        model->selectChapter(second);
        QSignalSpy revisions(model.get(), &LibraryModel::documentRevisionChanged);
        model->selectChapter(first);
        QCOMPARE(model->openToken(), std::optional<std::string>(first + "#3"));  // reopening gives a new token
        QCOMPARE(revisions.count(), 1);  // even for the same empty text

        QSignalSpy states(model.get(), &LibraryModel::saveStateChanged);
        QSignalSpy counts(model.get(), &LibraryModel::wordCountChanged);
        const auto stale = [] { return quenbar::editor::ProseSnapshot{quenbar::Document{}}; };
        // Its chapter is the one open now, so comparing chapter ids alone would let this old text
        // overwrite the chapter.
        model->noteTyping(ProseEdit{earlier, "Stale words from an old editor", stale});
        QVERIFY(model->flushPendingSave());
        // Neither count can be negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(states.count() + counts.count(), 0);
        QCOMPARE(*save_.calls, 0);

        // Without an open chapter there is no token to match.
        model->selectChapter(std::nullopt);
        // An empty id must not be taken as equal to a missing token. An editor without a chapter
        // has just such an id.
        model->noteTyping(ProseEdit{"", "Words", stale});
        QCOMPARE(model->saveState(), SaveState::saved);
    }

    void editorCommands() {
        auto model = makeModel();
        model->createBook("Book", "en");
        const std::string chapter = *model->openChapterID();
        EditorHost host(*model);
        host.type("Strong words");
        host.show();
        host.activateWindow();
        // A widget has the keyboard focus only inside the active window, so the focus check below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        host.editor()->textView()->selectAll();
        // The selection is needed first: bold then covers all the text, and the stored chapter has
        // a first run whose one mark is bold.
        model->performEditorCommand(quenbar::FormatCommand::bold);
        QVERIFY(host.editor()->textView()->hasFocus());
        QVERIFY(model->flushPendingSave());
        const auto stored = model->library()->libraryChapterDocument(chapter);
        QCOMPARE(stored.blocks.at(0).runs.at(0).marks, std::vector<quenbar::Mark>{quenbar::Mark{quenbar::Mark::bold{}}});

        model->performEditorCommand(quenbar::FormatCommand::history);
        QCOMPARE(model->openPanel(), std::optional<quenbar::RailPanel>(quenbar::RailPanel::history));
        model->performEditorCommand(quenbar::FormatCommand::focusMode);
        QVERIFY(model->focusMode());
        QCOMPARE(model->openPanel(), std::nullopt);  // focus closes the side panel
        // A panel may be opened while focus mode is on. It is entering the mode that closes
        // panels; leaving it, as the next command does, keeps the outline open.
        model->setOpenPanel(quenbar::RailPanel::outline);
        model->performEditorCommand(quenbar::FormatCommand::focusMode);
        QVERIFY(!model->focusMode());
        QCOMPARE(model->openPanel(), std::optional<quenbar::RailPanel>(quenbar::RailPanel::outline));

        model->performEditorCommand(quenbar::FormatCommand::search);
        QVERIFY(model->showBookSearch());
        // The replace sheet waits for a flush that succeeds.
        *save_.failing = true;
        host.type(" more");
        // The flush fails on the waiting " more", so the sheet stays shut. Replacing works on the
        // stored book, and text that is not stored yet would be missed.
        model->performEditorCommand(quenbar::FormatCommand::findReplace);
        QVERIFY(!model->showBookReplace());
        *save_.failing = false;
        model->performEditorCommand(quenbar::FormatCommand::findReplace);
        QVERIFY(model->showBookReplace());
    }

    void aChapterThatCannotBeReadStaysClosed() {
        // Built by hand because makeModel passes no read function, and this test needs one that
        // fails.
        auto model = std::make_unique<LibraryModel>(
            dir_->filePath("library.sqlite").toStdString(), *prefs_, std::nullopt, save_.function(),
            [](LibraryModel::Library&, const std::string&) -> quenbar::Document {
                throw quenbar::CoreError(quenbar::CoreError::Kind::NotFound, "That chapter is gone.");
            });
        model->createBook("Book", "en");
        // Selected and open are two things: the selection stays on the chapter that cannot be
        // read, but there is no open chapter and no token.
        QVERIFY(model->selectedChapterID());
        QCOMPARE(model->openChapterID(), std::nullopt);
        QCOMPARE(model->openToken(), std::nullopt);
        // The message of the error is shown as it stands, while a failed save puts a sentence of
        // its own in front.
        QCOMPARE(model->alert(), std::optional<std::string>("That chapter is gone."));
        const auto capture = [] { return quenbar::editor::ProseSnapshot{quenbar::Document{}}; };
        model->noteTyping(ProseEdit{"", "Typed into nothing", capture});
        QCOMPARE(model->saveState(), SaveState::saved);
        QCOMPARE(model->wordCount(), uint64_t(0));
    }

    void writingSettingsAreReadWhenABookIsSelected() {
        auto model = makeModel();
        QVERIFY(model->smartTypography());
        QCOMPARE(model->inputSettings(), std::nullopt);
        QVERIFY(!model->typewriter());
        // Created behind the model's back, so that the settings can be stored before the book is
        // selected. The model has to reload its list before it can select the new book.
        const auto book = model->library()->booksCreate({"Book", "en"});
        model->library()->grammarSettingsSave(quenbar::EditorSettings{false, true});
        model->library()->progressSetTypewriter(true);
        model->reloadBooks();
        model->selectBook(book.id);
        QCOMPARE(model->inputSettings(), std::optional<quenbar::EditorSettings>(quenbar::EditorSettings{false, true}));
        QCOMPARE(model->smartTypography(), model->library()->prefsPage().smartTypography);
        QVERIFY(model->typewriter());

        // Without a library the fallbacks stand.
        model->setLibrary(nullptr);
        // Without this call the values read from the library would still stand; taking the library
        // away is not what resets them here.
        model->reloadWritingSettings();
        QCOMPARE(model->inputSettings(), std::nullopt);
        QVERIFY(model->smartTypography());
        QVERIFY(!model->typewriter());
    }

    void longTextsAreCountedLater_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("later");
        const QString words = QStringLiteral("word ").repeated(6399);  // 31,995 bytes
        // 6,399 times "word " is 31,995 bytes. Four more letters give 31,999, the last length
        // counted at once, and a fifth gives 32,000, the first one counted later.
        QTest::newRow("31,999 bytes at once") << words + "abcd" << false;
        QTest::newRow("32,000 bytes later") << words + "abcde" << true;
        // Each of these characters takes two bytes in UTF-8, so 16,000 of them reach 32,000 bytes.
        // A limit measured in characters would count this text at once.
        QTest::newRow("16,000 two-byte characters later") << QString(16000, QChar(0x00e9)) << true;
    }

    void longTextsAreCountedLater() {
        QFETCH(QString, text);
        QFETCH(bool, later);
        auto model = makeModel();
        model->createBook("Book", "en");
        const uint64_t expected = quenbar::bindings::countWords(text.toStdString());
        const auto capture = [] { return quenbar::editor::ProseSnapshot{quenbar::Document{}}; };
        model->noteTyping(ProseEdit{QString::fromStdString(*model->openToken()), text, capture});
        // Compares two truth values: the count must be right immediately for the short text and
        // must not be right yet for the long ones. A new chapter starts at 0, which differs from
        // the expected count in every row.
        QCOMPARE(model->wordCount() == expected, !later);
        QVERIFY(QTest::qWaitFor([&] { return model->wordCount() == expected; }, 5000));
    }
};

QTEST_MAIN(LibraryModelChapterTest)
#include "library_model_chapter_test.moc"
