#include "progress/HourBarChart.h"

#include <QGraphicsLayout>
#include <QLocale>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QValueAxis>

#include "progress/BarChartElements.h"
#include "progress/BarChartLook.h"
#include "text/UiText.h"

namespace {

painted_items::Items hourBars(HourBarChart* chart) {
    return barItems(
        chart, [chart](int index) { return chart->slotOf(index); }, [chart](int index) { return chart->tooltipAt(index); },
        [chart](int index) {
            const quenbar::HourBar& hour = chart->hours()[static_cast<size_t>(index)];
            return QStringLiteral("%1 %2, %3 %4")
                .arg(uiText("Hour"), QLocale().toString(hour.hour), uiText("Relative productivity"),
                     QLocale().toString(hour.fraction));
        });
}

}  // namespace

HourBarChart::HourBarChart(std::vector<quenbar::HourBar> hours, QWidget* parent)
    : QChartView(parent), hours_(std::move(hours)), mirrored_(isRightToLeft()) {
    setObjectName(QStringLiteral("hour-bar-chart"));
    setFixedHeight(100);
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    auto* set = new QBarSet(uiText("Relative productivity"));
    QStringList hoursAxis;
    for (int slot = 0; slot < static_cast<int>(hours_.size()); ++slot) {
        const quenbar::HourBar& hour = hours_[static_cast<size_t>(slotOf(slot))];
        *set << hour.fraction;
        hoursAxis << QLocale().toString(hour.hour);
    }
    auto* series = new QBarSeries();
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(hoursAxis);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis();
    y->setRange(0, 1);
    y->setTickCount(3);
    chart->addAxis(y, mirrored_ ? Qt::AlignRight : Qt::AlignLeft);
    localizeChartNumbers(*chart);
    series->attachAxis(y);
    setChart(chart);
    showBarTooltips(*this, *set, [this](int slot) { return tooltipAt(slotOf(slot)); });
    painted_items::install<HourBarChart, hourBars>();
    followBarChartTheme(*this);
}

QString HourBarChart::tooltipAt(int index) const {
    if (index < 0 || index >= static_cast<int>(hours_.size())) return {};
    return QString::fromStdString(hours_[static_cast<size_t>(index)].tooltip);
}
