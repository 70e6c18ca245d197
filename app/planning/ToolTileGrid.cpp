/*
 * Lays tiles out in equal columns and moves them when a resize changes how many columns fit.
 */
#include "planning/ToolTileGrid.h"

#include <algorithm>

#include <QGridLayout>
#include <QResizeEvent>

ToolTileGrid::ToolTileGrid(QWidget* parent, int columnWidth) : QWidget(parent), columnWidth_(columnWidth) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    setMinimumWidth(columnWidth_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ToolTileGrid::addTile(QWidget* tile) {
    tile->setParent(this);
    tiles_.push_back(tile);
    arrange(columnsFor(width()));
}

// One spacing is added to the width because n columns have n - 1 gaps. With 180 pixel columns and
// a spacing of 10, 560 gives 570 / 190 = 3 columns and 559 gives 2. A width too small for one
// column still gives 1, which arrange needs as a divisor.
int ToolTileGrid::columnsFor(int width) const {
    const int spacing = std::max(0, grid_->horizontalSpacing());
    return std::max(1, (width + spacing) / (columnWidth_ + spacing));
}

void ToolTileGrid::arrange(int columns) {
    for (QWidget* tile : tiles_) grid_->removeWidget(tile);
    // QGridLayout keeps its old columns after the tiles leave, so a fourth column's stretch would
    // still take space in a three-column layout.
    for (int column = 0; column < grid_->columnCount(); ++column) grid_->setColumnStretch(column, 0);
    columns_ = columns;
    // Every column takes its share even when the tiles don't fill a row; no column
    // minimum, so the grid can narrow and take fewer columns.
    for (int column = 0; column < columns; ++column) grid_->setColumnStretch(column, 1);
    for (size_t i = 0; i < tiles_.size(); ++i)
        grid_->addWidget(tiles_[i], int(i) / columns, int(i) % columns, Qt::AlignVCenter);
}

void ToolTileGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != columns_) arrange(columns);
}
