#include "progress/AnalyticsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/TourSpotlight.h"
#include "progress/DayBarChart.h"
#include "progress/HeatMapView.h"
#include "progress/HourBarChart.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
const QString dot = QStringLiteral(" · ");

}  // namespace

AnalyticsSheet::AnalyticsSheet(const quenbar::AnalyticsPage& page, std::function<void()> tourFinished,
                               QWidget* parent)
    : QDialog(parent), tourFinished_(std::move(tourFinished)) {
    setObjectName(QStringLiteral("analytics-sheet"));
    setWindowTitle(qs(page.title));
    resize(600, 550);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    std::vector<std::pair<QLabel*, bool>> texts;  // label, whether muted
    const auto add = [&](const QString& text, const QFont& font, bool muted = false) {
        auto* label = new QLabel(text, body);
        label->setFont(font);
        label->setWordWrap(true);
        column->addWidget(label);
        texts.emplace_back(label, muted);
        return label;
    };
    const QFont headline = Font::system(15, QFont::DemiBold);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(qs(page.title), body);
    title->setFont(Font::system(22, QFont::Bold));
    texts.emplace_back(title, false);
    header->addWidget(title);
    header->addStretch(1);
    tour_ = new StyledButton(ButtonKind::secondary, uiText("Tour this screen"), body);
    tour_->setObjectName(QStringLiteral("analytics-tour"));
    connect(tour_, &StyledButton::clicked, this, &AnalyticsSheet::startTour);
    header->addWidget(tour_);
    close_ = new StyledButton(ButtonKind::secondary, uiText("Close"), body);
    connect(close_, &StyledButton::clicked, this, &QDialog::reject);
    header->addWidget(close_);
    column->addLayout(header);

    auto* cards = new QWidget(body);
    cards->setObjectName(QStringLiteral("quenbar-tour-writing-stats"));
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(4);
    for (const auto& card : page.cards) {
        auto* line = new QLabel(qs(card.label) + dot + qs(card.value) + dot + qs(card.sub), cards);
        line->setFont(Font::ui13());
        cardColumn->addWidget(line);
        texts.emplace_back(line, false);
    }
    column->addWidget(cards);

    add(qs(page.heatTitle), headline);
    column->addWidget(new HeatMapView(page.heat, body));
    add(qs(page.dailyTitle), headline);
    column->addWidget(new DayBarChart(page.daily, 100, body));
    add(qs(page.hoursTitle), headline);
    column->addWidget(new HourBarChart(page.hours, body));
    add(qs(page.booksTitle), headline);
    if (page.booksEmpty) add(qs(*page.booksEmpty), Font::ui13(), true);
    for (const auto& book : page.books)
        add(qs(book.title) + dot + qs(book.written) + dot + qs(book.time) + dot + qs(book.total), Font::ui13());
    add(qs(page.todayTitle), headline);
    add(qs(page.todayLine), Font::ui13());
    column->addStretch(1);
    scroll->setWidget(body);

    followTheme(this, [this, texts, body] {
        const Palette& colors = currentPalette();
        setStyleSheet(QStringLiteral("QDialog#analytics-sheet { background: %1; }").arg(colors.bg.name()));
        body->setStyleSheet(QStringLiteral("background: %1;").arg(colors.bg.name()));
        for (const auto& [label, muted] : texts) setTextColor(label, muted ? colors.muted : colors.ink);
    });
}

QStringList AnalyticsSheet::lines() const {
    QStringList out;
    for (auto* label : findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

TourSpotlight* AnalyticsSheet::spotlight() const { return spotlight_; }

void AnalyticsSheet::startTour() {
    if (spotlight_) return;
    // Over the scrolling statistics, so a step's element can be brought into view.
    spotlight_ = new TourSpotlight(*scroll_, quenbar::bindings::helpTourSteps(quenbar::WriterTour::analytics),
                                   [this](bool finished) {
                                       if (spotlight_) spotlight_->deleteLater();
                                       spotlight_ = nullptr;
                                       if (finished && tourFinished_) tourFinished_();
                                   });
}
