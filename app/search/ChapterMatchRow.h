#pragma once
// One chapter of the replace preview: its title with the number of matches, and a
// snippet under it. The whole row is one borderless button that opens the chapter.

#include <QAbstractButton>

#include <quenbar/records.h>

class QLabel;

class ChapterMatchRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ChapterMatchRow(const quenbar::ChapterMatches& matches, QWidget* parent = nullptr);

    const quenbar::ChapterMatches& matches() const { return matches_; }
    QLabel* heading() const { return heading_; }
    QLabel* snippet() const { return snippet_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void restyle();

    quenbar::ChapterMatches matches_;
    QLabel* heading_;
    QLabel* snippet_;
    bool hovering_ = false;
};
