#pragma once
// The scrolling chapter list of the sidebar: act headers and chapter rows in the
// order of the core's chapter list; rows reorder by dragging within their act.

#include <QScrollArea>
#include <map>
#include <optional>
#include <string>

#include "chapters/ChapterSidebarHost.h"

class ActHeader;
class ChapterListModel;
class ChapterRowView;
class QVBoxLayout;

class ChapterRows : public QScrollArea {
    Q_OBJECT
public:
    ChapterRows(ChapterListModel& model, const ChapterSidebarHost& host, QWidget* parent = nullptr);

    // The library model's selection changed: rows follow it and the list scrolls to it.
    void selectionChanged();
    // A dragged row dropped at a point of the list's content; moves it within its act.
    void dropRow(const std::string& chapterId, int contentY);

    ChapterRowView* row(const std::string& chapterId) const;
    ActHeader* header(uint32_t act) const;
    // Headers and rows in the order shown.
    std::vector<QWidget*> shown() const;

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void rebuild();
    // The act and row index of a chapter in the list, if it is there.
    std::optional<std::pair<uint32_t, int>> place(const std::string& chapterId) const;
    bool dropsInto(const std::string& chapterId, int contentY) const;

    ChapterListModel& model_;
    const ChapterSidebarHost& host_;
    QWidget* content_;
    QVBoxLayout* column_;
    std::map<std::string, ChapterRowView*> rows_;
    std::map<uint32_t, ActHeader*> headers_;
    std::optional<std::string> selected_;
};
