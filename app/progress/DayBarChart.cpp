#include "progress/DayBarChart.h"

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

painted_items::Items dayBars(DayBarChart* chart) {
    return barItems(
        chart, [chart](int index) { return chart->slotOf(index); }, [chart](int index) { return chart->tooltipAt(index); },
        [chart](int index) {
            const quenbar::DayBar& day = chart->days()[static_cast<size_t>(index)];
            return QStringLiteral("%1 %2, %3 %4")
                .arg(uiText("Date"), QString::fromStdString(day.date), uiText("Words"),
                     QLocale().toString(static_cast<qulonglong>(day.words)));
        });
}

}  // namespace

DayBarChart::DayBarChart(std::vector<quenbar::DayBar> days, int height, QWidget* parent)
    : QChartView(parent), days_(std::move(days)), mirrored_(isRightToLeft()) {
    setObjectName(QStringLiteral("day-bar-chart"));
    setFixedHeight(height);
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    auto* set = new QBarSet(uiText("Words"));
    QStringList dates;
    for (int slot = 0; slot < static_cast<int>(days_.size()); ++slot) {
        const quenbar::DayBar& day = days_[static_cast<size_t>(slotOf(slot))];
        *set << static_cast<double>(day.words);
        dates << QString::fromStdString(day.date);
    }
    auto* series = new QBarSeries();
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(dates);
    x->setVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis();
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(y, mirrored_ ? Qt::AlignRight : Qt::AlignLeft);
    localizeChartNumbers(*chart);
    series->attachAxis(y);
    y->setTickCount(3);
    y->applyNiceNumbers();
    setChart(chart);
    showBarTooltips(*this, *set, [this](int slot) { return tooltipAt(slotOf(slot)); });
    painted_items::install<DayBarChart, dayBars>();
    followBarChartTheme(*this);
}

QString DayBarChart::tooltipAt(int index) const {
    if (index < 0 || index >= static_cast<int>(days_.size())) return {};
    return QString::fromStdString(days_[static_cast<size_t>(index)].tooltip);
}
