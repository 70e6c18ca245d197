/*
 * Draws a report result in one of several layouts, chosen once in the constructor from the screen
 * id and the shape of the content. A letter or a synopsis replaces the generic contents, while the
 * chapter chart is put above them. The two pickers share one pattern: the user's choice reaches a
 * setter, which stores it, updates the picker and refills a container widget emptied by clear().
 * The refill also rebuilds the plain lists that the accessors return, so they match the widgets
 * shown.
 */
#include "ai_reports/ReportResultView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

#include <quenbar/bindings.h>

#include "ai_reports/ReportCopyButton.h"
#include "controls/DisclosureGroup.h"
#include "controls/ProgressBar.h"
#include "controls/Segmented.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

struct Header {
    const char* key;
    const char* label;
    const char* target;
};

std::optional<Header> headerFor(const QString& screen) {
    if (screen == QStringLiteral("publishing:query-letter"))
        return Header{"queryLetter", "Query letter", "Target 250–350 words"};
    if (screen == QStringLiteral("publishing:query-letter#synopsis"))
        return Header{"synopsis", "One-page synopsis", "Target 400–500 words"};
    return std::nullopt;
}

struct Section {
    const char* key;
    const char* title;
};

// The order here is the order on screen. A format other than "full" or "blurb" gets the five
// structured parts, so "structured" needs no case of its own.
std::vector<Section> sectionsOf(const QString& format) {
    if (format == QStringLiteral("full")) return {{"fullSynopsis", "Full synopsis"}, {"wordCount", "Words"}};
    if (format == QStringLiteral("blurb")) return {{"querySummary", "Query letter blurb"}};
    return {{"logline", "Logline"},
            {"setupParagraph", "Setup"},
            {"risingActionParagraph", "Rising action"},
            {"climaxParagraph", "Climax"},
            {"resolutionParagraph", "Resolution"}};
}

QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* line(const QString& text, QWidget* parent, const QFont& font) {
    auto* label = new QLabel(text, parent);
    // Left to itself QLabel guesses the format, and report text that looks like HTML would be
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

QFont headline() { return Type::headline(); }

// Empties an area before a refill. Deleting a layout item does not delete its widget, so both are
// handled; the widget is hidden at once because deleteLater() waits for the event loop, and old
// rows would otherwise show among the new ones until then.
void clear(QWidget* area) {
    while (QLayoutItem* item = area->layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

Segmented* picker(const QString& title, std::vector<std::pair<QString, QString>> options, const QString& chosen,
                  QWidget* parent, QHBoxLayout* row) {
    std::vector<Segmented::Item> items;
    for (auto& [choice, label] : options) items.push_back({choice, label, std::nullopt, true, QString()});
    auto* control = new Segmented(title, std::move(items), chosen, false, 12, 10, 4, false, parent);
    row->addWidget(line(title, parent, Type::body()));
    row->addWidget(control);
    row->addStretch(1);
    return control;
}

}  // namespace

ReportResultView::ReportResultView(ReportContent content, QString screen, ChapterTitles chapterTitles, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), screen_(std::move(screen)), chapterTitles_(std::move(chapterTitles)) {
    auto* layout = column(this, 12);
    // A false return means nothing was added yet, so the generic contents below can still draw a
    // letter screen whose text is missing.
    if (buildQueryLetter(layout)) return;
    if (screen_ == QStringLiteral("publishing:synopsis") && content_.isObject()) {
        buildSynopsis(layout);
        return;
    }
    if (screen_ == QStringLiteral("analysis:reader-experience") && content_.isObject()) {
        const ReportContent* chapters = content_.member(QStringLiteral("chapters"));
        // fillMetricRows() dereferences the chapters member without a check, so the chart may be
        // built only after this test.
        if (chapters && chapters->isArray() && !chapters->elements().empty()) buildChart(layout);
    }
    layout->addWidget(new ReportContents(content_, screen_, QString(), chapterTitles_, this));
}

bool ReportResultView::buildQueryLetter(QVBoxLayout* layout) {
    const auto header = headerFor(screen_);
    if (!header) return false;
    const QString key = QString::fromLatin1(header->key);
    const auto text = content_.textValue(key);
    if (!text) return false;

    auto* top = new QHBoxLayout;
    top->addWidget(line(QString::fromUtf8(header->label), this, headline()));
    top->addStretch(1);
    top->addWidget(new ReportCopyButton(*text, QStringLiteral("Copy"), this));
    layout->addLayout(top);

    const auto words = quenbar::bindings::countWords(text->toStdString());
    // The target holds an en dash, so it has to be read as UTF-8; the ASCII keys can go through
    // Latin-1.
    auto* caption = line(QString::fromStdString(quenbar::bindings::countWordsLabel(words)) + QStringLiteral(" · ") +
                             QString::fromUtf8(header->target),
                         this, Type::caption());
    followTheme(caption, [caption] { setTextColor(caption, currentPalette().muted); });
    layout->addWidget(caption);

    auto* letter = line(*text, this, Type::body());
    letter->setWordWrap(true);
    letter->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(letter);

    // The letter is already drawn, so its own member is skipped and the others each get a group
    // under their key's label.
    for (const auto& [other, member] : content_.members()) {
        if (other == key) continue;
        layout->addWidget(
            new DisclosureGroup(reportKeyLabel(other), new ReportContents(member, screen_, other, chapterTitles_), this));
    }
    return true;
}

void ReportResultView::buildSynopsis(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    synopsisPicker_ = picker(uiText("Synopsis format"),
                             {{QStringLiteral("structured"), uiText("Structured")},
                              {QStringLiteral("full"), uiText("Full synopsis")},
                              {QStringLiteral("blurb"), uiText("Query blurb")}},
                             synopsisView_, this, row);
    connect(synopsisPicker_, &Segmented::select, this,
            [this](const QVariant& choice) { setSynopsisView(choice.toString()); });
    layout->addLayout(row);
    sections_ = new QWidget(this);
    column(sections_, 12);
    layout->addWidget(sections_);
    fillSections();
}

// The format is stored before the picker is updated, so a select signal sent back for the same
// format would stop at the first line. Without a synopsis picker the call does nothing.
void ReportResultView::setSynopsisView(const QString& format) {
    if (!synopsisPicker_ || format == synopsisView_) return;
    synopsisView_ = format;
    synopsisPicker_->setSelection(format);
    fillSections();
}

void ReportResultView::fillSections() {
    clear(sections_);
    sectionTitles_.clear();
    for (const Section& section : sectionsOf(synopsisView_)) {
        const QString key = QString::fromLatin1(section.key);
        const ReportContent* member = content_.member(key);
        // A missing member leaves out its heading too, and sectionTitles_ lists just the sections
        // drawn.
        if (!member) continue;
        auto* block = new QWidget(sections_);
        auto* rows = column(block, 5);
        rows->addWidget(line(QString::fromUtf8(section.title), block, headline()));
        rows->addWidget(new ReportContents(*member, screen_, key, chapterTitles_, block));
        sections_->layout()->addWidget(block);
        sectionTitles_ << QString::fromUtf8(section.title);
    }
}

void ReportResultView::buildChart(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    metricPicker_ = picker(uiText("Chapter metric"),
                           {{QStringLiteral("engagementScore"), uiText("Engagement")},
                            {QStringLiteral("curiosityLevel"), uiText("Curiosity")}},
                           metric_, this, row);
    connect(metricPicker_, &Segmented::select, this, [this](const QVariant& choice) { setMetric(choice.toString()); });
    layout->addLayout(row);
    chart_ = new QWidget(this);
    column(chart_, 8);
    layout->addWidget(chart_);
    fillMetricRows();
}

void ReportResultView::setMetric(const QString& metric) {
    // metricPicker_ is set only in buildChart(), so on other screens this returns before touching
    // chart_, which is null there.
    if (!metricPicker_ || metric == metric_) return;
    metric_ = metric;
    metricPicker_->setSelection(metric);
    fillMetricRows();
}

// Draws a row for each chapter that passes every test: an id known to chapterTitles_, and a number
// from 0 to 10 for the chosen metric. The others are dropped silently, so the chart can have fewer
// rows than the report has chapters, or none.
void ReportResultView::fillMetricRows() {
    clear(chart_);
    metricRows_.clear();
    for (const ReportContent& element : content_.member(QStringLiteral("chapters"))->elements()) {
        const auto id = element.textValue(QStringLiteral("id"));
        if (!id) continue;
        const auto title = chapterTitles_.find(*id);
        if (title == chapterTitles_.end()) continue;
        const auto shown = element.textValue(metric_);
        if (!shown) continue;
        // Read back in the locale decoding wrote it in.
        bool ok = false;
        const double value = QLocale().toDouble(*shown, &ok);
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well.
        if (!ok || !(value >= 0 && value <= 10)) continue;
        // The score is cut, not rounded, while the bar keeps the fraction: 7.8 shows as 7/10 with
        // the bar at 0.78.
        const QString score = QLocale().toString(int(std::trunc(value))) + QStringLiteral("/") + QLocale().toString(10);
        metricRows_.push_back({title->second, value, score});

        auto* chartRow = new QWidget(chart_);
        auto* cells = new QHBoxLayout(chartRow);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(Space::s);
        // Created empty because eliding needs the metrics of the font that line() sets. The
        // tooltip and the accessible name keep the full title.
        auto* name = line(QString(), chartRow, Type::body());
        name->setFixedWidth(145);
        name->setText(name->fontMetrics().elidedText(title->second, Qt::ElideRight, 145));
        name->setToolTip(title->second);
        auto* bar = new ProgressBar(value / 10, &Palette::accent, &Palette::bgSunken, 6, chartRow);
        // The system face draws its digits at one width.
        auto* number = line(score, chartRow, Type::body());
        number->setFixedWidth(48);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cells->addWidget(name);
        cells->addWidget(bar, 1);
        cells->addWidget(number);
        chartRow->setAccessibleName(title->second + QStringLiteral(", ") + score);
        chart_->layout()->addWidget(chartRow);
    }
}
