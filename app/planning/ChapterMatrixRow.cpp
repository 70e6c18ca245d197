/*
 * Builds the editors of one chapter from the matrix's columns and sends each change to the library
 * through the host. build runs once, from the constructor, and picks a status picker, thread check
 * boxes or a text field by column id; later reloads go through update, which replaces the stored
 * record and shows its values again. The stored record is also what a picker or check box falls
 * back to when an edit fails. shape tells the owner whether an existing row can still be updated
 * or has to be replaced.
 */
#include "planning/ChapterMatrixRow.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

using quenbar::ChapterStatus;
using quenbar::MatrixEdit;

// The place in this array is the picker's index, so the order must match the labels added in
// build.
const ChapterStatus statuses[] = {ChapterStatus::draft, ChapterStatus::writing, ChapterStatus::revised,
                                  ChapterStatus::final};

QString rowLabel(const quenbar::MatrixRow& row) {
    return QString::fromStdString(row.number + " \u00b7 " + row.title + " \u00b7 " + row.words);
}

// The row's value for a custom column: at the column's place among the custom
// entries of the menu, when the row holds that many.
std::optional<std::string> customValue(const quenbar::ChapterMatrix& matrix, const quenbar::MatrixRow& row,
                                       const std::string& columnId) {
    // k counts custom entries only. With a menu of pov, A, notes, B, where A and B are custom, B
    // is found at k = 1 and reads row.custom[1], wherever it stands in the menu.
    size_t k = 0;
    for (const auto& item : matrix.menu) {
        if (!item.custom) continue;
        if (item.id == columnId) return k < row.custom.size() ? std::optional(row.custom[k]) : std::nullopt;
        ++k;
    }
    return std::nullopt;
}

// The edit a text column's field sends, or none for a column without a text field.
std::optional<MatrixEdit> textEdit(const quenbar::MatrixColumn& column, const std::string& text) {
    // These ids must stay the same as those in textValue: build creates a field wherever textValue
    // gives a value and then uses the edit from here without checking it.
    const std::string& id = column.id;
    if (id == "pov") return MatrixEdit{MatrixEdit::pov{text}};
    if (id == "location") return MatrixEdit{MatrixEdit::location{text}};
    if (id == "storyDate") return MatrixEdit{MatrixEdit::storyDay{text}};
    if (id == "synopsis") return MatrixEdit{MatrixEdit::synopsis{text}};
    if (id == "notes") return MatrixEdit{MatrixEdit::notes{text}};
    if (column.custom) return MatrixEdit{MatrixEdit::custom{id, text}};
    return std::nullopt;
}

// An empty result means that the column gets no text field, which is not the same as an empty
// text: that one gets a field with nothing in it.
std::optional<std::string> textValue(const quenbar::ChapterMatrix& matrix, const quenbar::MatrixRow& row,
                                     const quenbar::MatrixColumn& column) {
    const std::string& id = column.id;
    if (id == "pov") return row.pov;
    if (id == "location") return row.location;
    if (id == "storyDate") return row.storyDay;
    if (id == "synopsis") return row.synopsis;
    if (id == "notes") return row.notes;
    if (column.custom) return customValue(matrix, row, id);
    return std::nullopt;
}

}  // namespace

// The record is copied, but the host is kept by reference and must outlive the row.
ChapterMatrixRow::ChapterMatrixRow(PlanningView& host, const quenbar::ChapterMatrix& matrix,
                                   const quenbar::MatrixRow& row, QWidget* parent)
    : QWidget(parent), host_(host), row_(row) {
    setObjectName("chapterMatrixRow");
    build(matrix);
}

// Lists what decides which editors build makes, not their values. Columns status, threads with t1
// and t2, and pov give "status,threads|t1|t2,pov". A text column without a value is marked, so the
// string changes once the value appears and a field is needed.
QString ChapterMatrixRow::shape(const quenbar::ChapterMatrix& matrix, const quenbar::MatrixRow& row) {
    QStringList parts;
    for (const auto& column : matrix.columns) {
        QString part = QString::fromStdString(column.id);
        if (column.id == "threads")
            for (const auto& thread : matrix.threads) part += "|" + QString::fromStdString(thread.id);
        else if (column.id != "status" && !textValue(matrix, row, column))
            part += "|none";
        parts << part;
    }
    return parts.join(',');
}

void ChapterMatrixRow::build(const quenbar::ChapterMatrix& matrix) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setSpacing(Space::s);
    stack->setAlignment(Qt::AlignTop);
    // The handlers below run long after build returns, so they capture this copy of the id by
    // value.
    const std::string chapter = row_.chapterId;

    for (const auto& column : matrix.columns) {
        const QString label = QString::fromStdString(column.label);
        if (column.id == "status") {
            auto* line = new QHBoxLayout;
            auto* name = caption(label, content);
            status_ = new QComboBox(content);
            status_->setAccessibleName(label);
            // The four labels are the app's own; the record's label is not used here.
            for (const char* name : {QB_TEXT("Draft"), QB_TEXT("Writing"), QB_TEXT("Revised"), QB_TEXT("Final")})
                status_->addItem(uiText(name));
            // activated comes only from the user's choice, not from setCurrentIndex, so showing a
            // stored status does not send it back.
            connect(status_, &QComboBox::activated, this, [this, chapter](int index) {
                const ChapterStatus status = statuses[index];
                // Picking the status the chapter already has sends no edit.
                if (status == row_.status) return;
                const bool done = host_.run([&](PlanningView::Library& library) {
                    library.matrixEditCell(chapter, MatrixEdit{MatrixEdit::status{status}});
                });
                // The picker already shows the new choice; row_ still holds the stored one, so
                // this puts it back.
                if (!done) showValues();
            });
            line->addWidget(name);
            line->addWidget(status_);
            line->addStretch(1);
            stack->addLayout(line);
        } else if (column.id == "threads") {
            stack->addWidget(caption(label, content));
            for (const auto& thread : matrix.threads) {
                auto* toggle = new QCheckBox(QString::fromStdString(thread.title), content);
                toggle->setFont(Type::body());
                const std::string threadId = thread.id;
                // clicked, unlike toggled, is not emitted by setChecked, so showValues can set the
                // box without causing an edit.
                connect(toggle, &QCheckBox::clicked, this, [this, chapter, threadId](bool on) {
                    const bool done = host_.run(
                        [&](PlanningView::Library& library) { library.threadSetLinked(chapter, threadId, on); });
                    if (!done) showValues();
                });
                threads_[thread.id] = toggle;
                stack->addWidget(toggle);
            }
        } else if (auto value = textValue(matrix, row_, column)) {
            // The save outlives the matrix reference passed to build, so it takes its own copy of
            // the column.
            const quenbar::MatrixColumn kind = column;
            auto save = host_.textSave([chapter, kind](PlanningView::Library& library, const std::string& text) {
                library.matrixEditCell(chapter, *textEdit(kind, text));
            });
            auto* field = new PlanField(host_.model(), label, *value, PlanField::Style::labeled, std::move(save), {},
                                        content);
            fields_[column.id] = field;
            stack->addWidget(field);
        }
    }
    auto* go = new StyledButton(ButtonKind::secondary, uiText("Go to chapter"), content);
    connect(go, &StyledButton::clicked, this, [this, chapter] {
        host_.model().showScreen("write:");
        host_.model().selectChapter(chapter);
    });
    stack->addWidget(go, 0, Qt::AlignLeft);

    group_ = new DisclosureGroup(rowLabel(row_), content, this);
    outer->addWidget(group_);
    showValues();
    followTheme(this, [this] {
        // Captions match those of the plan fields below them.
        const QString muted = QStringLiteral("color: %1;").arg(currentPalette().muted.name());
        for (auto* caption : captions_) caption->setStyleSheet(muted);
    });
}

QLabel* ChapterMatrixRow::caption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setFont(Type::caption());
    alignToLeadingEdge(caption);
    // Collected so that the theme callback in build can recolour them.
    captions_.push_back(caption);
    return caption;
}

// The record must be replaced before the values are shown, since showValues reads row_. The text
// fields are left alone here, and the matrix is not needed because the editors stay as they are.
void ChapterMatrixRow::update(const quenbar::ChapterMatrix&, const quenbar::MatrixRow& row) {
    row_ = row;
    group_->heading()->setText(rowLabel(row_));
    showValues();
}

void ChapterMatrixRow::showValues() {
    // The picker is null when the status column is not among the columns shown.
    if (status_) {
        const QSignalBlocker quiet(status_);
        const auto found = std::find(std::begin(statuses), std::end(statuses), row_.status);
        // The index is the distance from the start of the array: revised is at 2, which selects
        // "Revised".
        status_->setCurrentIndex(static_cast<int>(found - std::begin(statuses)));
    }
    for (const auto& [threadId, toggle] : threads_) {
        const QSignalBlocker quiet(toggle);
        // A box is checked when its thread id is among those of the row, so both newly linked and
        // unlinked threads are brought up to date.
        toggle->setChecked(std::find(row_.threadIds.begin(), row_.threadIds.end(), threadId) != row_.threadIds.end());
    }
}

QCheckBox* ChapterMatrixRow::threadSwitch(const std::string& threadId) const {
    const auto found = threads_.find(threadId);
    return found == threads_.end() ? nullptr : found->second;
}

// Null for the status and threads columns too, as they have editors of other kinds, and for a text
// column without a value.
PlanField* ChapterMatrixRow::field(const std::string& columnId) const {
    const auto found = fields_.find(columnId);
    return found == fields_.end() ? nullptr : found->second;
}
