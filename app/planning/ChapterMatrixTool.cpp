/*
 * Shows the chapter matrix of the host's book as a thread picker, a column menu and a list of
 * chapter rows. Everything passes through reload: it reads the matrix with the current filter, and
 * updatePicker, buildMenu and updateRows then draw from that result, so they may run only while
 * matrix_ holds a value. Edits go to the library through the host, and the host's reload signal
 * brings the page up to date. The picker and menu are filled afresh each time, while rows are kept
 * where possible.
 */
#include "planning/ChapterMatrixTool.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "planning/ChapterMatrixRow.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

using Library = PlanningView::Library;

constexpr int toolMinimumWidth = 600;

// The library takes "all threads" as no filter at all, not as an empty id.
std::optional<std::string> filterOf(const std::string& thread) {
    return thread.empty() ? std::nullopt : std::optional(thread);
}

// takeAt hands the item over, so it is deleted here, but deleting an item does not delete its
// widget. Widgets go by deleteLater because the rebuild may have been started by a click on one of
// them. Nested layouts are emptied first, then deleted as items themselves.
void clearLayout(QLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        if (auto* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

}  // namespace

ChapterMatrixTool::ChapterMatrixTool(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("chapterMatrix");
    // Wide enough for a synopsis to read as a line, not a column of words.
    setMinimumWidth(toolMinimumWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    title_ = new QLabel(uiText("Chapter Matrix"), this);
    title_->setFont(Type::pageTitle());
    summary_ = new QLabel(this);
    alignToLeadingEdge(summary_);
    summary_->setWordWrap(true);
    summary_->setFont(Type::body());
    column->addWidget(title_);
    column->addWidget(summary_);

    auto* pickerLine = new QHBoxLayout;
    pickerLine->setSpacing(Space::s);
    pickerCaption_ = new QLabel(uiText("Plot thread"), this);
    pickerCaption_->setFont(Type::body());
    picker_ = new QComboBox(this);
    picker_->setAccessibleName(uiText("Plot thread"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated comes only from the user's choice, so refilling the picker during a reload does
    // not start another one.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        // The entry for all threads carries an empty string, which becomes the empty filter.
        thread_ = picker_->itemData(index).toString().toStdString();
        reload();
    });
    pickerLine->addWidget(pickerCaption_);
    pickerLine->addWidget(picker_);
    pickerLine->addStretch(1);
    column->addLayout(pickerLine);

    auto* columns = new QWidget;
    auto* columnsStack = new QVBoxLayout(columns);
    columnsStack->setSpacing(Space::s);
    auto* menu = new QWidget(columns);
    menuGrid_ = new QGridLayout(menu);
    menuGrid_->setContentsMargins(0, 0, 0, 0);
    menuGrid_->setHorizontalSpacing(Space::m);
    menuGrid_->setVerticalSpacing(Space::hairline);
    columnsStack->addWidget(menu);

    auto* addLine = new QHBoxLayout;
    addLine->setSpacing(Space::s);
    columnName_ = new QLineEdit(columns);
    columnName_->setPlaceholderText(uiText("Custom column"));
    columnName_->setAccessibleName(uiText("Custom column"));
    columnName_->setFont(Type::body());
    addColumn_ = new StyledButton(ButtonKind::secondary, uiText("Add column"), columns);
    // Only the button adds; Return in the field does nothing.
    connect(addColumn_, &StyledButton::clicked, this, &ChapterMatrixTool::addColumn);
    addLine->addWidget(columnName_, 1);
    addLine->addWidget(addColumn_);
    columnsStack->addLayout(addLine);
    export_ = new StyledButton(ButtonKind::secondary, uiText("Export CSV"), columns);
    connect(export_, &StyledButton::clicked, this, &ChapterMatrixTool::chooseExportFile);
    columnsStack->addWidget(export_, 0, Qt::AlignLeft);
    columnsGroup_ = new DisclosureGroup(uiText("Columns"), columns, this);
    column->addWidget(columnsGroup_);

    auto* rows = new QWidget(this);
    rowColumn_ = new QVBoxLayout(rows);
    rowColumn_->setContentsMargins(0, 0, 0, 0);
    rowColumn_->setSpacing(Space::s);
    column->addWidget(rows);

    empty_ = new QLabel(this);
    empty_->setWordWrap(true);
    empty_->setFont(Type::body());
    column->addWidget(empty_);

    followTheme(this, [this] { restyle(); });
    connect(&host_, &PlanningView::reload, this, &ChapterMatrixTool::reload);
    reload();
}

void ChapterMatrixTool::reload() {
    // Cleared first, so that a read which delivers nothing leaves no matrix, rather than the
    // previous one under a new filter.
    matrix_.reset();
    host_.read([&](Library& library) { matrix_ = library.matrixChapters(host_.book().id, filterOf(thread_)); });
    // Without a matrix the whole page is hidden, the title and the column menu included.
    for (QWidget* part : std::initializer_list<QWidget*>{title_, summary_, pickerCaption_, picker_, columnsGroup_,
                                                         rowColumn_->parentWidget()})
        part->setVisible(matrix_.has_value());
    if (!matrix_) {
        empty_->hide();
        return;
    }
    summary_->setText(QString::fromStdString(matrix_->summary));
    updatePicker();
    buildMenu();
    updateRows();
    // The message comes with the record; when there is none, the label is hidden.
    empty_->setText(QString::fromStdString(matrix_->empty.value_or("")));
    empty_->setVisible(matrix_->empty.has_value());
}

void ChapterMatrixTool::updatePicker() {
    // Clearing and refilling change the current index several times; the blocker keeps the picker
    // from reporting that.
    const QSignalBlocker quiet(picker_);
    picker_->clear();
    picker_->addItem(uiText("All threads"), QString());
    for (const auto& thread : matrix_->threads)
        picker_->addItem(QString::fromStdString(thread.title), QString::fromStdString(thread.id));
    // The chosen thread is found by its id, because its place may have changed with the new list.
    picker_->setCurrentIndex(picker_->findData(QString::fromStdString(thread_)));
}

void ChapterMatrixTool::buildMenu() {
    // The menu holds no typing, so it is simply drawn again.
    clearLayout(menuGrid_);
    // The old check boxes and buttons are on their way to deletion, so no pointer to them may stay
    // in the map.
    menuLines_.clear();
    auto* menu = menuGrid_->parentWidget();
    const auto& items = matrix_->menu;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const std::string id = item.id;
        const int line = static_cast<int>(i);
        auto* toggle = new QCheckBox(QString::fromStdString(item.label), menu);
        toggle->setObjectName("columnShown");
        toggle->setFont(Type::body());
        toggle->setChecked(item.shown);
        // An entry marked as always shown keeps its check box, but it cannot be switched.
        toggle->setEnabled(!item.always);
        // The core flips the stored state; the switch's new value is not sent.
        connect(toggle, &QCheckBox::clicked, this, [this, id, toggle, shown = item.shown] {
            // The click has already changed the box. If the edit fails, it goes back to the state
            // it was built with; setChecked emits no clicked, so this sends nothing.
            if (!host_.run([&](Library& library) { library.matrixToggleColumn(host_.book().id, id); }))
                toggle->setChecked(shown);
        });
        menuGrid_->addWidget(toggle, line, 0);
        MenuLine& parts = menuLines_[id];
        parts.shown = toggle;
        if (i > 0) {
            // The column is sent together with its left neighbour: in a menu of A, B, C the button
            // of C sends C and B. The first entry has no neighbour and so no button.
            const std::string left = items[i - 1].id;
            parts.moveLeft = new StyledButton(ButtonKind::quiet, uiText("Move left"), menu);
            connect(parts.moveLeft, &StyledButton::clicked, this, [this, id, left] {
                host_.run([&](Library& library) { library.matrixMoveColumn(host_.book().id, id, left); });
            });
            menuGrid_->addWidget(parts.moveLeft, line, 1);
        }
        // Only an entry with a delete text gets this button. The text serves as its label and,
        // with a question mark added, as the question asked before deleting.
        if (item.deleteTooltip) {
            const QString tooltip = QString::fromStdString(*item.deleteTooltip);
            parts.remove = new StyledButton(ButtonKind::quiet, tooltip, menu);
            connect(parts.remove, &StyledButton::clicked, this,
                    [this, id, tooltip] { confirmDeletion(tooltip + QStringLiteral("?"), id); });
            menuGrid_->addWidget(parts.remove, line, 2);
        }
    }
    // The empty fourth column takes the spare width, which keeps the controls together at the
    // left.
    menuGrid_->setColumnStretch(3, 1);
}

void ChapterMatrixTool::updateRows() {
    // Rows are kept by chapter while their editors stay the same, so a field being
    // typed in survives the reload that its own save causes.
    std::map<std::string, ChapterMatrixRow*> kept;
    // Starts with every present row; those reused are taken out, and whatever is left at the end
    // is removed.
    for (auto* row : rows_) kept[row->chapterId()] = row;
    std::vector<ChapterMatrixRow*> next;
    for (const auto& record : matrix_->rows) {
        const QString shape = ChapterMatrixRow::shape(*matrix_, record);
        const auto found = kept.find(record.chapterId);
        // A row is reused only if its editors would come out the same; any difference in shape
        // needs a new one.
        if (found != kept.end() && rowShapes_[record.chapterId] == shape) {
            found->second->update(*matrix_, record);
            next.push_back(found->second);
            kept.erase(found);
            continue;
        }
        auto* row = new ChapterMatrixRow(host_, *matrix_, record, rowColumn_->parentWidget());
        // The old row stays in kept and is removed below, but its open or folded state passes to
        // the new one.
        if (found != kept.end()) row->group()->setExpanded(found->second->group()->expanded());
        rowShapes_[record.chapterId] = shape;
        next.push_back(row);
    }
    for (auto& [chapterId, row] : kept) {
        // A replaced row has the same chapter id as its successor, whose shape was stored just
        // above and must stay. Only a chapter that has left the list loses its entry.
        if (std::none_of(next.begin(), next.end(), [&](auto* r) { return r->chapterId() == chapterId; }))
            rowShapes_.erase(chapterId);
        row->hide();
        row->deleteLater();
    }
    while (auto* item = rowColumn_->takeAt(0)) delete item;
    // Emptying the layout deleted its items but not the rows, so all are added again in the order
    // of the records. A new row needs show, as a child added to a visible parent stays hidden
    // until then.
    for (auto* row : next) {
        rowColumn_->addWidget(row);
        row->show();
    }
    rows_ = std::move(next);
}

void ChapterMatrixTool::addColumn() {
    const std::string name = columnName_->text().toStdString();
    host_.run([&](Library& library) { library.matrixAddColumn(host_.book().id, name); });
    columnName_->clear();
}

void ChapterMatrixTool::chooseExportFile() {
    const QString path = QFileDialog::getSaveFileName(this, uiText("Export CSV"), uiText("Chapter Matrix") + ".csv",
                                                      QStringLiteral("CSV (*.csv)"));
    // The path is empty when the dialog is cancelled, and nothing is written.
    if (path.isEmpty()) return;
    exportCsvTo(path);
}

// Passes the same filter as reload, so the file covers the thread chosen on the page. The result
// is that of the host's run.
bool ChapterMatrixTool::exportCsvTo(const QString& path) {
    const std::string file = path.toStdString();
    return host_.run([&](Library& library) { library.matrixExportCsv(host_.book().id, filterOf(thread_), file); });
}

void ChapterMatrixTool::confirmDeletion(const QString& question, const std::string& columnId) {
    if (!PlanningView::askToDelete(question)) return;
    host_.run([&](Library& library) { library.matrixDeleteColumn(host_.book().id, columnId); });
}

// The pointer leads into menuLines_, which each reload with a matrix clears, so it must not be
// kept across one.
const ChapterMatrixTool::MenuLine* ChapterMatrixTool::menuLine(const std::string& columnId) const {
    const auto found = menuLines_.find(columnId);
    return found == menuLines_.end() ? nullptr : &found->second;
}

// Searches the rows now shown; null when the chapter is not among them, for instance because of
// the filter. A reload may replace the row.
ChapterMatrixRow* ChapterMatrixTool::row(const std::string& chapterId) const {
    for (auto* row : rows_)
        if (row->chapterId() == chapterId) return row;
    return nullptr;
}

// Colours only the labels created by this class; the rows follow the theme on their own.
void ChapterMatrixTool::restyle() {
    const Palette& palette = currentPalette();
    const QString ink = QStringLiteral("color: %1;").arg(palette.ink.name());
    title_->setStyleSheet(ink);
    pickerCaption_->setStyleSheet(ink);
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.muted.name()));
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.muted.name()));
}
