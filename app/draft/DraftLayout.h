#pragma once
// The draft screen of the book workspace: the chapter sidebar, a rule and the
// chapter editor in a row, with the fold handle on the sidebar's edge. The
// sidebar folds away when the writer folds it, in focus mode, and when an open
// side panel leaves the draft too little width.

#include <QPointer>
#include <QWidget>

class ChapterSidebar;
class FoldHandle;
class LibraryModel;
class Theme;

class DraftLayout : public QWidget {
    Q_OBJECT
public:
    // Below this width an open side panel folds the sidebar away.
    static constexpr int narrowWidth = 670;

    DraftLayout(LibraryModel& model, Theme& theme, QWidget* parent = nullptr);

    bool narrow() const;
    bool sidebarFolded() const;
    ChapterSidebar* sidebar() const { return sidebar_; }
    FoldHandle* foldHandle() const { return foldHandle_; }
    QWidget* editor() const { return editor_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fold();

    LibraryModel& model_;
    ChapterSidebar* sidebar_;
    QWidget* rule_;
    QWidget* editor_;
    FoldHandle* foldHandle_;
};
