// The writing statistics' heat map reads along the line: right to left the first week
// stands at the right. The hour chart's figures take the interface's digits.
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtTest>

#include "progress/HeatMapView.h"
#include "progress/HourBarChart.h"
#include "support/themed_test.h"

class ProgressChartDirectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> themed_;

private slots:
    void initTestCase() { themed_ = std::make_unique<ThemeFixture>(); }

    void heatMapWeeksStartAtTheLeadingEdge() {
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
        QCOMPARE(rtl.cellRect(cells[0]).right(), 400 - ltr.cellRect(cells[0]).left());
        QCOMPARE(rtl.cellAt(rtl.cellRect(cells[0]).center()), 0);
    }

    void hourChartFiguresTakeTheInterfaceDigits() {
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English)); });
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        HourBarChart chart({{.hour = 0, .fraction = 1, .best = true, .tooltip = ""},
                            {.hour = 1, .fraction = 0.5, .best = false, .tooltip = ""}});
        QVERIFY(chart.chart()->localizeNumbers());
        QCOMPARE(chart.chart()->locale().zeroDigit(), QStringLiteral("\u0660"));
        const auto axes = chart.chart()->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        QCOMPARE(static_cast<QBarCategoryAxis*>(axes.front())->categories().front(), QStringLiteral("\u0660"));
    }
};

QTEST_MAIN(ProgressChartDirectionTest)
#include "progress_chart_direction_test.moc"
