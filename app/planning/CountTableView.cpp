/*
 * Lays out one count table as labels in a grid and passes it on to the clipboard or a CSV file.
 * setTable() keeps a copy and rebuilds the grid; copying and exporting work from that copy and do
 * nothing until there is one. File writing goes through run_, supplied by the owner, so the view
 * needs no library of its own. restyle() runs on theme changes and after each rebuild, because a
 * rebuild makes new labels.
 */
#include "planning/CountTableView.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/PlainTextLabel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int columnGap = 22;
// Used both as the grid's spacing and in the height sum in setTable(), so the two stay in step.
constexpr int rowGap = 6;

}  // namespace

CountTableView::CountTableView(Run run, QWidget* parent) : QWidget(parent), run_(std::move(run)) {
    setObjectName("countTable");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    title_ = plainTextLabel(this, Type::pageTitle());
    subtitle_ = plainTextLabel(this, Type::body());
    summary_ = plainTextLabel(this, Type::body());
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addWidget(summary_);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(Space::s);
    copy_ = new StyledButton(ButtonKind::secondary, uiText("Copy table"), this);
    export_ = new StyledButton(ButtonKind::secondary, uiText("Export CSV"), this);
    connect(copy_, &StyledButton::clicked, this, &CountTableView::copyTable);
    connect(export_, &StyledButton::clicked, this, &CountTableView::exportCsv);
    actions->addWidget(copy_, 0, Qt::AlignVCenter);
    actions->addWidget(export_, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    column->addLayout(actions);

    empty_ = plainTextLabel(this, Type::body());
    empty_->hide();
    column->addWidget(empty_);

    scroll_ = new QScrollArea(this);
    auto* scroll = scroll_;
    scroll->setObjectName("countTableScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // Letting the grid widget grow to the viewport's width gives the empty last column its free
    // space.
    scroll->setWidgetResizable(true);
    // setTable() reserves the height of this bar whatever the table's width, which fits a bar that
    // is permanently shown. The vertical one is off because the area is made as tall as its rows.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_ = new QWidget(scroll);
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(columnGap);
    gridLayout_->setVerticalSpacing(rowGap);
    gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(grid_);
    column->addWidget(scroll);

    // The callback reads the text labels and grid_, so it is registered once they exist.
    followTheme(this, [this] { restyle(); });
}

void CountTableView::setTable(const quenbar::CountTable& table) {
    table_ = table;
    title_->setText(QString::fromStdString(table.title));
    subtitle_->setText(QString::fromStdString(table.subtitle));
    summary_->setText(QString::fromStdString(table.summary));
    empty_->setVisible(table.empty.has_value());
    empty_->setText(table.empty ? QString::fromStdString(*table.empty) : QString());

    // takeAt() hands over the layout item but not its widget, so both are deleted. Deleting the
    // labels at once also keeps them out of the search in restyle().
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto addCell = [this](const std::string& text, int row, int col, bool header) {
        auto* label = new QLabel(QString::fromStdString(text), grid_);
        label->setTextFormat(Qt::PlainText);
        label->setFont(header ? Font::system(13, QFont::Bold) : Type::body());
        if (!header) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        gridLayout_->addWidget(label, row, col, Qt::AlignLeft | Qt::AlignTop);
    };
    for (size_t c = 0; c < table.columns.size(); ++c) addCell(table.columns[c].label, 0, static_cast<int>(c), true);
    // Grid row 0 holds the header, so table row 0 goes to grid row 1.
    for (size_t r = 0; r < table.rows.size(); ++r)
        for (size_t c = 0; c < table.rows[r].size(); ++c)
            addCell(table.rows[r][c], static_cast<int>(r) + 1, static_cast<int>(c), false);
    // The free width goes to a last empty column, so cells keep to the leading edge.
    gridLayout_->setColumnStretch(static_cast<int>(table.columns.size()), 1);
    // The area scrolls sideways only: it is as tall as every row and its scroll bar.
    int height = 0;
    // Sums the tallest label of each row, with a gap before every row but the first: heights 20,
    // 16 and 16 give 20 + 22 + 22 = 64.
    for (int row = 0; row < gridLayout_->rowCount(); ++row) {
        int tallest = 0;
        // Places without a label, such as the end of a short row, give null from cell() and are
        // passed over.
        for (int col = 0; col < gridLayout_->columnCount(); ++col)
            if (QLabel* label = cell(row, col)) tallest = std::max(tallest, label->sizeHint().height());
        height += tallest + (row > 0 ? rowGap : 0);
    }
    scroll_->setFixedHeight(height + scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The new labels have not had their theme colour set yet.
    restyle();
}

QLabel* CountTableView::cell(int row, int column) const {
    QLayoutItem* item = gridLayout_->itemAtPosition(row, column);
    // Null when nothing sits at that place or the item there is not a label.
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

void CountTableView::copyTable() {
    if (!table_) return;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(table_->text));
}

void CountTableView::exportCsv() {
    if (!table_) return;
    const QString path = QFileDialog::getSaveFileName(this, uiText("Export CSV"),
                                                      QString::fromStdString(table_->title) + ".csv",
                                                      QStringLiteral("CSV (*.csv)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    exportCsvTo(path);
}

// Returns false without calling run_ while no table has been set; otherwise the result is that of
// run_.
bool CountTableView::exportCsvTo(const QString& path) {
    if (!table_) return false;
    // The change works on its own copy, so a setTable() during run_ cannot alter what is written.
    const quenbar::CountTable table = *table_;
    const std::string file = path.toStdString();
    return run_([&](Library& library) { library.countTableWriteCsv(table, file); });
}

void CountTableView::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(title_, colors.ink);
    setTextColor(subtitle_, colors.ink2);
    setTextColor(summary_, colors.ink2);
    setTextColor(empty_, colors.muted);
    for (auto* label : grid_->findChildren<QLabel*>()) setTextColor(label, colors.ink);
}
