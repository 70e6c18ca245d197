// The library home's progress card and the statistics sheet: loading on each opening,
// the goal editor, the charts' tooltips and the heat map's cells.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "../../core/tests/support/temp_dir.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "progress/AnalyticsSheet.h"
#include "progress/DayBarChart.h"
#include "progress/HeatMapView.h"
#include "progress/HourBarChart.h"
#include "progress/LibraryProgress.h"
#include "support/themed_test.h"
#include "theme/Icons.h"

// Drives the real widgets against a temporary SQLite library and checks both what they show and
// what lands in the database. Before each test, init() builds a fixture and a LibraryModel whose
// clock is pinned to now_; the tests then put a card or a heat map on top and read it through its
// accessors and its accessibility interface. sql() goes to the same library file from outside the
// model, so a test can plant rows the model did not write and read back what it stored. cleanup()
// drops the model before the fixture.
class LibraryProgressTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // Declared after fixture_, so even without cleanup() it would be destroyed first.
    std::unique_ptr<LibraryModel> model_;
    // 2026-03-29 13:00 in Berlin.
    int64_t now_ = 1'774'782'000'000;

    std::string path() const { return fixture_->dir.filePath("library.sqlite").toStdString(); }
    std::string sql(const std::string& query) const { return quenbar::testing::sqlite3_cli(path(), query); }

private slots:
    void initTestCase() {
        // Runs before init() makes the first model. now_ is 11:00 UTC, and in a zone fourteen
        // hours ahead that is already 30 March, so the machine's own zone must not decide which
        // day counts as today.
        qputenv("TZ", "Europe/Berlin");
        QVERIFY(icons::loadFont());
    }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            path(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        // The lambda reads now_ at each call instead of copying it, so a test that moves now_
        // moves the model's time as well.
        model_->setClock([this] { return now_; });
    }
    void cleanup() {
        // The model was built with the fixture's prefs and a database path in the fixture's
        // directory, so it has to go first.
        model_.reset();
        fixture_.reset();
    }

    void eachOpeningLoadsTheCardAfresh() {
        LibraryProgress card(*model_);
        card.show();
        QVERIFY(!card.page());
        const auto header = [&card] { return QAccessible::queryAccessibleInterface(card.header()); };
        QCOMPARE(header()->text(QAccessible::Name), QStringLiteral("Writing Stats"));
        QCOMPARE(header()->text(QAccessible::Value), QStringLiteral("Collapsed"));
        // Presses the header the way a screen reader does. The next checks follow without waiting,
        // so expanding and loading must both finish inside this call.
        header()->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(card.expanded());
        QVERIFY(card.page());
        QCOMPARE(header()->text(QAccessible::Value), QStringLiteral("Expanded"));
        QVERIFY(card.rowTexts().contains("No words written in the last 14 days yet."));
        QVERIFY(card.rowTexts().contains("Full Analytics"));
        QVERIFY(!card.findChild<DayBarChart*>());

        // Written behind the model's back while the card is open: the card can learn of these 420
        // words only by reading the database again. The day text has to match the local day of
        // now_.
        sql("INSERT INTO writing_session VALUES ('a', NULL, 420, 600, '2026-03-29', " + std::to_string(now_) + ")");
        card.toggle();
        QVERIFY(!card.expanded());
        QCOMPARE(card.page()->todayValue, std::string("0"));  // collapsing reads nothing
        card.toggle();
        QCOMPARE(card.page()->todayValue, std::string("420"));
        QVERIFY(card.rowTexts().contains("Today · 420"));
        QVERIFY(card.rowTexts().contains("Streak · 1 day"));
        auto* chart = card.findChild<DayBarChart*>();
        QVERIFY(chart);
        // The chart holds 14 days with the oldest first, so index 13 is today, a Sunday.
        QCOMPARE(chart->tooltipAt(13), QStringLiteral("Sun: 420 words"));

        // Each bar is read as its tooltip, then its date and words; it sits where it is drawn.
        QAccessibleInterface* bars = QAccessible::queryAccessibleInterface(chart);
        QCOMPARE(bars->role(), QAccessible::Chart);
        QCOMPARE(bars->childCount(), 14);
        QAccessibleInterface* today = bars->child(13);
        QCOMPARE(today->text(QAccessible::Name), QStringLiteral("Sun: 420 words"));
        QCOMPARE(today->text(QAccessible::Value), QStringLiteral("Date 2026-03-29, Words 420"));
        QCOMPARE(bars->indexOfChild(today), 13);
        QVERIFY(today->rect().height() > 10);
        // Accessible rectangles are in screen coordinates, so the centre is mapped back into the
        // widget before it is compared with the widget's own rect.
        QVERIFY(chart->rect().contains(chart->mapFromGlobal(today->rect().center())));
        // Compares pointers, so the chart has to return the same interface object for a bar
        // whether it is asked by index or by position.
        QCOMPARE(bars->childAt(today->rect().center().x(), today->rect().center().y()), today);
        // Takes what follows the first comma, with its leading space, so the oldest day's words
        // are checked without fixing its date.
        QCOMPARE(bars->child(0)->text(QAccessible::Value).section(',', 1), QStringLiteral(" Words 0"));
    }

    void theGoalEditorStoresOnlyAWholeGoal_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The expected text is the raw query output: a stored value ends in a newline, while a
        // missing row gives an empty string.
        QTest::newRow("plain") << "750" << "750\n";
        QTest::newRow("plus") << "+750" << "750\n";
        QTest::newRow("lone plus") << "+" << "";
        QTest::newRow("letters") << "abc" << "";
        QTest::newRow("negative") << "-5" << "";
        QTest::newRow("zero") << "0" << "";
        // This is 2 to the power of 32, one more than an unsigned 32-bit number can hold. It must
        // be refused and not wrap round to 0.
        QTest::newRow("too large") << "4294967296" << "";
        QTest::newRow("empty") << "" << "";
    }
    void theGoalEditorStoresOnlyAWholeGoal() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        LibraryProgress card(*model_);
        card.show();
        card.toggle();
        // With no goal stored the card falls back to 1000. The button shortens it to 1.0k, while
        // the field below offers the exact figure for editing.
        QCOMPARE(card.goalButton()->text(), QStringLiteral("/ 1.0k"));
        card.goalButton()->click();
        QCOMPARE(card.goalField()->text(), QStringLiteral("1000"));
        card.goalField()->setText(typed);
        card.saveGoal();
        QCOMPARE(QString::fromStdString(sql("SELECT value FROM app_setting WHERE key = 'writing.daily_goal'")), stored);
        // A stored goal closes the popover and a refused one leaves it open. For "abc" nothing is
        // stored, so both sides are false; for "750" both are true.
        QCOMPARE(card.goalPopover() == nullptr, !stored.isEmpty());
        if (card.goalPopover()) card.goalPopover()->close();
        else QCOMPARE(card.goalButton()->text(), QStringLiteral("/ 750"));
    }

    void theStatisticsSheetShowsTheCoresTexts() {
        // A goal of 0 is planted directly, since the goal editor refuses it. With no words
        // written, 0 of 0 already counts as reached.
        sql("INSERT INTO app_setting (key, value) VALUES ('writing.daily_goal', '0')");
        LibraryProgress card(*model_);
        card.show();
        card.toggle();
        card.analyticsButton()->click();
        AnalyticsSheet* sheet = card.analyticsSheet();
        QVERIFY(sheet);
        const QStringList lines = sheet->lines();
        QVERIFY(lines.contains("0 / 0 words — Goal reached!"));
        QVERIFY(lines.contains("No writing sessions logged yet."));
        QVERIFY(lines.contains("Best Hour · — · Write more to find out"));
        QVERIFY(sheet->findChild<HourBarChart*>());
        // Hours are indexed from midnight, so index 13 is 1pm. An hour without sessions still has
        // a bar and a tooltip, which is why all 24 children exist in an empty library.
        QCOMPARE(sheet->findChild<HourBarChart*>()->tooltipAt(13), QStringLiteral("1pm: avg 0 words (0 sessions)"));
        QAccessibleInterface* hours = QAccessible::queryAccessibleInterface(sheet->findChild<HourBarChart*>());
        QCOMPARE(hours->childCount(), 24);
        QCOMPARE(hours->child(13)->text(QAccessible::Name), QStringLiteral("1pm: avg 0 words (0 sessions)"));
        QCOMPARE(hours->child(13)->text(QAccessible::Value), QStringLiteral("Hour 13, Relative productivity 0"));
        QVERIFY(sheet->findChild<DayBarChart*>());
        // Compared with the chart's own day list, so the check holds for whatever span the sheet
        // plots.
        QCOMPARE(QAccessible::queryAccessibleInterface(sheet->findChild<DayBarChart*>())->childCount(),
                 int(sheet->findChild<DayBarChart*>()->days().size()));
        sheet->closeButton()->click();
        // The sheet may go away only once the event loop has run, so this polls instead of
        // checking at once.
        QTRY_VERIFY(!card.analyticsSheet());
    }

    void heatCellsStackSundayOnTopAndNeverVanish() {
        // The two numbers after the date are weekday and week. Sunday 29 March is weekday 0 of
        // week 0, Saturday 4 April is weekday 6 of the same week, and the next Sunday starts week
        // 1.
        const std::vector<quenbar::HeatCell> cells = {{"2026-03-29", 0, 0, 0.0, "Mar 29: 0 words"},
                                                      {"2026-04-04", 6, 0, 1.0, "Apr 4: 9 words"},
                                                      {"2026-04-05", 0, 1, 0.5, "Apr 5: 4 words"}};
        HeatMapView map(cells);
        map.resize(140, 100);
        // A day without words keeps a faint 0.07, so its cell can still be seen.
        QCOMPARE(HeatMapView::opacity(0.0), 0.07);
        QCOMPARE(HeatMapView::opacity(1.0), 1.0);
        QVERIFY(map.cellRect(cells[0]).top() < map.cellRect(cells[1]).top());
        QVERIFY(map.cellRect(cells[0]).left() < map.cellRect(cells[2]).left());
        QCOMPARE(map.cellAt(map.cellRect(cells[2]).center()), 2);
        // A point outside the cells gives -1, which cannot be mistaken for the index of a cell.
        QCOMPARE(map.cellAt(QPointF(-5, -5)), -1);

        // Each cell is an element of its own for screen readers: its tooltip, then where it is
        // plotted, the week as the column and the weekday counted from the bottom row.
        map.show();
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&map);
        QCOMPARE(chart->childCount(), 3);
        // The spoken weekday is 6 minus the stored one: Sunday, stored as 0 and drawn at the top,
        // is read as 6, and Saturday, stored as 6, is read as 0.
        const std::pair<const char*, const char*> spoken[] = {{"Mar 29: 0 words", "Week 0, Weekday 6"},
                                                              {"Apr 4: 9 words", "Week 0, Weekday 0"},
                                                              {"Apr 5: 4 words", "Week 1, Weekday 6"}};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* cell = chart->child(i);
            QCOMPARE(cell->text(QAccessible::Name), QString::fromUtf8(spoken[i].first));
            QCOMPARE(cell->text(QAccessible::Value), QString::fromUtf8(spoken[i].second));
            QCOMPARE(chart->indexOfChild(cell), i);
        }
        const QRectF middle = map.cellRect(cells[2]);
        // childAt() expects screen coordinates, while cellRect() is relative to the map, hence the
        // mapping.
        QCOMPARE(chart->childAt(map.mapToGlobal(middle.center().toPoint()).x(),
                                map.mapToGlobal(middle.center().toPoint()).y()),
                 chart->child(2));
    }
};

QTEST_MAIN(LibraryProgressTest)
#include "library_progress_test.moc"
