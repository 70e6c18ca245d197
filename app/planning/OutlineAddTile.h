#pragma once
// The tile after the last scene card: a plus and "Add Scene" inside a dashed
// rounded outline, clickable all over.

#include <QAbstractButton>

class OutlineAddTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit OutlineAddTile(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
