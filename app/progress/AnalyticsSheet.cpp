/*
 * Builds the statistics page once, in the constructor: labels and charts are stacked in a column
 * inside a scroll area, from texts that arrive already worded. The labels are gathered along the
 * way so that one theme callback can recolour them together. The tour is made on demand over the
 * scroll area and clears its own pointer when it ends, so it can be started again.
 */
#include "progress/AnalyticsSheet.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "controls/TourSpotlight.h"
#include "progress/DayBarChart.h"
#include "progress/HeatMapView.h"
#include "progress/HourBarChart.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
const QString dot = QStringLiteral(" · ");

// Right to left each part is isolated, so a figure in the interface's digits keeps its place
// beside the next part's figures.
QString joined(std::initializer_list<std::string> parts) {
    // U+2068 opens an isolate and U+2069 closes it; inside, the text takes its direction from its
    // own first strong letter. Left to right the parts are joined bare.
    const bool isolated = QGuiApplication::isRightToLeft();
    QStringList texts;
    for (const auto& part : parts)
        texts << (isolated ? QStringLiteral("\u2068") + qs(part) + QStringLiteral("\u2069") : qs(part));
    return texts.join(dot);
}

}  // namespace

AnalyticsSheet::AnalyticsSheet(const quenbar::AnalyticsPage& page, std::function<void()> tourFinished,
                               QWidget* parent)
    : Sheet(qs(page.title), parent), tourFinished_(std::move(tourFinished)) {
    setObjectName(QStringLiteral("analytics-sheet"));
    resize(600, 550);
    // The core's English title would sit by the close control in a right-to-left window.
    alignToLeadingEdge(titleLabel());
    setCloseControl(uiText("Close"));
    tour_ = addActionButton(SheetAction::secondary, uiText("Tour this screen"));
    tour_->setObjectName(QStringLiteral("analytics-tour"));
    connect(tour_, &QPushButton::clicked, this, &AnalyticsSheet::startTour);

    auto* scroll = scroll_ = new QScrollArea(this);
    // Lets the body follow the width of the view, so the word-wrapped labels break to fit it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    this->body()->addWidget(scroll);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The theme callback needs the muted flag beside each label, because colours are set there and
    // not when the label is made.
    std::vector<std::pair<QLabel*, bool>> texts;  // label, whether muted
    const auto add = [&](const QString& text, const QFont& font, bool muted = false) {
        auto* label = new QLabel(text, body);
        label->setFont(font);
        label->setWordWrap(true);
        alignToLeadingEdge(label);
        column->addWidget(label);
        texts.emplace_back(label, muted);
        return label;
    };
    const QFont headline = Type::headline();

    auto* cards = new QWidget(body);
    cards->setObjectName(QStringLiteral("quenbar-tour-writing-stats"));
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(Space::xs);
    for (const auto& card : page.cards) {
        auto* line = new QLabel(joined({card.label, card.value, card.sub}), cards);
        line->setFont(Type::body());
        alignToLeadingEdge(line);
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
    // The line for an empty list and the book rows are independent here: whatever the page carries
    // is shown.
    if (page.booksEmpty) add(qs(*page.booksEmpty), Type::body(), true);
    for (const auto& book : page.books)
        add(joined({book.title, book.written, book.time, book.total}), Type::body());
    add(qs(page.todayTitle), headline);
    add(qs(page.todayLine), Type::body());
    // Takes up spare height, so the lines stay together at the top when the page is shorter than
    // the view.
    column->addStretch(1);
    scroll->setWidget(body);

    // The list of labels is copied into the callback, because the local one ends with the
    // constructor. The labels are children of the body and last as long as it does.
    followTheme(this, [this, texts, body] {
        const Palette& colors = currentPalette();
        body->setStyleSheet(QStringLiteral("background: %1;").arg(colors.bg.name()));
        for (const auto& [label, muted] : texts) setTextColor(label, muted ? colors.muted : colors.ink);
    });
}

QStringList AnalyticsSheet::lines() const {
    QStringList out;
    // Searches every level below the sheet, so labels made elsewhere, such as one inside a chart,
    // count too. The order comes from the child tree and not from positions on screen, so new
    // labels should be created in the order they are read.
    for (auto* label : findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

TourSpotlight* AnalyticsSheet::spotlight() const { return spotlight_; }

void AnalyticsSheet::startTour() {
    // One tour at a time: a second click while it shows does nothing.
    if (spotlight_) return;
    // Over the scrolling statistics, so a step's element can be brought into view.
    spotlight_ = new TourSpotlight(*scroll_, quenbar::bindings::helpTourSteps(quenbar::WriterTour::analytics),
                                   [this](bool finished) {
                                       // Deleted later and not at once, because the spotlight is
                                       // the one calling this function and must outlast the call.
                                       if (spotlight_) spotlight_->deleteLater();
                                       spotlight_ = nullptr;
                                       // Runs after the pointer is cleared, so the callback
                                       // already finds no tour showing. A tour left early ends
                                       // above without this report.
                                       if (finished && tourFinished_) tourFinished_();
                                   });
}
