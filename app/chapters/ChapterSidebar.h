#pragma once
// The chapter column of the draft screen: the "Chapters" header with its add
// button, the chapter list and the footer with the book's words and progress.
// It keeps no data: everything comes from the chapter list model and the host.

#include <QWidget>

#include "chapters/ChapterSidebarHost.h"

class ChapterListModel;
class ChapterRows;
class ProgressBar;
class QLabel;
class StyledButton;

class SidebarFooter : public QWidget {
    Q_OBJECT
public:
    SidebarFooter(ChapterListModel& model, QWidget* parent = nullptr);
    QLabel* bookLabel() const { return bookLabel_; }
    ProgressBar* bar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    ChapterListModel& model_;
    QWidget* content_;
    QLabel* book_;
    QLabel* bookLabel_;
    ProgressBar* bar_;
};

class ChapterSidebar : public QWidget {
    Q_OBJECT
public:
    ChapterSidebar(ChapterListModel& model, ChapterSidebarHost host, QWidget* parent = nullptr);

    // Call when the library model's selected chapter changes.
    void selectionChanged();

    StyledButton* addButton() const { return add_; }
    ChapterRows* rows() const { return rows_; }
    SidebarFooter* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ChapterSidebarHost host_;
    StyledButton* add_;
    ChapterRows* rows_;
    SidebarFooter* footer_;
};
