// The outline board over a real library: adding scenes, moves by menu and by
// drop at the card's place on the board, chapters following the card order,
// field edits stored through the cards' plan fields, and the delete question.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "planning/OutlineAddTile.h"
#include "planning/OutlineBoardView.h"
#include "planning/OutlineSceneCard.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

// Each test opens the board page on a fresh library, works the cards through their buttons, menus,
// fields and drops, and then compares two things: what the board shows and what SQL finds stored.
// Card pointers are mostly fetched again from cards() after a change, since an index there means
// the place on the board at that moment.
class OutlineBoardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    // Gives null when the page's content is not an outline board.
    static OutlineBoardView* board(PlanningView& page) { return qobject_cast<OutlineBoardView*>(page.content()); }
    // Reads the titles from the editors in board order, so it tests what is shown, not what is
    // stored.
    static QStringList titles(OutlineBoardView* board) {
        QStringList shown;
        for (auto* card : board->cards())
            shown << qobject_cast<QPlainTextEdit*>(card->field("Title")->editor())->toPlainText();
        return shown;
    }
    // Drops the text on the card the way a drag from another card ends there.
    static bool drop(OutlineSceneCard* target, const QString& text) {
        // The data can live on the stack because sendEvent() returns only after the card has
        // handled the event.
        QMimeData data;
        data.setText(text);
        // A drag enters a widget before it drops there, so the card gets the same order of events
        // here.
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    QString sql(const QString& query) { return runSql(fixture_->libraryPath(), query); }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    void addingScenesNumbersThemAndMovesFollowTheBoard() {
        // The new book's first chapter has no card; keep the board to added scenes.
        auto page = fixture_->page("outline:board");
        auto* shown = board(*page);
        QVERIFY(shown);
        QVERIFY(shown->cards().empty());
        QVERIFY(shown->addTile()->isVisible());
        // The button and the tile both append a scene, and the numbering runs on across them.
        shown->addButton()->click();
        shown->addTile()->click();
        shown->addButton()->click();
        QCOMPARE(titles(shown), QStringList({"Scene 1", "Scene 2", "Scene 3"}));
        QCOMPARE(shown->summary()->text(), QStringLiteral("3 scenes · Drag to reorder · Click any field to edit"));
        // The first card cannot go up nor the last one down.
        QVERIFY(!shown->cards()[0]->moveUp()->isEnabled());
        QVERIFY(!shown->cards()[2]->moveDown()->isEnabled());

        // Deleting the second asks first and leaves stored positions 0 and 2.
        fixture_->presenter->next = {0, {}};
        // Answer 0, set just before, confirms the question; the cancelling test uses 1.
        shown->cards()[1]->deleteScene()->trigger();
        QCOMPARE(fixture_->presenter->alerts.back().title, QStringLiteral("Delete this scene? This cannot be undone."));
        QCOMPARE(titles(shown), QStringList({"Scene 1", "Scene 3"}));
        // Deleting does not renumber the other cards. The inner query sorts first, so the
        // positions are joined in order.
        QCOMPARE(sql("SELECT group_concat(position) FROM (SELECT position FROM outline_card ORDER BY position)"),
                 QStringLiteral("0,2"));
        // Move Up on the last goes one place up the board, not one below a stored 2.
        shown->cards()[1]->moveUp()->trigger();
        // Lowering the stored 2 by one would give 1, still behind Scene 1 at 0, and nothing would
        // move. Going by place on the board swaps the two, and the positions are written anew as 0
        // and 1.
        QCOMPARE(titles(shown), QStringList({"Scene 3", "Scene 1"}));
        QCOMPARE(sql("SELECT group_concat(title || ':' || position) FROM (SELECT title, position FROM outline_card "
                     "ORDER BY position)"),
                 QStringLiteral("Scene 3:0,Scene 1:1"));
    }

    void cancellingTheDeleteQuestionKeepsTheScene() {
        auto page = fixture_->page("outline:board");
        board(*page)->addButton()->click();
        fixture_->presenter->next = {1, {}};
        board(*page)->cards()[0]->deleteScene()->trigger();
        QCOMPARE(board(*page)->cards().size(), size_t(1));
    }

    void aDroppedCardTakesTheTargetsPlaceAndChaptersFollow() {
        // Chapters A, B, C, D, each added with its card; B's card goes, so A, C and D keep theirs.
        auto& library = fixture_->library();
        const std::string book = fixture_->bookId();
        // The id of the book's original chapter is taken now, while it is the only one. It has no
        // card, and it is deleted once the four others exist.
        const auto first = library.libraryChapterRows(book).front().id;
        std::vector<std::string> chapters{library.libraryAddChapter(book, "A", std::nullopt).id};
        for (const char* title : {"B", "C", "D"})
            chapters.push_back(library.libraryAddChapter(book, title, chapters.back()).id);
        library.libraryDeleteChapter(first);
        // The chapters were changed straight in the library, so the model's list is reloaded
        // before the page is built.
        fixture_->model->chapterList().reload();
        auto page = fixture_->page("outline:board");
        auto* shown = board(*page);
        QCOMPARE(titles(shown), QStringList({"A", "B", "C", "D"}));
        fixture_->presenter->next = {0, {}};
        // Removes only B's card; chapter B stays in the book without one.
        shown->cards()[1]->deleteScene()->trigger();

        // Refused: a card onto itself, a text that is no card of this board.
        auto* d = shown->cards()[2];
        QVERIFY(!drop(d, QString::fromStdString(d->cardId())));
        QVERIFY(!drop(shown->cards()[0], "not a card"));
        // The result is kept and checked after the titles, so a failure shows the order on the
        // board first.
        const bool accepted = drop(shown->cards()[0], QString::fromStdString(d->cardId()));
        QCOMPARE(titles(shown), QStringList({"D", "A", "C"}));
        QVERIFY(accepted);
        QCOMPARE(sql("SELECT group_concat(position) FROM (SELECT position FROM outline_card ORDER BY position)"),
                 QStringLiteral("0,1,2"));
        // Chapter B has no card and keeps the second place. The chapters with cards fill the other
        // places, first, third and fourth, in board order: D, A, C.
        QCOMPARE(sql("SELECT group_concat(title) FROM (SELECT title FROM chapter ORDER BY position)"),
                 QStringLiteral("D,B,A,C"));

        // A drop after a gap lands on the target's place on the board.
        shown->cards()[2]->deleteScene()->trigger();
        shown->addButton()->click();
        // The new scene is the third card on the board and is named for that, although it is the
        // first one added here with the button.
        QCOMPARE(titles(shown), QStringList({"D", "A", "Scene 3"}));
        // The last card takes place 1, where A was, and A moves down behind it.
        QVERIFY(drop(shown->cards()[1], QString::fromStdString(shown->cards()[2]->cardId())));
        QCOMPARE(titles(shown), QStringList({"D", "Scene 3", "A"}));
    }

    void fieldsStoreTheirTextsAndKeepThemThroughAReload() {
        auto page = fixture_->page("outline:board");
        board(*page)->addButton()->click();
        auto* card = board(*page)->cards()[0];
        auto* tags = qobject_cast<QLineEdit*>(card->field("Tags (comma separated)")->editor());
        tags->setFocus();
        // Nine characters that try each rule: spaces around a tag are trimmed, the second a is
        // dropped as a duplicate, and the blank entry between commas is left out.
        QTest::keyClicks(tags, "a , a, ,b");
        QTest::keyClick(tags, Qt::Key_Return);
        QCOMPARE(sql("SELECT tags FROM outline_card"), QStringLiteral("[\"a\",\"b\"]"));
        // The field keeps what was typed, and its focus, after the reload.
        QCOMPARE(tags->text(), QStringLiteral("a , a, ,b"));
        QVERIFY(tags->hasFocus());
        // The cursor is still behind the ninth character, so the reload did not set the text
        // afresh.
        QCOMPARE(tags->cursorPosition(), 9);

        auto* title = qobject_cast<QPlainTextEdit*>(card->field("Title")->editor());
        // Everything is selected so that typing replaces the title given at creation.
        title->selectAll();
        QTest::keyClicks(title, "Arrival");
        // Return stores the title and puts no line break into it, though the editor is a
        // multi-line one; the last check would show a break.
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(sql("SELECT title FROM outline_card"), QStringLiteral("Arrival"));
        QCOMPARE(title->toPlainText(), QStringLiteral("Arrival"));
    }

    void aTitleThatFailedIsNotSentAgainUntilItChanges() {
        auto page = fixture_->page("outline:board");
        board(*page)->addButton()->click();
        auto* card = board(*page)->cards()[0];
        // Deleted behind the board's back: the card is still shown and can be edited, but storing
        // its title must fail.
        fixture_->library().outlineDeleteCard(card->cardId());
        auto* title = qobject_cast<QPlainTextEdit*>(card->field("Title")->editor());
        title->setFocus();
        QTest::keyClicks(title, "!");
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(fixture_->model->alert().value_or(""), std::string("That scene isn't in the outline anymore."));
        // The alert is cleared so that a second attempt would show up as a new one.
        fixture_->model->setAlert(std::nullopt);
        QTest::keyClick(title, Qt::Key_Return);
        // Neither Return nor the flush sends the unchanged text again, and the flush still reports
        // success, so a title that cannot be stored does not block it.
        QVERIFY(fixture_->model->flushPendingSave());
        QVERIFY(!fixture_->model->alert());
        // The text now differs from the one that failed, so it is sent and fails anew.
        QTest::keyClicks(title, "?");
        QTest::keyClick(title, Qt::Key_Return);
        QVERIFY(fixture_->model->alert());
    }

    void theChapterMenuLinksAndGoToChapterOpensIt() {
        auto page = fixture_->page("outline:board");
        board(*page)->addButton()->click();
        auto* card = board(*page)->cards()[0];
        QVERIFY(!card->goToChapter()->isVisibleTo(card));
        QCOMPARE(card->chapterMenu()->itemText(0), QStringLiteral("Link to chapter…"));
        // Entry 0 is the prompt and entry 1 the book's first chapter. The test emits the signal
        // without changing the current index, so the card must go by the index it is handed.
        emit card->chapterMenu()->activated(1);
        QVERIFY(card->goToChapter()->isVisibleTo(card));
        const auto chapter = fixture_->library().libraryChapterRows(fixture_->bookId()).front().id;
        QCOMPARE(sql("SELECT chapter_id FROM outline_card"), QString::fromStdString(chapter));
        // Choosing the prompt again removes the link.
        emit card->chapterMenu()->activated(0);
        // Asking for IS NULL tells a cleared link from one stored as an empty text.
        QCOMPARE(sql("SELECT chapter_id IS NULL FROM outline_card"), QStringLiteral("1"));
        // Linked once more, because the button is offered only while the card has a chapter.
        emit card->chapterMenu()->activated(1);
        card->goToChapter()->click();
        QCOMPARE(fixture_->model->screenId(), std::string("write:"));
        QCOMPARE(fixture_->model->selectedChapterID(), std::optional<std::string>(chapter));
    }
};

QTEST_MAIN(OutlineBoardTest)
#include "outline_board_test.moc"
