// The chapter list model over a real library in a temporary folder: what it
// notifies, how it groups, buffers and writes, moves and folds.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/ChapterListModel.h"

using Library = quenbar::bindings::BookLibrary;
using Field = ChapterListModel::Field;

namespace {

// A library whose chosen writes fail with a storage error.
class FlakyLibrary : public Library {
public:
    using Library::Library;
    // Affects notes only. A summary edit waiting in the same flush can still be written.
    bool failNotes = false;
    bool failFold = false;
    // Throws before the base class is reached, so the stored text stays as it was, and a later
    // check of the library shows whether a write got through.
    void chapterSetNotes(const std::string& chapterId, const std::string& notes) override {
        if (failNotes) throw quenbar::CoreError::storage("The disk is busy.");
        Library::chapterSetNotes(chapterId, notes);
    }
    void librarySetChaptersFolded(const std::string& bookId, bool folded) override {
        if (failFold) throw quenbar::CoreError::storage("The disk is busy.");
        Library::librarySetChaptersFolded(bookId, folded);
    }
};

}  // namespace

// Each test works on a real library file and compares two views of it: what the model shows, and
// what the library has stored, read directly through the helpers below.
class ChapterListModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // This pointer is meant to be the only thing that keeps the library alive. One test resets it
    // and expects the model to find itself without a library, so no helper should hold on to a
    // copy.
    std::shared_ptr<FlakyLibrary> library_;
    std::unique_ptr<ChapterListModel> model_;
    std::vector<std::string> reports_;
    // The hooks in init() read this and saveTyping_ at the moment the model asks, so a test can
    // change either in the middle of a run.
    std::optional<std::string> selected_;
    bool saveTyping_ = true;
    std::string book_;
    std::vector<std::string> ids_;  // the chapters in book order

    // A book whose chapters sit in these acts, in book order.
    void makeBook(const std::vector<uint32_t>& acts) {
        // A new book already has one chapter, so the loop adds only the rest: {3, 1, 3, 2} takes
        // three more. The list of acts must not be empty, as the first chapter is always there.
        book_ = library_->booksCreate({"Moonfall", "en"}).id;
        ids_ = {library_->libraryChapterRows(book_).front().id};
        while (ids_.size() < acts.size()) ids_.push_back(library_->libraryAddChapter(book_, "", std::nullopt).id);
        // The acts are written directly to the library, before setBook(), so the model reads the
        // finished book in one go. A test that writes to the library later has to call reload()
        // itself.
        for (size_t i = 0; i < acts.size(); ++i) library_->chapterSetAct(ids_[i], acts[i]);
        model_->setBook(book_, false);
    }
    // Goes past the model and its buffer, so it shows only what has really been written.
    std::string storedNotes(const std::string& id) { return library_->chapterDetails(id).notes; }
    std::vector<std::string> bookOrder() {
        std::vector<std::string> ids;
        for (const auto& row : library_->libraryChapterRows(book_)) ids.push_back(row.id);
        return ids;
    }

private slots:
    // Qt Test calls this before each test and before each data row, so a row never sees the
    // chapters or reports of the one before.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        library_ = std::make_shared<FlakyLibrary>(dir_->filePath("library.sqlite").toStdString());
        model_ = std::make_unique<ChapterListModel>(40);
        reports_.clear();
        selected_.reset();
        saveTyping_ = true;
        ChapterListModel::Hooks hooks;
        hooks.selectedChapterID = [this] { return selected_; };
        hooks.saveTyping = [this] { return saveTyping_; };
        hooks.report = [this](const std::string& message) { reports_.push_back(message); };
        // The hooks are filled in first, because attach() takes them as they are at this point.
        model_->attach(library_, hooks);
    }

    void settersNotifyOnlyOnChange() {
        makeBook({1, 2});
        // The spies are created after makeBook(), so the signals of loading the book are not
        // counted.
        QSignalSpy list(model_.get(), &ChapterListModel::listChanged);
        QSignalSpy chapters(model_.get(), &ChapterListModel::chaptersChanged);
        QSignalSpy folded(model_.get(), &ChapterListModel::foldedChanged);
        QSignalSpy acts(model_.get(), &ChapterListModel::collapsedActsChanged);
        QSignalSpy details(model_.get(), &ChapterListModel::detailsChanged);
        QSignalSpy celebration(model_.get(), &ChapterListModel::pendingCelebrationChanged);
        QSignalSpy notes(model_.get(), &ChapterListModel::notesOpenChanged);

        // A reload that reads the same list, and equal values, notify nobody.
        model_->reload();
        model_->setFolded(false);
        model_->setCollapsedActs({});
        model_->setDetails(std::nullopt);
        model_->setPendingCelebration(std::nullopt);
        model_->setNotesOpen(std::nullopt);
        for (auto* spy : {&list, &chapters, &folded, &acts, &details, &celebration, &notes}) QCOMPARE(spy->count(), 0);

        model_->setFolded(true);
        // The first call changes the value and notifies. The second sets the same chapter again
        // and has to stay silent, which leaves the count at one.
        model_->setNotesOpen(ids_[0]);
        model_->setNotesOpen(ids_[0]);
        QCOMPARE(folded.count(), 1);
        QCOMPARE(notes.count(), 1);
        // The rename goes straight to the library, so the model learns of it only through
        // reload(), which notifies once for the list and once for the chapters.
        library_->libraryRenameChapter(ids_[1], "The Cellar");
        model_->reload();
        QCOMPARE(list.count(), 1);
        QCOMPARE(chapters.count(), 1);

        // The in-place act changes always notify, even when nothing changes.
        model_->toggleAct(7);
        model_->toggleAct(7);
        model_->revealChapter(ids_[0]);
        QCOMPARE(acts.count(), 3);
        QVERIFY(model_->collapsedActs().empty());
    }

    void groupsComeInActOrderAndChaptersInBookOrder() {
        // Chapters 0 and 2 share act 3. The groups come out as 1, 2, 3, the last one holding those
        // two chapters in book order, while chapters() keeps the order of the book.
        makeBook({3, 1, 3, 2});
        const auto& list = *model_->list();
        QVERIFY(list.grouped);
        std::vector<uint32_t> groups;
        for (const auto& group : list.groups) groups.push_back(group.act);
        QCOMPARE(groups, (std::vector<uint32_t>{1, 2, 3}));
        QCOMPARE(list.groups[2].chapters[0].chapter.id, ids_[0]);
        QCOMPARE(list.groups[2].chapters[1].chapter.id, ids_[2]);
        std::vector<std::string> chapters;
        for (const auto& chapter : model_->chapters()) chapters.push_back(chapter.id);
        QCOMPARE(chapters, ids_);

        // No book: no list.
        model_->setBook(std::nullopt, false);
        QVERIFY(!model_->list());
        QVERIFY(model_->chapters().empty());
    }

    void typingIsBufferedAndWrittenOnceAfterThePause() {
        makeBook({1, 1});
        model_->showNotes(ids_[0]);
        model_->editNotes(ids_[0], "A");
        model_->editNotes(ids_[0], "Al");
        model_->editNotes(ids_[0], "Alibi");
        // The panel shows the typed text at once, while the library still holds the old notes
        // until the pause is over.
        QCOMPARE(model_->details()->notes, std::string("Alibi"));
        QCOMPARE(storedNotes(ids_[0]), std::string());
        // Keeps the event loop running while it checks again and again, which the delayed write
        // needs in order to happen at all.
        QTRY_COMPARE(storedNotes(ids_[0]), std::string("Alibi"));
        QVERIFY(model_->pending().empty());

        // Notes and summary are two entries; one flush writes both.
        model_->editNotes(ids_[0], "Motive");
        // An emptied summary is shown as no summary, but blanks are shown as typed, so the field
        // does not change under the user's hands. Once written, a summary of blanks is stored as
        // none.
        model_->editSummary(ids_[0], "");
        QCOMPARE(model_->details()->summary, std::nullopt);
        model_->editSummary(ids_[0], "  ");
        QCOMPARE(model_->details()->summary, std::optional<std::string>("  "));
        // Three edits make two entries, because a newer edit replaces the waiting one for the same
        // chapter and field.
        QCOMPARE(model_->pending().size(), size_t(2));
        QVERIFY(model_->flushPending());
        QCOMPARE(storedNotes(ids_[0]), std::string("Motive"));
        QCOMPARE(library_->chapterDetails(ids_[0]).summary, std::nullopt);

        // Typing in another chapter writes the first chapter's edits at once.
        model_->editNotes(ids_[0], "First");
        // The buffer holds the edits of one chapter at a time: turning to another chapter writes
        // the first one's, while the new edit still waits.
        model_->editNotes(ids_[1], "Second");
        QCOMPARE(storedNotes(ids_[0]), std::string("First"));
        QCOMPARE(storedNotes(ids_[1]), std::string());
        // Opening another chapter's notes writes them before its details are read.
        model_->showNotes(ids_[1]);
        QCOMPARE(model_->details()->notes, std::string("Second"));
        QCOMPARE(model_->notesOpen(), std::optional<std::string>(ids_[1]));
    }

    void aFailingWriteIsKeptAndReportedOnceUntilOneSucceeds() {
        makeBook({1, 1});
        model_->showNotes(ids_[0]);
        library_->failNotes = true;
        model_->editNotes(ids_[0], "Kept");
        QVERIFY(!model_->flushPending());
        // The edit is tried again and fails again, but the user is told only once. Otherwise each
        // pause in typing would bring up the same message.
        QVERIFY(!model_->flushPending());
        QCOMPARE(reports_, std::vector<std::string>{"Your latest changes couldn't be saved. The disk is busy."});
        // The panel stays where it is while the write keeps failing.
        model_->showNotes(ids_[1]);
        QCOMPARE(model_->notesOpen(), std::optional<std::string>(ids_[0]));
        QCOMPARE(model_->details()->notes, std::string("Kept"));

        library_->failNotes = false;
        // A successful write also ends the silence, so the next failure is reported again and the
        // total comes to two.
        QVERIFY(model_->flushPending());
        QCOMPARE(storedNotes(ids_[0]), std::string("Kept"));
        library_->failNotes = true;
        model_->editNotes(ids_[0], "Again");
        QVERIFY(!model_->flushPending());
        QCOMPARE(reports_.size(), size_t(2));
    }

    void editsOfADeletedChapterAreDroppedSilently() {
        makeBook({1, 1, 1});
        model_->showNotes(ids_[1]);
        model_->editNotes(ids_[1], "Gone");
        // The caller says that the chapter is gone: its waiting edits are dropped, and the open
        // panel is closed with its details, so no later flush tries to write them.
        model_->forgetChapter(ids_[1]);
        QVERIFY(model_->pending().empty());
        QVERIFY(!model_->notesOpen());
        QVERIFY(!model_->details());

        // A write that meets a chapter deleted elsewhere drops the edit.
        model_->editSummary(ids_[2], "Lost");
        library_->libraryDeleteChapter(ids_[2]);
        // True although nothing was written: with the chapter gone there is nothing left to save,
        // so this counts neither as a failure nor as something to report.
        QVERIFY(model_->flushPending());
        QVERIFY(model_->pending().empty());
        QVERIFY(reports_.empty());
    }

    void withoutALibraryEditsAreShownThenReportedAsNotSaved() {
        makeBook({1});
        model_->showNotes(ids_[0]);
        // Releases the library while the model is still attached, as when a library closes with
        // its panel open.
        library_.reset();
        model_->editNotes(ids_[0], "Nowhere");
        QCOMPARE(model_->details()->notes, std::string("Nowhere"));
        // Unlike a failed write, this edit is not kept for another try, as there is no library to
        // write it to. It is reported once and dropped, so the next flush has nothing to do and
        // succeeds.
        QVERIFY(!model_->flushPending());
        QCOMPARE(reports_.size(), size_t(1));
        QVERIFY(QString::fromStdString(reports_[0]).contains("couldn't be saved"));
        QVERIFY(model_->pending().empty());
        QVERIFY(model_->flushPending());
        model_->reload();
        QVERIFY(!model_->list());
    }

    void targetEntries_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<qint64>("target");  // -1: cleared
        QTest::newRow("digits") << "2000" << qint64(2000);
        QTest::newRow("spaces and newlines around") << " 2000\n" << qint64(2000);
        // Zero clears the target, so a stored target is always greater than zero.
        QTest::newRow("zero") << "0" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("blank") << "  " << qint64(-1);
        QTest::newRow("letters") << "2k" << qint64(-1);
        QTest::newRow("minus") << "-5" << qint64(-1);
        QTest::newRow("plus") << "+5" << qint64(-1);
        QTest::newRow("separator") << "2,000" << qint64(-1);
        QTest::newRow("decimal point") << "1.5" << qint64(-1);
        // This is 2 to the power of 64, one more than the largest unsigned 64-bit number. It
        // clears the target like any other entry that cannot be read.
        QTest::newRow("above 64 bits") << "18446744073709551616" << qint64(-1);
    }

    void targetEntries() {
        QFETCH(QString, entered);
        QFETCH(qint64, target);
        makeBook({1});
        // Starting from 500 makes clearing visible: an entry that was merely ignored would leave
        // the 500 in place.
        library_->chapterSetTarget(ids_[0], 500);
        model_->reload();
        model_->setTarget(ids_[0], entered.toStdString());
        const auto stored = model_->chapters().front().targetWordCount;
        QCOMPARE(stored, target < 0 ? std::nullopt : std::optional<uint64_t>(target));
        QCOMPARE(model_->list()->groups[0].chapters[0].target.has_value(), target > 0);
        // An unusable entry is an ordinary way to clear the target, not an error to report.
        QVERIFY(reports_.empty());
    }

    void movingTheSelectedChapterIntoACollapsedActExpandsOnlyThatAct() {
        makeBook({1, 2, 3});
        model_->toggleAct(2);
        model_->toggleAct(3);
        selected_ = ids_[0];
        // Acts 2 and 3 are collapsed. The selected chapter would vanish from view inside act 2, so
        // that act opens and act 3 stays closed.
        model_->setAct(ids_[0], 2);
        QCOMPARE(model_->collapsedActs(), (std::set<uint32_t>{3}));
        // A chapter that is not selected does not expand its new act.
        model_->toggleAct(2);
        model_->setAct(ids_[2], 2);
        QCOMPARE(model_->collapsedActs(), (std::set<uint32_t>{2, 3}));
        // Revealing works for any chapter, selected or not. This one is now in act 2, so act 2
        // opens, and act 3 stays collapsed even though its last chapter has left.
        model_->revealChapter(ids_[2]);
        QCOMPARE(model_->collapsedActs(), (std::set<uint32_t>{3}));
    }

    void neighboursStayInsideTheirActGroup() {
        makeBook({1, 1, 2, 2});
        QVERIFY(!model_->canMove(ids_[0], -1));
        QVERIFY(model_->canMove(ids_[0], 1));
        QVERIFY(!model_->canMove(ids_[1], 1));  // another act follows
        // Chapter 1 comes directly before it in the book but belongs to act 1, so it does not
        // count as a neighbour.
        QVERIFY(!model_->canMove(ids_[2], -1));
        QCOMPARE(model_->neighbour(ids_[3], -1)->id, ids_[2]);
        model_->moveBy(ids_[2], 1);
        QCOMPARE(bookOrder(), (std::vector<std::string>{ids_[0], ids_[1], ids_[3], ids_[2]}));
    }

    void droppingRowsInAnActGroup_data() {
        // The destination is a gap between rows, counted before the move. With two rows, gaps 0
        // and 1 both touch row 0 and leave it where it is, gap 2 is below the second row, and 3
        // lies outside the group.
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("moves");
        QTest::newRow("back on itself") << 0 << false;
        QTest::newRow("just below itself") << 1 << false;
        QTest::newRow("below the second") << 2 << true;
        QTest::newRow("past the end") << 3 << false;
    }

    void droppingRowsInAnActGroup() {
        QFETCH(int, destination);
        QFETCH(bool, moves);
        makeBook({1, 2, 2});
        // Rows are counted within the act, not the book: row 0 of act 2 is the book's second
        // chapter. Dropped at 2 it goes below the third, giving the order 0, 2, 1.
        model_->moveInAct(2, {0}, destination);
        const auto expected = moves ? std::vector<std::string>{ids_[0], ids_[2], ids_[1]} : ids_;
        QCOMPARE(bookOrder(), expected);
        // No rows, an act without a group, or a row the group does not have: nothing moves.
        model_->moveInAct(2, {}, 2);
        model_->moveInAct(9, {0}, 2);
        model_->moveInAct(2, {5}, 0);
        QCOMPARE(bookOrder(), expected);
    }

    void foldingIsStoredPerBookAndAFailedWriteKeepsTheFlag() {
        makeBook({1});
        model_->toggleFolded();
        QVERIFY(model_->folded());
        QVERIFY(library_->libraryBookState(book_).chaptersFolded);
        library_->failFold = true;
        // The write has to come before the flag changes. As it fails, the model keeps showing the
        // chapters folded, which matches what is stored.
        model_->toggleFolded();
        QVERIFY(model_->folded());
        QCOMPARE(reports_, std::vector<std::string>{"The disk is busy."});
        // Loading the book with its stored flag stands for opening it again later.
        model_->setBook(book_, library_->libraryBookState(book_).chaptersFolded);
        QVERIFY(model_->folded());
    }

    void statusChangesWaitForTypingAndKeepTheLastCelebration() {
        makeBook({1, 1});
        saveTyping_ = false;
        // A status change first asks for the typing to be saved. When that is refused, the chapter
        // remains a draft and nothing is reported here.
        model_->advanceStatus(ids_[0]);
        QCOMPARE(library_->libraryChapterRows(book_).front().status, quenbar::ChapterStatus::draft);
        saveTyping_ = true;
        // Three steps lead from draft to final, and reaching the end leaves a celebration waiting.
        for (int step = 0; step < 3; ++step) model_->advanceStatus(ids_[0]);
        QCOMPARE(model_->chapters().front().status, quenbar::ChapterStatus::final);
        QVERIFY(model_->pendingCelebration());
        const auto celebration = model_->pendingCelebration();
        // A change without a milestone keeps the waiting one; a book change clears it.
        model_->advanceStatus(ids_[1]);
        QCOMPARE(model_->pendingCelebration(), celebration);
        model_->toggleAct(1);
        model_->showNotes(ids_[1]);
        // Even setting the same book again clears what belongs to the view: the celebration, the
        // collapsed acts and the open notes.
        model_->setBook(book_, false);
        QVERIFY(!model_->pendingCelebration());
        QVERIFY(model_->collapsedActs().empty());
        QVERIFY(!model_->notesOpen());
        QVERIFY(!model_->details());

        // A failed core call reports and changes nothing.
        model_->advanceStatus("no-such-chapter");
        // The single report comes from the unknown chapter, which also shows that the steps before
        // it, including the refused one, reported nothing.
        QCOMPARE(reports_.size(), size_t(1));
    }

    void renameTitles_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("result");  // empty: no rename
        QTest::newRow("new title") << "The Cellar" << "Chapter 1" << "The Cellar";
        QTest::newRow("spaces around") << "  The Cellar \n" << "Chapter 1" << "The Cellar";
        QTest::newRow("unchanged") << "Chapter 1" << "Chapter 1" << "";
        QTest::newRow("only spaces changed") << " Chapter 1 " << "Chapter 1" << "";
        QTest::newRow("blank") << "   " << "Chapter 1" << "";
        // Only the typed title is trimmed, and it is compared with the current one as stored.
        // "Dawn" therefore differs from " Dawn " and counts as a rename, which removes the stray
        // blanks.
        QTest::newRow("current stored with spaces") << "Dawn" << " Dawn " << "Dawn";
    }

    void renameTitles() {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        QFETCH(QString, result);
        const auto title = ChapterListModel::titleForRename(typed.toStdString(), current.toStdString());
        // The table cannot hold a missing value, so an empty result stands for "do not rename".
        QCOMPARE(title, result.isEmpty() ? std::nullopt : std::optional<std::string>(result.toStdString()));
    }

    void textsComeFromTheCore() {
        // The expected words are written out here, so a change to one of these texts has to be
        // made in this test as well.
        const auto& texts = ChapterListTexts::shared();
        QCOMPARE(texts.chapters, QString("Chapters"));
        QCOMPARE(texts.notesPlaceholder, QString("Private chapter notes…"));
        QCOMPARE(texts.cantDeleteOnlyChapter, QString("Can't delete the only chapter"));
        QCOMPARE(texts.showChapters, QString("Show chapters"));
    }
};

// The application object made here runs the event loop, without which the delayed write of typed
// notes would never happen.
QTEST_MAIN(ChapterListModelTest)
#include "chapter_list_model_test.moc"
