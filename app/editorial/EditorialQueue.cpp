/*
 * Narrows, ticks and batch-decides one manuscript's findings. Each filter control writes its value
 * into a member, or is read straight from its field, and then calls refresh, which asks the core
 * for the matching queue and hands the rows to the row list. Ticks live in selected_ and outlast
 * filter changes, while shown_ holds the ids of the last queue read. A decision goes only to ids
 * found in both, so hidden ticks are kept but not acted on until a filter shows them again.
 */
#include "editorial/EditorialQueue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/LeadingEdge.h"
#include "editorial/EditorialQueueRows.h"
#include "text/UiText.h"
#include "theme/Spacing.h"

namespace {

using quenbar::QueueStatus;
using quenbar::ReviewStatus;
using quenbar::Severity;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Built once and shared by reference. The Show box adds its items in this order and maps an index
// straight back into this list, so the two must stay in step. Labels pass through uiText when the
// box is filled, not here.
const std::vector<std::pair<const char*, QueueStatus>>& groups() {
    static const std::vector<std::pair<const char*, QueueStatus>> list{
        {QB_TEXT("All"), QueueStatus{QueueStatus::all{}}},
        {QB_TEXT("Needs decision"), QueueStatus{QueueStatus::pending{}}},
        {QB_TEXT("Approved"), QueueStatus{QueueStatus::approved{}}},
        {QB_TEXT("Decided"), QueueStatus{QueueStatus::decided{}}}};
    return list;
}

// The case names with a capital first letter, shown as they are.
const std::vector<std::pair<QString, Severity>>& severities() {
    // The Severity box puts "All" in front of these, so its index is one higher than the index
    // here.
    static const std::vector<std::pair<QString, Severity>> list{
        {QStringLiteral("Major"), Severity::major}, {QStringLiteral("Minor"), Severity::minor},
        {QStringLiteral("Note"), Severity::note}};
    return list;
}

// The first entry must match the initial value of decision_, confirmed. The Decision box starts on
// entry 0 and reports only later changes, so another first entry would show one decision and store
// a different one.
const std::vector<std::pair<QString, ReviewStatus>>& decisions() {
    static const std::vector<std::pair<QString, ReviewStatus>> list{
        {QStringLiteral("Confirmed"), ReviewStatus::confirmed},   {QStringLiteral("Query"), ReviewStatus::query},
        {QStringLiteral("Intentional"), ReviewStatus::intentional}, {QStringLiteral("Dismissed"), ReviewStatus::dismissed},
        {QStringLiteral("Fixed"), ReviewStatus::fixed},           {QStringLiteral("Recheck"), ReviewStatus::recheck},
        {QStringLiteral("Unreviewed"), ReviewStatus::unreviewed}};
    return list;
}

// The label is not tied to the box as a buddy, so the accessible name is what tells a screen
// reader which box has the focus. Both widgets belong to parent; row only places them.
QComboBox* picker(const QString& label, QHBoxLayout* row, QWidget* parent) {
    row->addWidget(new QLabel(label, parent));
    auto* box = new QComboBox(parent);
    box->setAccessibleName(label);
    row->addWidget(box);
    return box;
}

}  // namespace

EditorialQueue::EditorialQueue(LibraryModel& model, quenbar::ReviewHeader header, QueueStatus group,
                               Callbacks callbacks, QWidget* parent)
    : QWidget(parent), model_(model), header_(std::move(header)), group_(std::move(group)),
      callbacks_(std::move(callbacks)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("queueSearch"));
    search_->setPlaceholderText(uiText("Find a finding"));
    search_->setAccessibleName(uiText("Find a finding"));
    search_->setMaximumWidth(420);
    // Runs on each keystroke, and each refresh reads the core twice: once for the categories and
    // once for the rows.
    connect(search_, &QLineEdit::textChanged, this, &EditorialQueue::refresh);
    column->addWidget(search_);

    auto* pickers = new QHBoxLayout;
    auto* show = picker(uiText("Show"), pickers, this);
    show->setObjectName(QStringLiteral("queueShow"));
    for (const auto& [label, status] : groups()) {
        show->addItem(uiText(label));
        // The starting group is selected before the signal is connected below, so opening the view
        // neither reports a group change nor refreshes a half-built widget.
        if (status == group_) show->setCurrentIndex(show->count() - 1);
    }
    connect(show, &QComboBox::currentIndexChanged, this, [this](int index) {
        group_ = groups()[static_cast<size_t>(index)].second;
        // The owner hears of the new group before the list is read again.
        if (callbacks_.groupChanged) callbacks_.groupChanged(group_);
        refresh();
    });
    auto* severity = picker(uiText("Severity"), pickers, this);
    severity->setObjectName(QStringLiteral("queueSeverity"));
    severity->addItem(uiText("All"));
    for (const auto& entry : severities()) severity->addItem(entry.first);
    connect(severity, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 0 is "All" and clears the level. Index 2 reads severities()[1], which is Minor.
        level_ = index <= 0 ? std::nullopt : std::optional(severities()[static_cast<size_t>(index - 1)].second);
        refresh();
    });
    auto* sort = picker(uiText("Sort"), pickers, this);
    sort->setObjectName(QStringLiteral("queueSort"));
    sort->addItems({uiText("Severity first"), uiText("Recently changed")});
    connect(sort, &QComboBox::currentIndexChanged, this, [this](int index) {
        sort_ = index == 1 ? quenbar::QueueSort::recentlyChanged : quenbar::QueueSort::severityFirst;
        refresh();
    });
    pickers->addStretch(1);
    column->addLayout(pickers);

    // The category picker has a widget of its own so that fillCategories can hide label and box
    // together.
    categoryRow_ = new QWidget(this);
    auto* categoryLine = new QHBoxLayout(categoryRow_);
    categoryLine->setContentsMargins(0, 0, 0, 0);
    categoryBox_ = picker(uiText("Category"), categoryLine, categoryRow_);
    categoryBox_->setObjectName(QStringLiteral("queueCategory"));
    // The activated signal comes only from a user's choice. refresh refills this box each time, so
    // acting on programmatic index changes here would call refresh from inside itself.
    connect(categoryBox_, &QComboBox::activated, this, [this](int index) {
        // The "All" item carries a null string, which becomes an empty category_ and so no
        // category filter.
        category_ = categoryBox_->itemData(index).toString().toStdString();
        refresh();
    });
    categoryLine->addStretch(1);
    column->addWidget(categoryRow_);

    assignee_ = new QLineEdit(this);
    assignee_->setObjectName(QStringLiteral("queueAssignee"));
    assignee_->setPlaceholderText(uiText("Assignee"));
    assignee_->setAccessibleName(uiText("Assignee"));
    assignee_->setMaximumWidth(420);
    connect(assignee_, &QLineEdit::textChanged, this, &EditorialQueue::refresh);
    column->addWidget(assignee_);

    // Count, batch controls and rows share this parent, so a failed read hides them in one step
    // while the filters stay usable.
    result_ = new QWidget(this);
    auto* result = new QVBoxLayout(result_);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(Space::s);
    count_ = new QLabel(result_);
    count_->setObjectName(QStringLiteral("queueCount"));
    result->addWidget(count_);
    auto* batch = new QHBoxLayout;
    auto* decision = picker(uiText("Decision"), batch, result_);
    decision->setObjectName(QStringLiteral("queueDecision"));
    for (const auto& entry : decisions()) decision->addItem(entry.first);
    connect(decision, &QComboBox::currentIndexChanged, this,
            [this](int index) { decision_ = decisions()[static_cast<size_t>(index)].second; });
    apply_ = new QPushButton(uiText("Apply decision"), result_);
    apply_->setObjectName(QStringLiteral("queueApply"));
    connect(apply_, &QPushButton::clicked, this, &EditorialQueue::applyDecision);
    batch->addWidget(apply_);
    batch->addStretch(1);
    result->addLayout(batch);
    EditorialQueueRows::Callbacks rowCallbacks;
    // Rows are destroyed and rebuilt as the list scrolls, so they keep no ticks of their own. A
    // rebuilt row asks here and shows the right state again.
    rowCallbacks.isTicked = [this](const std::string& id) { return selected_.count(id) > 0; };
    rowCallbacks.toggled = [this](const std::string& id, bool on) { setTicked(id, on); };
    rowCallbacks.open = [this](const std::string& id) {
        if (callbacks_.open) callbacks_.open(id);
    };
    rows_ = new EditorialQueueRows(std::move(rowCallbacks), result_);
    result->addWidget(rows_);
    column->addWidget(result_);

    // Comes last because it uses the search, category, assignee, count, button and row widgets
    // built above.
    refresh();
}

quenbar::QueueFilter EditorialQueue::filter() const {
    return quenbar::QueueFilter{search_->text().toStdString(),
                                group_,
                                category_.empty() ? std::nullopt : std::optional(category_),
                                level_,
                                assignee_->text().toStdString(),
                                sort_};
}

// Walks shown_ rather than selected_, so the result follows the queue's order and leaves out
// hidden ticks. With a, b and c ticked and c, a shown, it returns c, a.
std::vector<std::string> EditorialQueue::chosen() const {
    std::vector<std::string> out;
    for (const auto& id : shown_)
        if (selected_.count(id)) out.push_back(id);
    return out;
}

// Serves both a click on a row and a call from outside. An id the filter hides is still
// remembered, but it does not enable the button, since chosen() skips it.
void EditorialQueue::setTicked(const std::string& findingId, bool on) {
    if (on)
        selected_.insert(findingId);
    else
        selected_.erase(findingId);
    rows_->showTicked(findingId, on);
    apply_->setEnabled(!chosen().empty());
}

void EditorialQueue::fillCategories() {
    // The category choices come from a query with no narrowing at all. Using the current filter
    // would drop the other categories from the box once one was picked.
    const quenbar::QueueFilter everything{"", QueueStatus{QueueStatus::all{}}, std::nullopt, std::nullopt, "",
                                          quenbar::QueueSort::severityFirst};
    quenbar::FindingQueue unfiltered;
    try {
        unfiltered = model_.library()->editorialFindingViewQueue(header_.projectId, everything);
    } catch (const std::exception&) {
        // Only the picker goes away; refresh still tries to read the rows, with category_
        // unchanged.
        categoryRow_->hide();
        return;
    }
    categoryRow_->show();
    const QSignalBlocker quiet(categoryBox_);
    categoryBox_->clear();
    categoryBox_->addItem(uiText("All"), QString());
    for (const auto& option : unfiltered.categories) {
        categoryBox_->addItem(qs(option.label), qs(option.category));
        // Clearing the box lost its selection, so the chosen category is selected again when its
        // item is added.
        if (option.category == category_) categoryBox_->setCurrentIndex(categoryBox_->count() - 1);
    }
}

void EditorialQueue::refresh() {
    fillCategories();
    // Emptied before the read, so after a failure chosen() is empty and applyDecision does
    // nothing, whatever is still ticked.
    shown_.clear();
    quenbar::FindingQueue queue;
    try {
        queue = model_.library()->editorialFindingViewQueue(header_.projectId, filter());
    } catch (const std::exception&) {
        rows_->setRows({});
        result_->hide();
        return;
    }
    result_->show();
    count_->setText(qs(queue.countLabel));
    alignToLeadingEdge(count_);
    // The ids are copied out before the next line moves the rows away.
    for (const auto& row : queue.rows) shown_.push_back(row.findingId);
    rows_->setRows(std::move(queue.rows));
    // Ticks carry over between filters, so a new list can already contain ticked findings or have
    // lost the last one.
    apply_->setEnabled(!chosen().empty());
}

void EditorialQueue::applyDecision() {
    const std::vector<std::string> ids = chosen();
    if (ids.empty()) return;
    auto library = model_.library();
    const bool stored = model_.runAlerting([&] {
        // All ids go in one call, together with the revision from the header this view was built
        // with.
        library->editorialFindingMarkMany(header_.projectId, ids, decision_, header_.revision);
    });
    // When the decision was not stored the ticks stay, so the user can try again without choosing
    // anew.
    if (!stored) return;
    // Clears the hidden ticks too, not only those just decided.
    selected_.clear();
    if (callbacks_.applied) callbacks_.applied();
}
