/*
 * Builds a widget tree that mirrors a ReportContent tree. The constructor picks a builder by the
 * node's kind, and the list and record builders create further ReportContents for their children,
 * so the whole tree exists once the outermost constructor returns. Screen id and chapter titles
 * are handed down unchanged; the path grows by a key at each record member and stays the same for
 * list entries. Only lists use the filter: the picker and setFilter keep each other in step, and
 * applyFilter hides entries without rebuilding them.
 */
#include "ai_reports/ReportContents.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ai_reports/ReportActions.h"
#include "ai_reports/ReportCopyButton.h"
#include "ai_reports/WorldbuildingQuestion.h"
#include "controls/DisclosureGroup.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Plain text format keeps any markup in a report from being interpreted, so it shows as written.
QLabel* paragraph(const QString& text, QWidget* parent, const QFont& font = Type::body()) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

// At the top the key stands alone; below, "chapters" and "title" give "chapters.title". This is
// the form the copy table is keyed by.
QString joined(const QString& path, const QString& key) { return path.isEmpty() ? key : path + '.' + key; }

}  // namespace

// The builders read content_, screen_, path_ and chapterTitles_, so they run in the body, after
// all four are set.
ReportContents::ReportContents(ReportContent content, QString screen, QString path, ChapterTitles chapterTitles,
                               QWidget* parent)
    : QWidget(parent),
      content_(std::move(content)),
      screen_(std::move(screen)),
      path_(std::move(path)),
      chapterTitles_(std::move(chapterTitles)) {
    switch (content_.kind()) {
    case ReportContent::Kind::text: buildText(); break;
    case ReportContent::Kind::array: buildList(); break;
    case ReportContent::Kind::object: buildObject(); break;
    }
}

void ReportContents::buildText() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::s);
    const QString& text = content_.textPayload();
    // Any text that is a chapter id reads as that chapter's title.
    const auto title = chapterTitles_.find(text);
    row->addWidget(paragraph(title != chapterTitles_.end() ? title->second : text, this), 1);
    if (const auto copy = reportCopyText(screen_, path_, content_)) {
        // The dot matters: "chapters.suggestions.title" gets "Copy title", while a top-level text
        // such as "logline" gets "Copy".
        const QString label = path_.endsWith(QStringLiteral(".title")) ? QStringLiteral("Copy title")
                                                                        : QStringLiteral("Copy");
        row->addWidget(new ReportCopyButton(*copy, label, this), 0, Qt::AlignTop);
    }
}

void ReportContents::buildList() {
    auto* layout = column(this, 8);
    std::vector<ReportContent> elements;
    for (const ReportContent& element : content_.elements()) {
        // Blank texts in this one list are dropped before the filter and the emptiness test, so a
        // list holding nothing else shows "No findings."
        if (path_ == QStringLiteral("comparisons") && element.isText() && element.textPayload().trimmed().isEmpty())
            continue;
        elements.push_back(element);
    }
    filterChoice_ = reportFilter(screen_, path_, elements);
    if (filterChoice_) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::s);
        auto* label = new QLabel(reportKeyLabel(filterChoice_->field), this);
        label->setFont(Type::body());
        picker_ = new QComboBox(this);
        picker_->setAccessibleName(label->text());
        picker_->addItem(uiText("All"));
        // The item shows the readable label but carries the raw value as its data, and the filter
        // compares that raw value with the entries.
        for (const QString& value : filterChoice_->values) picker_->addItem(reportKeyLabel(value), value);
        picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        row->addWidget(label);
        row->addWidget(picker_);
        row->addStretch(1);
        layout->addLayout(row);
        connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Index 0 is "All", which carries no value and clears the filter.
            setFilter(index > 0 ? std::optional<QString>(picker_->itemData(index).toString()) : std::nullopt);
        });
    }
    // The summaries list is the only list that yields copy text, which is why the label can name
    // summaries outright.
    if (const auto copy = reportCopyText(screen_, path_, content_))
        layout->addWidget(new ReportCopyButton(*copy, QStringLiteral("Copy all summaries"), this), 0, Qt::AlignLeft);
    if (elements.empty()) {
        auto* none = paragraph(uiText("No findings."), this);
        followTheme(none, [none] { setTextColor(none, currentPalette().muted); });
        layout->addWidget(none);
    }
    for (const ReportContent& element : elements) {
        QWidget* view = entryView(element);
        layout->addWidget(view);
        // The element is kept beside its view because applyFilter reads the filtered field from it
        // later.
        entries_.emplace_back(view, element);
    }
}

// Chooses how one list entry appears: a question row, a folded group under a label, or bare
// contents when no label is found. The entry receives the list's own path, so rules written for
// that path apply to each entry.
QWidget* ReportContents::entryView(const ReportContent& element) {
    if (screen_ == QStringLiteral("outline:worldbuilding") && path_ == QStringLiteral("prompts")) {
        // A prompt without a question text falls through to the general handling below.
        if (const auto question = element.textValue(QStringLiteral("question")))
            return new WorldbuildingQuestion(*question, new ReportContents(element, screen_, path_, chapterTitles_),
                                             this);
    }
    std::optional<QString> label = element.displayTitle();
    if (!label) {
        // A chapter's own id, else its chapterId; an unknown id does not fall back.
        std::optional<QString> id = element.textValue(QStringLiteral("id"));
        if (!id) id = element.textValue(QStringLiteral("chapterId"));
        if (id) {
            const auto title = chapterTitles_.find(*id);
            if (title != chapterTitles_.end()) label = title->second;
        }
    }
    // Created without a parent because its place is not known yet: it goes directly under this
    // widget or into the group made below.
    auto* contents = new ReportContents(element, screen_, path_, chapterTitles_);
    if (!label) {
        contents->setParent(this);
        return contents;
    }
    return new DisclosureGroup(*label, contents, this);
}

void ReportContents::buildObject() {
    auto* layout = column(this, 12);
    if (const auto copy = reportCopyText(screen_, path_, content_))
        layout->addWidget(new ReportCopyButton(*copy, QStringLiteral("Copy"), this), 0, Qt::AlignLeft);
    // Members come in the node's sorted key order, so the sections do not follow the order in the
    // JSON.
    for (const auto& [key, member] : content_.members()) {
        auto* block = new QWidget(this);
        auto* rows = column(block, 5);
        // Entries of the top-level chapter list name their chapter.
        const QString label = key == QStringLiteral("id") && path_ == QStringLiteral("chapters")
                                  ? QStringLiteral("Chapter")
                                  : reportKeyLabel(key);
        rows->addWidget(paragraph(label, block, Type::headline()));
        rows->addWidget(new ReportContents(member, screen_, joined(path_, key), chapterTitles_, block));
        layout->addWidget(block);
    }
}

// Called both from code and by the picker. Storing filter_ before moving the picker is essential:
// setCurrentIndex fires the signal, which calls back with the same value, and the check at the top
// ends that second call.
void ReportContents::setFilter(const std::optional<QString>& value) {
    if (filter_ == value) return;
    filter_ = value;
    if (picker_) {
        const int index = value ? picker_->findData(*value) : 0;
        // A value the picker does not list gives -1 and leaves the picker where it is, though
        // filter_ still holds the value.
        if (index >= 0 && picker_->currentIndex() != index) picker_->setCurrentIndex(index);
    }
    applyFilter();
}

void ReportContents::applyFilter() {
    // A held value that is no longer among the values filters nothing.
    const bool active = filterChoice_ && filter_ && filterChoice_->values.contains(*filter_);
    // With a filter active, an entry whose field is missing or not a text compares unequal and is
    // hidden. Without one, the first test succeeds, so the empty filter_ is not dereferenced.
    for (auto& [view, element] : entries_)
        view->setVisible(!active || element.textValue(filterChoice_->field) == *filter_);
}

std::vector<QWidget*> ReportContents::shownEntries() const {
    std::vector<QWidget*> shown;
    // Asks for the entry's own hidden state. isVisible would also be false when only a parent is
    // hidden, for example inside a folded group.
    for (const auto& [view, element] : entries_)
        if (!view->isHidden()) shown.push_back(view);
    return shown;
}
