// The plot-threads board over a real library: the empty board, adding a thread,
// the chapter toggles and their labels, status changes, title and description
// saves over what the core holds, deleting after the question, and failed
// changes that leave the board as drawn.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "planning/PlotThreadCard.h"
#include "planning/PlotThreadsView.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

namespace {

// Keeps the order of the labels, so comparing the list also checks the order of the sections.
QStringList shownTexts(const std::vector<QLabel*>& labels) {
    QStringList out;
    for (QLabel* label : labels) out << label->text();
    return out;
}

// Replaces the whole text and commits at once, so the tests need not wait for the pause. QVERIFY
// leaves only this helper when it fails; the calling test goes on.
void typeInto(PlanField* field, const QString& text) {
    auto* editor = qobject_cast<QPlainTextEdit*>(field->editor());
    QVERIFY(editor);
    editor->setPlainText(text);
    field->commit();
}

}  // namespace

// Shows the plot-threads board in a PlanningView and checks each change twice: in the library file
// through SQL and in the widgets. Threads are mostly added through the library before showBoard(),
// so that the board's first drawing already has them. Changes made with sql() bypass the model,
// which is how the tests bring about the state where the board shows something that no longer
// exists.
class PlotThreadsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Holds the board under test. It was given the fixture's model and theme, so it has to go
    // before the fixture does.
    std::unique_ptr<PlanningView> host_;
    std::string book_;
    std::vector<std::string> chapters_;

    QString libraryPath() const { return fixture_->libraryPath(); }
    LibraryModel& model() const { return *fixture_->model; }
    RecordingPresenter& alerts() const { return *fixture_->presenter; }
    // Works on the library file itself, so a read shows what was really stored and a write happens
    // without the board being told.
    QString sql(const QString& statement) const { return runSql(libraryPath(), statement); }
    PlotThreadsView* board() const { return qobject_cast<PlotThreadsView*>(host_->content()); }
    // Needs an open library, as the pointer is followed without a check.
    LibraryModel::Library& library() const { return *model().library(); }

    // Draws the board from what the library holds at this moment; threads added later need a
    // reload. The id in the Screen selects the board as the content of the view.
    void showBoard() {
        host_ = std::make_unique<PlanningView>(model(), fixture_->theme.theme, *model().selectedBook(),
                                               quenbar::Screen{"outline:plot-threads", "outline", "plot-threads",
                                                               "Plot Threads", false});
        host_->resize(900, 700);
        host_->show();
        // Waits for the window, so that the mouse clicks sent later reach widgets that are on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
        QVERIFY(board());
    }
    // There is no WHERE in the query, so this is for tests that have exactly one thread.
    std::string onlyThreadId() const {
        return sql("SELECT id FROM plot_thread").toStdString();
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        book_ = fixture_->bookId();
        // The ids come in the order of the names, so chapters_[1] is "The Keeper".
        chapters_ = fixture_->nameChapters({"Arrival", "The Keeper", "Storm"});
    }
    void cleanup() {
        // The view goes first, since it still uses the fixture's model and theme.
        host_.reset();
        fixture_.reset();
    }

    void emptyBoardThenAdd() {
        showBoard();
        PlotThreadsView* view = board();
        QCOMPARE(view->emptyText()->text(), QStringLiteral("Track open questions, story arcs, and unresolved tensions"));
        QVERIFY(view->emptyText()->isVisibleTo(view));
        QCOMPARE(shownTexts(view->sectionHeaders()),
                 (QStringList{"Open (0)", "Resolved (0)", "Abandoned (0)"}));
        QVERIFY(!view->newThread()->expanded());
        QCOMPARE(view->colorPicker()->count(), 10);
        QCOMPARE(view->colorPicker()->currentText(), QStringLiteral("#6366f1"));

        view->newThread()->setExpanded(true);
        // White space alone is no title, so the button stays disabled.
        view->titleInput()->setText(QStringLiteral(" \t "));
        QVERIFY(!view->addButton()->isEnabled());
        // The spaces around the title are cut when it is stored, as the query below shows.
        view->titleInput()->setText(QStringLiteral("  The ring  "));
        view->summaryInput()->setText(QStringLiteral("Whose is it?"));
        view->colorPicker()->setCurrentIndex(view->colorPicker()->findText("#ec4899"));
        QVERIFY(view->addButton()->isEnabled());
        QTest::mouseClick(view->addButton(), Qt::LeftButton);

        // Joining the columns checks all four in one go. In SQL a NULL in any of them makes the
        // whole result NULL, so a missing value would fail the check too.
        QCOMPARE(sql("SELECT title || '|' || description || '|' || color || '|' || status FROM plot_thread"),
                 QStringLiteral("The ring|Whose is it?|#ec4899|open"));
        QCOMPARE(view->titleInput()->text(), QString());
        QCOMPARE(view->summaryInput()->text(), QString());
        // Adding empties the two text fields but keeps the colour that was chosen last.
        QCOMPARE(view->colorPicker()->currentText(), QStringLiteral("#ec4899"));
        QCOMPARE(view->headline()->text(), QStringLiteral("1 open thread \u00b7 1 with no chapters marked."));
        QVERIFY(!view->emptyText()->isVisibleTo(view));
        QCOMPARE(shownTexts(view->sectionHeaders()), (QStringList{"Open (1)", "Resolved (0)", "Abandoned (0)"}));
        PlotThreadCard* card = view->card(onlyThreadId());
        QVERIFY(card);
        QCOMPARE(card->group()->heading()->text(), QStringLiteral("The ring"));
        QVERIFY(!card->group()->expanded());
        QCOMPARE(card->note()->text(), QStringLiteral("No chapters marked yet, so nothing here is tracking it."));
    }

    void chapterTogglesLinkAndFollowTheBoard() {
        const std::string id = library().threadAdd(book_, "The ring", "", "")->id;
        showBoard();
        PlotThreadCard* card = board()->card(id);
        QVERIFY(card);
        QStringList labels;
        for (QCheckBox* toggle : card->chapterToggles()) labels << toggle->text();
        QCOMPARE(labels, (QStringList{"Arrival", "The Keeper", "Storm"}));

        // The toggles are in chapter order, so index 1 is the second chapter, and the note says
        // "chapter 2".
        card->chapterToggles()[1]->click();
        QCOMPARE(sql("SELECT chapter_id FROM chapter_thread_link WHERE thread_id='" + QString::fromStdString(id) + "'"),
                 QString::fromStdString(chapters_[1]));
        QCOMPARE(board()->card(id), card);  // updated in place
        QVERIFY(card->chapterToggles()[1]->isChecked());
        QCOMPARE(card->note()->text(), QStringLiteral("Raised in chapter 2 and never returned to."));
        // The same toggle takes the link away again, and the row is deleted rather than marked.
        card->chapterToggles()[1]->click();
        QCOMPARE(sql("SELECT COUNT(*) FROM chapter_thread_link"), QStringLiteral("0"));

        // A chapter the chapter list doesn't hold yet is named by its number.
        library().libraryAddChapter(book_, "Epilogue", chapters_.back());
        // The chapter was added straight to the library, so the board learns of it only by this
        // reload. The card stays the same object and gains a fourth toggle.
        board()->reload();
        QCOMPARE(card->chapterToggles().size(), size_t(4));
        QCOMPARE(card->chapterToggles()[3]->text(), QStringLiteral("4"));

        // A link that fails shows the alert and leaves the toggle as drawn.
        sql("DELETE FROM chapter WHERE id='" + QString::fromStdString(chapters_[0]) + "'");
        // The chapter is gone from the file but still has its toggle, so the click asks for a link
        // that the core refuses.
        card->chapterToggles()[0]->click();
        QCOMPARE(model().alert().value_or(""), std::string("That chapter isn't in this book anymore."));
        // click() ticks the box before the board hears of it, so an empty box shows that the board
        // has set it back.
        QVERIFY(!card->chapterToggles()[0]->isChecked());
    }

    void statusPickerMovesTheCard() {
        const std::string ring = library().threadAdd(book_, "The ring", "", "")->id;
        const std::string letter = library().threadAdd(book_, "The letter", "", "")->id;
        showBoard();
        QComboBox* picker = board()->card(ring)->statusPicker();
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(1), QStringLiteral("Resolved"));
        picker->setCurrentIndex(1);
        // Qt emits activated only when a user makes the choice, not for setCurrentIndex, so the
        // test has to send the signal itself.
        emit picker->activated(1);
        QCOMPARE(sql("SELECT status FROM plot_thread WHERE id='" + QString::fromStdString(ring) + "'"),
                 QStringLiteral("resolved"));
        // The thread counts under its new status at once, without a reload by the test.
        QCOMPARE(shownTexts(board()->sectionHeaders()), (QStringList{"Open (1)", "Resolved (1)", "Abandoned (0)"}));

        // Deleted behind the board's back: the alert, and the picker back on the drawn status.
        sql("DELETE FROM plot_thread WHERE id='" + QString::fromStdString(letter) + "'");
        QComboBox* gone = board()->card(letter)->statusPicker();
        gone->setCurrentIndex(2);
        emit gone->activated(2);
        QCOMPARE(model().alert().value_or(""), std::string("That plot thread isn't in this book anymore."));
        // Index 0 is "Open", the status the card had been drawn with, although index 2 was chosen.
        QCOMPARE(gone->currentIndex(), 0);
    }

    void textSavesOverWhatTheCoreHolds() {
        const std::string id = library().threadAdd(book_, "The ring", "Whose is it?", "")->id;
        showBoard();
        PlotThreadCard* card = board()->card(id);
        card->group()->setExpanded(true);
        // Changed elsewhere after the board was drawn: the title save keeps it.
        library().threadSave(id, "", "Found in the sand", "#10b981");
        // The card still shows "Whose is it?" and the old colour. If the title save sent what the
        // card shows, it would overwrite the newer description and colour, so it has to take them
        // from the library.
        typeInto(card->titleField(), QStringLiteral("The iron ring"));
        QCOMPARE(sql("SELECT title || '|' || description || '|' || color FROM plot_thread"),
                 QStringLiteral("The iron ring|Found in the sand|#10b981"));
        QCOMPARE(card->group()->heading()->text(), QStringLiteral("The iron ring"));

        typeInto(card->descriptionField(), QString());
        // An emptied description is stored as NULL and not as an empty text; ifnull makes that
        // visible in the result.
        QCOMPARE(sql("SELECT ifnull(description, 'NULL') FROM plot_thread"), QStringLiteral("NULL"));
        // An emptied title is not taken over: the thread keeps the last one it had.
        typeInto(card->titleField(), QString());
        QCOMPARE(sql("SELECT title FROM plot_thread"), QStringLiteral("The iron ring"));
    }

    void deletingAsksFirst() {
        const std::string id = library().threadAdd(book_, "The ring", "", "")->id;
        showBoard();
        PlotThreadCard* card = board()->card(id);
        // The number is the index of the button that the next alert is answered with: 1 is
        // "Cancel" and 0 is "Delete".
        alerts().next = {1, {}};
        QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
        QCOMPARE(alerts().alerts.size(), size_t(1));
        QCOMPARE(alerts().alerts[0].title, QStringLiteral("Delete this plot thread?"));
        QCOMPARE(alerts().alerts[0].buttons.at(0).text, QStringLiteral("Delete"));
        QCOMPARE(alerts().alerts[0].buttons.at(1).text, QStringLiteral("Cancel"));
        // After "Cancel" the row is still there, and the same card can be clicked again below.
        QCOMPARE(sql("SELECT COUNT(*) FROM plot_thread"), QStringLiteral("1"));

        alerts().next = {0, {}};
        QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
        QCOMPARE(sql("SELECT COUNT(*) FROM plot_thread"), QStringLiteral("0"));
        // card() gives null for an id without a card. With the last thread gone, the text of the
        // empty board comes back.
        QVERIFY(!board()->card(id));
        QVERIFY(board()->emptyText()->isVisibleTo(board()));
    }
};

QTEST_MAIN(PlotThreadsViewTest)
#include "plot_threads_view_test.moc"
