// The daily goal in the status bar: the core's text, and a goal editor that stores
// only a whole number above 0.

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "../../core/tests/support/temp_dir.h"
#include "progress/DailyGoalControl.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"

// Types goals into the status bar's editor and compares three places: the setting in the database,
// the popover and the progress the control reports. Each test gets a fresh library, so no goal is
// stored at the start and the default of 1000 applies.
class DailyGoalControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;

    std::string path() const { return fixture_->dir.filePath("library.sqlite").toStdString(); }
    // Reads the file with the sqlite3 tool, past the model, so it shows what was really saved. The
    // output ends in a newline, and is empty when there is no such row.
    std::string storedGoal() const {
        return quenbar::testing::sqlite3_cli(path(), "SELECT value FROM app_setting WHERE key = 'writing.daily_goal'");
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            path(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
    }
    void cleanup() {
        // The model goes first because it uses the fixture's preferences and a file in its folder.
        model_.reset();
        fixture_.reset();
    }

    void theEditorStoresOnlyAWholeGoal_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The number is stored, not the text as typed, so the plus sign is gone.
        QTest::newRow("plus") << "+750" << "750\n";
        // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value; the row with 4294967296 is
        // one past it and is refused.
        QTest::newRow("largest") << "4294967295" << "4294967295\n";
        QTest::newRow("trailing space") << "750 " << "";
        QTest::newRow("grouped") << "7,500" << "";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("negative") << "-5" << "";
        QTest::newRow("too large") << "4294967296" << "";
        QTest::newRow("empty") << "" << "";
    }
    void theEditorStoresOnlyAWholeGoal() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        DailyGoalControl control(*model_);
        control.QWidget::show();
        QCOMPARE(control.goalButton()->text(), QStringLiteral("0 / 1.0k today"));
        control.goalButton()->click();
        QVERIFY(control.goalField());
        // The button shortens the goal to 1.0k, while the field shows the full number for editing.
        QCOMPARE(control.goalField()->text(), QStringLiteral("1000"));
        control.goalField()->setText(typed);
        control.save();
        QCOMPARE(QString::fromStdString(storedGoal()), stored);
        // A refused goal keeps the popover open with the text as typed.
        QCOMPARE(control.popover() == nullptr, !stored.isEmpty());
        if (control.popover()) {
            QCOMPARE(control.goalField()->text(), typed);
            control.popover()->close();
        } else {
            // trimmed drops the tool's newline before the number is compared.
            QCOMPARE(control.progress()->goal, stored.trimmed().toUInt());
        }
    }

    void aGoalOfZeroWrittenElsewhereReadsAsTheDefault() {
        // Written straight to the database, since the editor refuses 0, and before the control is
        // built so that it meets the value on its first read.
        quenbar::testing::sqlite3_cli(path(),
                                      "INSERT INTO app_setting (key, value) VALUES ('writing.daily_goal', '0')");
        DailyGoalControl control(*model_);
        QCOMPARE(control.goalButton()->text(), QStringLiteral("0 / 1.0k today"));
        QCOMPARE(control.progress()->goal, 1000u);
    }
};

QTEST_MAIN(DailyGoalControlTest)
#include "daily_goal_control_test.moc"
