#pragma once
// A row of bottom-aligned columns, 17 points wide and 3 apart, in a 92-point row:
// each as high as its fraction of 88 points (at least 1, with no upper limit), in its
// tone, its tooltip on hover and as its accessible name, its value as its accessible
// value. Pressing one chooses it.

#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class ColumnChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 17;
    static constexpr int columnSpacing = 3;
    static constexpr int rowHeight = 92;

    explicit ColumnChart(std::vector<quenbar::ColumnBar> columns, QWidget* parent = nullptr);

    static qreal columnHeight(double fraction);
    // The column under a point, or -1.
    int columnAt(const QPoint& point) const;
    QRect columnRect(int index) const;
    QSize sizeHint() const override;
    const std::vector<quenbar::ColumnBar>& columns() const { return columns_; }
    void choose(int index);

signals:
    void chosen(const std::string& key);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int columnLeft(int index) const;

    std::vector<quenbar::ColumnBar> columns_;
};
