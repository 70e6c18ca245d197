#pragma once
// One hit of the manuscript search: its kind and match count, its title, the
// excerpt the writer can select with its match marked, and for a hit in a chapter
// the way to it.

#include <QWidget>

#include <quenbar/records.h>

class QLabel;
class StyledButton;
struct Palette;

class SearchHitRow : public QWidget {
    Q_OBJECT
public:
    explicit SearchHitRow(const quenbar::SearchHit& hit, QWidget* parent = nullptr);

    const quenbar::SearchHit& hit() const { return hit_; }
    QLabel* caption() const { return caption_; }
    QLabel* title() const { return title_; }
    QLabel* excerpt() const { return excerpt_; }
    // Absent for a hit outside the chapters.
    StyledButton* goButton() const { return go_; }

signals:
    void goToChapter(const quenbar::SearchHit& hit);

private:
    void restyle();
    QString markedExcerpt(const Palette& colors) const;

    quenbar::SearchHit hit_;
    QLabel* caption_;
    QLabel* title_;
    QLabel* excerpt_;
    StyledButton* go_ = nullptr;
};
