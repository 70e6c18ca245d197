#pragma once
// A chapter row's title: one line that ends in "…" when the row is too narrow for it.

#include <QLabel>

class ChapterRowTitle : public QLabel {
    Q_OBJECT
public:
    explicit ChapterRowTitle(QWidget* parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
