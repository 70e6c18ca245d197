#pragma once
// The page of one series: its books, the continuity check, and four views of what the
// books share (characters, the world, the chapter timeline, the plot threads).

#include <QWidget>

#include <quenbar/records.h>

class Segmented;
class SeriesLibrary;
class StyledButton;

class SeriesPageView : public QWidget {
    Q_OBJECT
public:
    SeriesPageView(const quenbar::SeriesPage& page, SeriesLibrary& screen, QWidget* parent = nullptr);

    // Absent without an open library or series.
    StyledButton* continuityButton() const { return continuity_; }
    Segmented* picker() const { return picker_; }

private:
    QWidget* sectionView();
    QWidget* crossBookList(const std::vector<quenbar::CrossBookEntry>& entries, const QString& emptyText);

    quenbar::SeriesPage page_;
    SeriesLibrary& screen_;
    StyledButton* continuity_ = nullptr;
    Segmented* picker_ = nullptr;
};
