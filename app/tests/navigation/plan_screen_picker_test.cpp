// The screen picker over a real library: it opens from the row's add button, each
// toggle, arrow and reset is stored by the core and shown by the row at once, and
// the stored row is read back with the database's own shell.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "controls/NavTab.h"
#include "navigation/PlanScreenPicker.h"
#include "navigation/ScreenRowView.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"
#include "workspace/BookView.h"

namespace {

// What the list shows now; rows of an earlier build may still wait for deletion.
QList<QWidget*> shownRows(const PlanScreenPicker& picker) {
    // Going through the layout rather than the child widgets leaves out rows already taken from
    // it. Items without a widget, such as spacers, give null and are skipped.
    QList<QWidget*> rows;
    QLayout* layout = picker.list()->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* row = layout->itemAt(i)->widget()) rows << row;
    return rows;
}

// Finds a row by its screenId property. An unlisted id gives null, and callers that use the result
// directly rely on the screen being listed.
QWidget* itemRow(PlanScreenPicker& picker, const QString& id) {
    for (QWidget* row : shownRows(picker))
        if (row->property("screenId").toString() == id) return row;
    return nullptr;
}

// Null means that the row is missing or has no button with that accessible name. The tests use
// this to tell a screen without arrows from one whose arrow is there but disabled.
QToolButton* arrow(PlanScreenPicker& picker, const QString& id, const QString& name) {
    QWidget* row = itemRow(picker, id);
    if (!row) return nullptr;
    for (auto* button : row->findChildren<QToolButton*>())
        if (button->accessibleName() == name) return button;
    return nullptr;
}

// Keeps the order of the tabs, so comparing with a list checks the order as well as the members.
QStringList tabIds(const ScreenRowView& row) {
    QStringList ids;
    for (NavTab* tab : row.tabs()) ids << tab->property("screenId").toString();
    return ids;
}

QStringList shownTexts(const PlanScreenPicker& picker) {
    QStringList texts;
    for (QWidget* row : shownRows(picker))
        if (auto* label = qobject_cast<QLabel*>(row)) texts << label->text();
    return texts;
}

}  // namespace

class PlanScreenPickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Built on the fixture's model and theme, so it must go before the fixture. Being declared
    // last, it is also destroyed first.
    std::unique_ptr<BookView> view_;

    // The event pass runs queued work before the picker pointer is dereferenced. The reference is
    // good only until the picker is closed.
    PlanScreenPicker& openPicker() {
        view_->screenRow()->addButton()->click();
        QApplication::processEvents();
        return *view_->screenPicker();
    }
    // Reads the database file past the model, so a change held only in memory would not show. The
    // setting has one key per book, and its value is a JSON object from stage to screen ids.
    QString storedRow() const {
        return runSql(fixture_->libraryPath(),
                      QStringLiteral("SELECT value FROM app_setting WHERE key = 'screens:%1';")
                          .arg(QString::fromStdString(fixture_->bookId())));
    }
    StyledButton* resetButton(PlanScreenPicker& picker) const {
        for (QWidget* row : shownRows(picker))
            if (row->objectName() == QStringLiteral("picker-reset")) return qobject_cast<StyledButton*>(row);
        return nullptr;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        // The stage is set before the view is built; the tests rely on Draft being current, both
        // for the default tab and for the stored key.
        fixture_->model->selectStage(quenbar::Stage::draft);
        view_ = std::make_unique<BookView>(*fixture_->model, fixture_->theme.theme, *fixture_->model->selectedBook());
        view_->resize(900, 600);
        view_->show();
    }
    void cleanup() {
        view_.reset();
        fixture_.reset();
    }

    // Takes one picker through switching on, moving, resetting and closing. After a click the rows
    // are looked up anew, because an edit may rebuild the list and leave older row pointers stale.
    void editsTheRowAndTheRowShowsIt() {
        QVERIFY(view_->screenRow()->addButton()->isVisible());
        PlanScreenPicker& picker = openPicker();
        QVERIFY(view_->screenRow()->picking());
        QCOMPARE(tabIds(*view_->screenRow()), QStringList{"write:"});
        // With nothing changed yet there is nothing to reset, so the button is absent rather than
        // disabled.
        QVERIFY(!resetButton(picker));
        QVERIFY(!arrow(picker, "outline:matrix", "Move Up"));

        itemRow(picker, "outline:matrix")->findChild<QCheckBox*>()->click();
        // A screen switched on goes to the end of the row, and the stored order is the order of
        // the tabs.
        QCOMPARE(storedRow(), QStringLiteral(R"({"draft":["write:","outline:matrix"]})"));
        QCOMPARE(tabIds(*view_->screenRow()), (QStringList{"write:", "outline:matrix"}));
        QVERIFY(itemRow(picker, "outline:matrix")->findChild<QCheckBox*>()->isChecked());

        // The first screen cannot go up, the last cannot go down.
        QVERIFY(!arrow(picker, "write:", "Move Up")->isEnabled());
        QVERIFY(arrow(picker, "write:", "Move Down")->isEnabled());
        QVERIFY(arrow(picker, "outline:matrix", "Move Up")->isEnabled());
        QVERIFY(!arrow(picker, "outline:matrix", "Move Down")->isEnabled());
        // Swaps the two neighbours, so write:, outline:matrix becomes outline:matrix, write:. The
        // arrows then follow the new places: outline:matrix is first and can no longer go up.
        arrow(picker, "write:", "Move Down")->click();
        QCOMPARE(tabIds(*view_->screenRow()), (QStringList{"outline:matrix", "write:"}));
        QVERIFY(!arrow(picker, "outline:matrix", "Move Up")->isEnabled());

        StyledButton* reset = resetButton(picker);
        QVERIFY(reset);
        QCOMPARE(reset->text(), QStringLiteral("Reset Draft to its default screens"));
        // The reset button leaves the list with this click, so the pointer must not be used
        // afterwards.
        reset->click();
        QCOMPARE(tabIds(*view_->screenRow()), QStringList{"write:"});
        // Asks only that the stage's entry is gone, so an emptied object and a missing setting
        // both pass.
        QVERIFY(!storedRow().contains("draft"));
        QVERIFY(!resetButton(picker));
        QVERIFY(!itemRow(picker, "outline:matrix")->findChild<QCheckBox*>()->isChecked());
        QVERIFY(!arrow(picker, "outline:matrix", "Move Up"));

        // Closing takes the picker away from the view, so the picker reference must not be used
        // from here on.
        picker.doneButton()->click();
        QApplication::processEvents();
        QVERIFY(!view_->screenRow()->picking());
        QVERIFY(!view_->screenPicker());
    }

    void switchingOffTakesTheScreenOut() {
        PlanScreenPicker& picker = openPicker();
        itemRow(picker, "outline:matrix")->findChild<QCheckBox*>()->click();
        itemRow(picker, "outline:matrix")->findChild<QCheckBox*>()->click();
        // Switching off by hand leaves an explicit list for the stage, even when it equals the
        // default. Only a reset removes the entry.
        QCOMPARE(storedRow(), QStringLiteral(R"({"draft":["write:"]})"));
        QCOMPARE(tabIds(*view_->screenRow()), QStringList{"write:"});
        QVERIFY(!itemRow(picker, "outline:matrix")->findChild<QCheckBox*>()->isChecked());
        QVERIFY(!arrow(picker, "outline:matrix", "Move Up"));
        // A lone screen is first and last at once, so it keeps both arrows and both are disabled.
        QVERIFY(!arrow(picker, "write:", "Move Up")->isEnabled());
        QVERIFY(!arrow(picker, "write:", "Move Down")->isEnabled());
    }

    void searchNarrowsTheList() {
        PlanScreenPicker& picker = openPicker();
        // Shows that the list had sections beforehand, so that the emptiness below comes from the
        // query.
        QVERIFY(!picker.picker()->sections.empty());
        picker.queryField()->setText("zzzz-no-such-screen");
        QVERIFY(picker.picker()->sections.empty());
        QVERIFY(picker.picker()->empty);
        // The message must be the one label left. The check above returns on failure, so the
        // optional is not read when it is empty.
        QCOMPARE(shownTexts(picker), QStringList{QString::fromStdString(*picker.picker()->empty)});
    }

    void withoutABookThereIsNoList() {
        PlanScreenPicker picker(*fixture_->model);
        picker.show();
        // The book is taken away after the picker is shown, so this covers a picker that is
        // already open losing its list.
        fixture_->model->selectBook(std::nullopt);
        QVERIFY(!picker.picker());
        QVERIFY(shownRows(picker).isEmpty());
        QVERIFY(picker.queryField()->isEnabled());
        QVERIFY(picker.doneButton()->isEnabled());
    }
};

QTEST_MAIN(PlanScreenPickerTest)
#include "plan_screen_picker_test.moc"
