#pragma once
// The product mark, a one-colour 24 by 24 drawing stretched to a square size,
// drawn in the current text colour.

#include <QPainterPath>
#include <QWidget>

class QuenbarMark : public QWidget {
    Q_OBJECT
public:
    explicit QuenbarMark(int size, QWidget* parent = nullptr);

    // The drawing on its 24 by 24 grid, made once per process.
    static const QPainterPath& shape();

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};
