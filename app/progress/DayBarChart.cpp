#include "progress/DayBarChart.h"

#include <QGraphicsLayout>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QValueAxis>

#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

DayBarChart::DayBarChart(std::vector<quenbar::DayBar> days, int height, QWidget* parent)
    : QChartView(parent), days_(std::move(days)) {
    setObjectName(QStringLiteral("day-bar-chart"));
    setFixedHeight(height);
    setRenderHint(QPainter::Antialiasing);
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    auto* set = new QBarSet(QStringLiteral("Words"));
    QStringList dates;
    for (const auto& day : days_) {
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
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    y->setTickCount(3);
    y->applyNiceNumbers();
    setChart(chart);
    connect(set, &QBarSet::hovered, this, [this](bool on, int index) {
        if (on) QToolTip::showText(QCursor::pos(), tooltipAt(index), this);
        else QToolTip::hideText();
    });
    followTheme(this, [this] { restyle(); });
}

QString DayBarChart::tooltipAt(int index) const {
    if (index < 0 || index >= static_cast<int>(days_.size())) return {};
    return QString::fromStdString(days_[static_cast<size_t>(index)].tooltip);
}

void DayBarChart::restyle() {
    const Palette& colors = currentPalette();
    chart()->setBackgroundBrush(Qt::transparent);
    setBackgroundBrush(Qt::transparent);
    setStyleSheet(QStringLiteral("background: transparent;"));
    for (auto* series : chart()->series())
        for (auto* set : static_cast<QBarSeries*>(series)->barSets()) {
            set->setColor(colors.accent);
            set->setBorderColor(colors.accent);
        }
    for (auto* axis : chart()->axes()) {
        // Small labels, so a short chart still has room for its numbers.
        axis->setLabelsFont(Font::system(9));
        axis->setLabelsColor(colors.muted);
        axis->setGridLineColor(colors.border);
        axis->setLinePenColor(colors.border);
    }
}
