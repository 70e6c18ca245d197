#pragma once
// The tiles of one grid section in as many columns as fit, each at least 180
// pixels wide (or the width given), filled row by row from the leading edge.

#include <vector>

#include <QWidget>

class QGridLayout;

class ToolTileGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 180;

    explicit ToolTileGrid(QWidget* parent = nullptr, int columnWidth = minimumColumnWidth);

    // The grid takes the tile as its child.
    void addTile(QWidget* tile);
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    void arrange(int columns);

    QGridLayout* grid_ = nullptr;
    std::vector<QWidget*> tiles_;
    int columns_ = 1;
    int columnWidth_;
};
