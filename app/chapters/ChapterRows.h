#pragma once
// The scrolling chapter list of the sidebar: act headers and chapter rows in the
// order of the core's chapter list; rows reorder by dragging within their act.
// A long book shows its first screenful at once and builds the rest from the
// event loop once the window's first frame is painted, so that frame waits for no
// other row; anything that asks for the rows gets the whole list.

#include <QScrollArea>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <quenbar/records.h>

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

    ChapterRowView* row(const std::string& chapterId);
    ActHeader* header(uint32_t act);
    // Headers and rows in the order shown.
    std::vector<QWidget*> shown();

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void rebuild();
    // Shows the first `limit` headers and rows of the list; the rest follow later.
    void build(size_t limit);
    // Appends the next headers and rows up to `limit` to a list built in part.
    void buildMore(size_t limit);
    void complete();
    void scheduleMore();
    void scrollTo(ChapterRowView* view);
    // Calls `take` with each header and row position of the list, in the order shown.
    void walk(const std::function<void(size_t, const quenbar::ActGroup&, const quenbar::ChapterRow*, bool)>& take) const;
    QWidget* widgetFor(const quenbar::ActGroup& group, const quenbar::ChapterRow* chapterRow, bool collapsed);
    // The act and row index of a chapter in the list, if it is there.
    std::optional<std::pair<uint32_t, int>> place(const std::string& chapterId) const;
    bool dropsInto(const std::string& chapterId, int contentY);

    ChapterListModel& model_;
    const ChapterSidebarHost& host_;
    QWidget* content_;
    QVBoxLayout* column_;
    std::map<std::string, ChapterRowView*> rows_;
    std::map<uint32_t, ActHeader*> headers_;
    std::optional<std::string> selected_;
    // How many headers and rows are shown, and how many the list holds.
    size_t built_ = 0;
    size_t total_ = 0;
    bool moreScheduled_ = false;
    bool scrollPending_ = false;
};
