// The writing statistics' heat map and bar charts read along the line: right to left the
// first week, day and hour stand at the right. The hour chart's figures take the interface's digits.
// The bars take the theme's accent and follow its changes; without their module the charts
// say so in place of the bars.
#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

#include "platform/AppModule.h"
#include "progress/DayBarChart.h"
#include "progress/HeatMapView.h"
#include "progress/HourBarChart.h"
#include "support/themed_test.h"

namespace {

// The first and last bar's places, the first bar's name and the bar under its centre, as screen readers see them.
struct Bars {
    // Centres of the bars in screen coordinates, so they compare directly within one window.
    int firstX, lastX;
    QString firstName;
    // Index of the bar found at the first bar's centre, or -1 if none is there. It is 0 when
    // drawing and hit testing agree.
    int underFirst;
};
// The chart must be shown, laid out and have at least one bar, because child(0) is used without a
// check. Going through the accessibility interface lets one helper serve both the day chart and
// the hour chart.
Bars bars(QWidget& chart) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&chart);
    const int count = view->childCount();
    const QRect first = view->child(0)->rect();
    QAccessibleInterface* under = view->childAt(first.center().x(), first.center().y());
    return {first.center().x(), view->child(count - 1)->rect().center().x(), view->child(0)->text(QAccessible::Name),
            under ? view->indexOfChild(under) : -1};
}

// Gives null both for a null plot and for a widget that is not a chart view, so callers check the
// result before using it.
QChart* chartOf(QWidget* plot) {
    auto* view = qobject_cast<QChartView*>(plot);
    return view ? view->chart() : nullptr;
}

}  // namespace

// One themed fixture serves all the tests here, and the default locale, the theme and the
// missing-module switch outlive a single test. Each test that changes one of these restores it
// through a scope guard, which also runs when a failed check returns early.
class ProgressChartDirectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;

private slots:
    void initTestCase() { themed_ = std::make_unique<ThemeFixture>(); }

    void heatMapWeeksStartAtTheLeadingEdge() {
        // Both cells share a weekday and differ in week, so only their horizontal places can
        // differ.
        const std::vector<quenbar::HeatCell> cells = {
            {.date = "a", .weekday = 0, .week = 0, .intensity = 1, .tooltip = ""},
            {.date = "b", .weekday = 0, .week = 3, .intensity = 0, .tooltip = ""}};
        HeatMapView ltr(cells);
        HeatMapView rtl(cells);
        rtl.setLayoutDirection(Qt::RightToLeft);
        ltr.resize(400, 100);
        rtl.resize(400, 100);
        QVERIFY(ltr.cellRect(cells[0]).left() < ltr.cellRect(cells[1]).left());
        QVERIFY(rtl.cellRect(cells[0]).left() > rtl.cellRect(cells[1]).left());
        // Mirrored about the 400 pixel width: a cell that starts 10 pixels from the left edge in
        // one map must end at 390 in the other.
        QCOMPARE(rtl.cellRect(cells[0]).right(), 400 - ltr.cellRect(cells[0]).left());
        // Hit testing has to be mirrored along with the drawing, or the pointer would find the
        // wrong week.
        QCOMPARE(rtl.cellAt(rtl.cellRect(cells[0]).center()), 0);
    }

    void barChartsStartAtTheLeadingEdge_data() {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void barChartsStartAtTheLeadingEdge() {
        QFETCH(bool, rtl);
        // Declared before the charts, so the charts are destroyed first and detach from it. In the
        // other order the window would try to delete child widgets that live on the stack.
        QWidget window;
        // Set on the window alone: the charts take the direction from their parent.
        window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        DayBarChart days({{.date = "2026-12-01", .words = 100, .tooltip = "first day"},
                          {.date = "2026-12-02", .words = 300, .tooltip = ""},
                          {.date = "2026-12-03", .words = 200, .tooltip = "last day"}},
                         100, &window);
        HourBarChart hours({{.hour = 0, .fraction = 0.2, .best = false, .tooltip = "midnight"},
                            {.hour = 1, .fraction = 1, .best = true, .tooltip = ""},
                            {.hour = 2, .fraction = 0.5, .best = false, .tooltip = "two"}},
                           &window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(&days);
        column->addWidget(&hours);
        window.resize(500, 240);
        window.show();
        // Bars have no dependable place until the window is on screen and laid out, and the helper
        // reads their places.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (QWidget* chart : {static_cast<QWidget*>(&days), static_cast<QWidget*>(&hours)}) {
            const Bars seen = bars(*chart);
            // One comparison covers both rows: the first bar must lie to the right of the last
            // exactly when the direction is right to left.
            QCOMPARE(seen.firstX > seen.lastX, rtl);
            QCOMPARE(seen.underFirst, 0);
        }
        QCOMPARE(bars(days).firstName, QStringLiteral("first day"));
        QCOMPARE(bars(hours).firstName, QStringLiteral("midnight"));
        // The value axis stands at the leading edge too.
        QVERIFY(chartOf(days.plot()));
        // Looks at the axis itself, because bars in mirrored order would not show on which side
        // the value axis stands.
        QCOMPARE(chartOf(days.plot())->axes(Qt::Vertical).front()->alignment(), rtl ? Qt::AlignRight : Qt::AlignLeft);
    }

    void hourChartFiguresTakeTheInterfaceDigits() {
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
        // Set before the chart is built, so the chart is made under the Arabic locale. U+0660 is
        // the Arabic-Indic digit zero.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        HourBarChart chart({{.hour = 0, .fraction = 1, .best = true, .tooltip = ""},
                            {.hour = 1, .fraction = 0.5, .best = false, .tooltip = ""}});
        QChart* plotted = chartOf(chart.plot());
        QVERIFY(plotted);
        QVERIFY(plotted->localizeNumbers());
        QCOMPARE(plotted->locale().zeroDigit(), QStringLiteral("\u0660"));
        const auto axes = plotted->axes(Qt::Horizontal);
        // Checked before front() is used, and it makes sure the labels examined belong to the only
        // horizontal axis.
        QCOMPARE(axes.size(), 1);
        // The hour 0 becomes a category label, which is text. Localised axis numbers alone would
        // not change it, so the chart has to write the digit itself.
        QCOMPARE(static_cast<QBarCategoryAxis*>(axes.front())->categories().front(), QStringLiteral("\u0660"));
    }

    void barsFollowTheTheme() {
        const auto restore = qScopeGuard([this] { themed_->theme.setChoice(ThemeChoice::light); });
        HourBarChart chart({{.hour = 0, .fraction = 1, .best = true, .tooltip = ""}});
        QChart* plotted = chartOf(chart.plot());
        QVERIFY(plotted);
        // Fetches the colour anew at each call, so the same lambda serves before and after the
        // theme changes.
        const auto barColor = [plotted] {
            return static_cast<QBarSeries*>(plotted->series().front())->barSets().front()->color();
        };
        QCOMPARE(barColor(), currentPalette().accent);
        QCOMPARE(plotted->axes().front()->labelsColor(), currentPalette().muted);
        const QColor light = currentPalette().muted;
        themed_->theme.setChoice(ThemeChoice::dark);
        // Makes sure the two themes really differ in this colour. Otherwise the checks below would
        // pass even if the chart ignored the change.
        QVERIFY(currentPalette().muted != light);
        // Read from the same chart without any wait, so the bars must be recoloured while
        // setChoice() runs.
        QCOMPARE(barColor(), currentPalette().accent);
        QCOMPARE(plotted->axes().front()->labelsColor(), currentPalette().muted);
    }

    void aChartWithoutItsModuleSaysSo() {
        // Has to come before the chart is built, since the chart is expected to have no plot from
        // the start. Passing nullptr in the guard lifts it again.
        app_module::treatAsMissingForTesting("charts");
        const auto restore = qScopeGuard([] { app_module::treatAsMissingForTesting(nullptr); });
        DayBarChart chart({{.date = "2026-12-01", .words = 100, .tooltip = "first day"}}, 100);
        chart.resize(400, 100);
        chart.show();
        QVERIFY(!chart.plot());
        auto* missing = chart.findChild<QLabel*>();
        QVERIFY(missing);
        QCOMPARE(missing->text(), app_module::unavailableText());
        // With no bars drawn there is nothing for a screen reader to step through, so the chart
        // must not list children for its data.
        QCOMPARE(QAccessible::queryAccessibleInterface(&chart)->childCount(), 0);
        // The tooltip still answers, so it comes from the day data and not from the plot.
        QCOMPARE(chart.tooltipAt(0), QStringLiteral("first day"));
    }
};

QTEST_MAIN(ProgressChartDirectionTest)
#include "progress_chart_direction_test.moc"
