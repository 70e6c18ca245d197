/*
 * Lists one chapter's findings and keeps a current position among them. load() stores the chapter
 * with its highlights and offsets, fetches the findings under the filter and rebuilds the list;
 * the step buttons go through moveTo(), which also asks for the passage to be selected. Filter and
 * position live in the caller's State, so a later panel given the same State resumes where this
 * one stood.
 */
#include "editorial/EditorialChapterFindings.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/LeadingEdge.h"
#include "text/UiText.h"
#include "theme/Theme.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

const std::vector<std::pair<quenbar::IssueFilter, const char*>>& filters() {
    static const std::vector<std::pair<quenbar::IssueFilter, const char*>> all{
        {quenbar::IssueFilter::all, QB_TEXT("All")},
        {quenbar::IssueFilter::continuity, QB_TEXT("Continuity")},
        {quenbar::IssueFilter::style, QB_TEXT("Style")},
        {quenbar::IssueFilter::decided, QB_TEXT("Decided")}};
    return all;
}

}  // namespace

// The State is held by reference and written on filter changes and steps, so it must outlive the
// panel.
EditorialChapterFindings::EditorialChapterFindings(std::shared_ptr<quenbar::bindings::BookLibrary> library,
                                                   std::string project, State& state, bool compact, OpenFinding open,
                                                   QWidget* parent)
    : QWidget(parent), library_(std::move(library)), project_(std::move(project)), state_(state), compact_(compact),
      open_(std::move(open)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(compact_ ? 5 : 10);
    filter_ = new QComboBox(this);
    filter_->setAccessibleName(uiText("Chapter findings"));
    for (const auto& [value, label] : filters()) filter_->addItem(uiText(label), static_cast<int>(value));
    filter_->setCurrentIndex(filter_->findData(static_cast<int>(state_.filter)));
    // activated fires for a choice by the user, not for setCurrentIndex, so restoring the filter
    // above does not reset the stored position.
    connect(filter_, &QComboBox::activated, this, [this](int row) {
        state_.filter = static_cast<quenbar::IssueFilter>(filter_->itemData(row).toInt());
        // The old position counted within another list, so a new filter starts at the first
        // finding.
        state_.index = 0;
        load(chapter_, highlights_, offsets_);
    });
    auto* heading = new QHBoxLayout;
    auto* label = new QLabel(uiText("Chapter findings"), this);
    heading->addWidget(label);
    heading->addWidget(filter_);
    heading->addStretch(1);
    outer->addLayout(heading);
    list_ = new QWidget(this);
    column_ = new QVBoxLayout(list_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(compact_ ? 5 : 10);
    outer->addWidget(list_);
    outer->addStretch(1);
}

// A failed read leaves the list empty, because the old items are cleared beforehand. The stored
// position is left alone; current() fits it to the new length.
void EditorialChapterFindings::load(const std::string& chapterId,
                                    const std::vector<quenbar::ReaderHighlight>& highlights,
                                    const std::vector<qsizetype>& offsets) {
    chapter_ = chapterId;
    highlights_ = highlights;
    offsets_ = offsets;
    items_.clear();
    try {
        items_ = library_->editorialFindingPerChapter(project_, chapter_, state_.filter, {}).items;
    } catch (const std::exception&) {
    }
    rebuildList();
}

// Limits the stored index to the list without changing it: index 5 among three findings gives 2.
int EditorialChapterFindings::current() const {
    if (items_.empty()) return -1;
    return std::min(state_.index, static_cast<int>(items_.size()) - 1);
}

void EditorialChapterFindings::previous() {
    const int count = static_cast<int>(items_.size());
    // Adding count first keeps the remainder from going negative: from position 0 of four, (0 + 4
    // - 1) % 4 is 3, the last finding.
    if (count > 0) moveTo((current() + count - 1) % count);
}

void EditorialChapterFindings::next() {
    const int count = static_cast<int>(items_.size());
    if (count > 0) moveTo((current() + 1) % count);
}

// Expects a position inside items_, which the remainders in previous() and next() ensure. A
// finding without a highlight or without spans still becomes current, but no selection is
// requested.
void EditorialChapterFindings::moveTo(int position) {
    state_.index = position;
    rebuildList();
    const std::string& id = items_[static_cast<std::size_t>(position)].findingId;
    const auto highlight = std::find_if(highlights_.begin(), highlights_.end(),
                                        [&](const quenbar::ReaderHighlight& h) { return h.findingId == id; });
    if (highlight == highlights_.end() || highlight->spans.empty()) return;
    const quenbar::TextSpan& span = highlight->spans.front();
    // The same span serves as start and end, so the range covers only the first marked passage.
    if (const auto range = EditorialText::rangeOf(offsets_, span, span)) emit selectRequested(*range);
}

void EditorialChapterFindings::rebuildList() {
    while (auto* item = column_->takeAt(0)) {
        // The step buttons are in the row being replaced, so the row goes later.
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    if (items_.empty()) return;
    const int position = current();
    auto* row = new QWidget(list_);
    auto* steps = new QHBoxLayout(row);
    steps->setContentsMargins(0, 0, 0, 0);
    auto* previousButton = new QPushButton(uiText("Previous finding"), row);
    connect(previousButton, &QPushButton::clicked, this, &EditorialChapterFindings::previous);
    steps->addWidget(previousButton);
    QString place = uiText("%lld / %lld");
    // Each pass replaces the first placeholder left, four characters long, so position 0 of four
    // findings becomes "1 / 4". A text with fewer placeholders just leaves a number out.
    for (const auto value : {static_cast<qsizetype>(position) + 1, static_cast<qsizetype>(items_.size())}) {
        const auto at = place.indexOf(QStringLiteral("%lld"));
        if (at >= 0) place.replace(at, 4, QLocale().toString(value));
    }
    auto* counter = new QLabel(place, row);
    counter->setObjectName(QStringLiteral("findingPosition"));
    steps->addWidget(counter);
    auto* nextButton = new QPushButton(uiText("Next finding"), row);
    connect(nextButton, &QPushButton::clicked, this, &EditorialChapterFindings::next);
    steps->addWidget(nextButton);
    if (open_) {
        auto* review = new QPushButton(uiText("Review finding"), row);
        connect(review, &QPushButton::clicked, this,
                [this, id = items_[static_cast<std::size_t>(position)].findingId] { open_(id); });
        steps->addWidget(review);
    }
    steps->addStretch(1);
    column_->addWidget(row);
    for (const auto& item : items_) {
        const QString text = qs(item.title) + QStringLiteral(" · ") + qs(item.meta);
        if (open_) {
            auto* button = new QPushButton(text, list_);
            button->setFlat(true);
            alignToLeadingEdge(button);
            connect(button, &QPushButton::clicked, this, [this, id = item.findingId] { open_(id); });
            column_->addWidget(button);
        } else {
            auto* label = new QLabel(text, list_);
            label->setWordWrap(true);
            // A label would otherwise guess the format and could read a title containing markup as
            // rich text.
            label->setTextFormat(Qt::PlainText);
            column_->addWidget(label);
        }
    }
}
