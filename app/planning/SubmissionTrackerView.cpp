/*
 * Draws the submission page from one read of the summary for the chosen filter, and builds the
 * rows anew on each reload(). A filter choice, a status change, a confirmed deletion and a closed
 * form go through reread(), which raises the revision and then reloads; the host's reload signal
 * and a theme change call reload() directly and leave the revision alone. The filter and the last
 * statuses read are kept in members, because the filter box is refilled each time and the form
 * needs the statuses. Only one form can be open at a time.
 */
#include "planning/SubmissionTrackerView.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "planning/PageColumn.h"
#include "planning/PlanningView.h"
#include "planning/SubmissionFormView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int pageWidth = 760;
const QString separator = QStringLiteral(" \u00b7 ");

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setFont(font);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    alignToLeadingEdge(shown);
    return shown;
}

QComboBox* statusPicker(QWidget* parent) {
    auto* picker = new QComboBox(parent);
    picker->setAccessibleName(uiText("Status"));
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

}  // namespace

SubmissionTrackerView::SubmissionTrackerView(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("submissionTracker");
    const PageColumn layout = makePageColumn(this, QString(), Space::m);
    page_ = layout.page;
    QVBoxLayout* column = layout.column;
    title_ = layout.heading;
    // The button's text comes with the tracker, so it stays blank until reload() has read one.
    add_ = new StyledButton(ButtonKind::primary, QString(), page_);
    layout.headingRow->addWidget(add_, 0, Qt::AlignVCenter);

    counters_ = label(QString(), Type::body(), page_);

    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(Space::s);
    auto* filterLabel = new QLabel(uiText("Status"), page_);
    filterLabel->setFont(Type::body());
    filter_ = statusPicker(page_);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_);
    filterRow->addStretch(1);

    empty_ = label(QString(), Type::body(), page_);
    auto* list = new QWidget(page_);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, Space::xs, 0, 0);
    rows_->setSpacing(Space::m);
    rows_->setAlignment(Qt::AlignTop);

    column->addWidget(counters_);
    column->addLayout(filterRow);
    column->addWidget(empty_);
    column->addWidget(list);

    connect(add_, &StyledButton::clicked, this, [this] { openForm(std::nullopt); });
    // activated fires only for a choice made by the user. reload() clears and refills this box, so
    // a signal that also reports changes made by code would lead from there back into reread().
    connect(filter_, &QComboBox::activated, this, [this](int index) {
        // The entry without a status holds an invalid QVariant and means no filter. Validity is
        // tested before the number, since toInt() would give 0 for it, which could not be told
        // from a status with the value 0.
        filterStatus_ = filter_->itemData(index).isValid()
                            ? std::optional(quenbar::SubmissionStatus(filter_->itemData(index).toInt()))
                            : std::nullopt;
        reread();
    });
    // The callback reloads, which touches the heading, the filter and the rows, so it is
    // registered once they all exist.
    followTheme(this, [this, filterLabel] {
        const Palette& colors = currentPalette();
        setTextColor(counters_, colors.ink2);
        setTextColor(filterLabel, colors.ink2);
        setTextColor(empty_, colors.muted);
        // The blocks take their colours when they are built.
        reload();
    });
    connect(&host_, &PlanningView::reload, this, &SubmissionTrackerView::reload);
}

// The preferred width stays at 760 whatever the texts are; only the height follows the content.
QSize SubmissionTrackerView::sizeHint() const { return {pageWidth, QWidget::sizeHint().height()}; }

// Reads the blocks from the layout, not from the list widget's children, so blocks that reload()
// has taken out but that still wait for deletion are not counted.
std::vector<QWidget*> SubmissionTrackerView::rows() const {
    std::vector<QWidget*> shown;
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* block = rows_->itemAt(i)->widget()) shown.push_back(block);
    return shown;
}

// Matches the object name that makeRow() sets to the submission's id; null when the filter leaves
// that submission out.
QWidget* SubmissionTrackerView::row(const std::string& id) const {
    for (QWidget* block : rows())
        if (block->objectName() == qs(id)) return block;
    return nullptr;
}

// The revision goes up before the read, so it counts the attempt even when no tracker comes back.
void SubmissionTrackerView::reread() {
    ++revision_;
    reload();
}

void SubmissionTrackerView::reload() {
    std::optional<quenbar::SubmissionTracker> tracker;
    host_.read([&](PlanningView::Library& library) { tracker = library.submissionSummary(filterStatus_); });
    page_->setVisible(tracker.has_value());
    // takeAt() hands over the layout item, while the block remains a child of the list and would
    // stay visible, so it is hidden at once. Its deletion is put off because this can run inside a
    // signal from a picker in that same block, as it does after changeStatus().
    while (rows_->count()) {
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* gone = item->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        delete item;
    }
    // The old rows are already gone by now, so a failed read leaves a hidden page and no outdated
    // blocks.
    if (!tracker) return;

    title_->setText(qs(tracker->title));
    add_->setText(qs(tracker->addLabel));
    QStringList stats;
    // Right to left each counter is isolated, so its figure stays beside its own label.
    const bool isolated = isRightToLeft();
    for (const auto& stat : tracker->stats) {
        const QString text = qs(stat.label) + " " + qs(stat.value);
        // U+2068 opens an isolate that takes its direction from its own text, and U+2069 closes
        // it.
        stats << (isolated ? QStringLiteral("\u2068") + text + QStringLiteral("\u2069") : text);
    }
    counters_->setText(stats.join(separator));

    filter_->clear();
    for (const auto& choice : tracker->filters) {
        filter_->addItem(qs(choice.label), choice.status ? QVariant(int(*choice.status)) : QVariant());
        // Comparing the optionals also matches two empty ones, so the entry without a status is
        // selected while no filter is set.
        if (choice.status == filterStatus_) filter_->setCurrentIndex(filter_->count() - 1);
    }
    empty_->setVisible(tracker->empty.has_value());
    empty_->setText(qs(tracker->empty.value_or("")));
    // Kept for openForm(), which gives the form the same choices as the rows.
    statuses_ = tracker->statuses;
    for (const auto& entry : tracker->rows) rows_->addWidget(makeRow(entry, tracker->statuses));
}

QWidget* SubmissionTrackerView::makeRow(const quenbar::SubmissionRow& row,
                                        const std::vector<quenbar::StatusChoice>& statuses) {
    const Palette& colors = currentPalette();
    auto* block = new QWidget(rows_->parentWidget());
    block->setObjectName(qs(row.id));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* agent = label(qs(row.agent), Type::headline(), block);
    agent->setObjectName("agent");
    setTextColor(agent, colors.ink);
    // The agency is left out when there is none, and the query date stands in when the row has no
    // "when" text. Agency "Ash", type "Email" and when "May" give "Ash · Email · May"; without the
    // agency the line is "Email · May".
    QStringList details;
    if (row.agency) details << qs(*row.agency);
    details << qs(row.queryType) << qs(row.when.value_or(row.queryDate));
    auto* detail = label(details.join(separator), Type::body(), block);
    detail->setObjectName("details");
    setTextColor(detail, colors.ink2);
    stack->addWidget(agent);
    stack->addWidget(detail);
    if (row.notes) {
        auto* notes = label(qs(*row.notes), Type::body(), block);
        notes->setObjectName("notes");
        setTextColor(notes, colors.muted);
        stack->addWidget(notes);
    }

    auto* picker = statusPicker(block);
    picker->setObjectName("status");
    for (const auto& choice : statuses) {
        // Each entry carries its status as a number, so the handler below doesn't depend on the
        // order of the entries.
        picker->addItem(qs(choice.label), int(choice.status));
        if (choice.status == row.status) picker->setCurrentIndex(picker->count() - 1);
    }
    // The row belongs to the tracker that is local to reload(), and the handlers outlive it. They
    // therefore hold copies: the id here, the whole row for the edit button.
    const std::string id = row.id;
    connect(picker, &QComboBox::activated, this, [this, picker, id](int index) {
        changeStatus(id, quenbar::SubmissionStatus(picker->itemData(index).toInt()));
    });
    stack->addWidget(picker, 0, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(Space::s);
    auto* edit = new StyledButton(ButtonKind::secondary, uiText("Edit submission"), block);
    edit->setObjectName("edit");
    auto* remove = new StyledButton(ButtonKind::quiet, uiText("Delete submission"), block);
    remove->setObjectName("delete");
    buttons->addWidget(edit, 0, Qt::AlignVCenter);
    buttons->addWidget(remove, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    connect(edit, &StyledButton::clicked, this, [this, row] { openForm(row); });
    connect(remove, &StyledButton::clicked, this, [this, id] { confirmDeletion(id); });

    auto* divider = new QFrame(block);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors.border.name()));
    stack->addWidget(divider);
    return block;
}

// The id can refer to the copy held by the picker's own connection. It stays valid through
// reread(), which only schedules the old block for deletion.
void SubmissionTrackerView::changeStatus(const std::string& id, quenbar::SubmissionStatus status) {
    LibraryModel& model = host_.model();
    if (const auto library = model.library())
        model.runAlerting([&] { library->submissionSetStatus(id, status); });
    // Re-read either way, so a refused change shows the stored status again.
    reread();
}

// A declined question returns before the re-read, so nothing is redrawn. The library is fetched
// after the answer, not held while the question is open.
void SubmissionTrackerView::confirmDeletion(const std::string& id) {
    if (!PlanningView::askToDelete(uiText("Delete this submission?"))) return;
    LibraryModel& model = host_.model();
    if (const auto library = model.library()) model.runAlerting([&] { library->submissionDelete(id); });
    reread();
}

void SubmissionTrackerView::openForm(const std::optional<quenbar::SubmissionRow>& editing) {
    const auto library = host_.model().library();
    // A form that is already open stays as it is, and a second request is dropped.
    if (!library || form_) return;
    editing_ = editing;
    // An edit starts from the draft stored with the row, a new submission from the library's
    // defaults.
    quenbar::SubmissionDraft draft = editing ? editing->draft : library->submissionDraftDefaults();
    form_ = new SubmissionFormView(host_.model(), editing_, statuses_, quenbar::bindings::submissionForm(),
                                   std::move(draft), this);
    form_->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes after saving and after cancelling alike. The form deletes itself on closing,
    // so the pointer has to be cleared here; otherwise it would dangle and the test above would
    // refuse each later form.
    connect(form_, &QDialog::finished, this, [this] {
        form_ = nullptr;
        reread();
    });
    // open() returns at once while the sheet is still showing, so the outcome is handled in the
    // connection above and not after this call.
    form_->open();
}
