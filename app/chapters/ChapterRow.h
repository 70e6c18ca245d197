#pragma once
// One chapter of the sidebar: status dot, title (renamed in place after a double
// click), open continuity findings, words, and on hover the act badge, notes and
// delete buttons; under the selected chapter its summary, under a chapter with
// open notes its details.

#include <QAbstractButton>
#include <QWidget>
#include <memory>
#include <vector>

#include <quenbar/records.h>

#include "chapters/ChapterSidebarHost.h"

class ChapterDetailsView;
class ChapterListModel;
class ChapterRowTitle;
class ProgressBar;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SymbolButton;

// A capsule button in the status's pill colours.
class StatusPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit StatusPill(QWidget* parent = nullptr);
    void setStatus(const QString& label, quenbar::ChapterStatus status);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    quenbar::ChapterStatus status_ = quenbar::ChapterStatus::draft;
};

// Under the selected chapter: its status pill, its target and the notes pill.
class OpenChapterSummary : public QWidget {
    Q_OBJECT
public:
    OpenChapterSummary(ChapterListModel& model, QWidget* parent = nullptr);
    void set(const quenbar::ChapterRow& row, bool notesOpen);

    StatusPill* statusPill() const { return pill_; }
    QLabel* targetLabel() const { return targetLabel_; }
    ProgressBar* targetBar() const { return bar_; }
    QPushButton* notesPill() const { return notes_; }

private:
    void restyle();

    ChapterListModel& model_;
    quenbar::ChapterRow row_;
    bool notesOpen_ = false;
    StatusPill* pill_;
    QLabel* targetLabel_;
    ProgressBar* bar_;
    QPushButton* notes_;
};

class ChapterRowView : public QWidget {
    Q_OBJECT
public:
    ChapterRowView(ChapterListModel& model, const ChapterSidebarHost& host, QWidget* parent = nullptr);
    ~ChapterRowView() override;

    void set(const quenbar::ChapterRow& row, const std::vector<quenbar::ActChoice>& acts, bool canDelete, bool open);
    const quenbar::ChapterRow& row() const { return row_; }
    bool open() const { return open_; }
    // The selection moved: a rename in progress on another chapter is committed.
    void selectionChanged(const std::optional<std::string>& selected);

    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);
    bool picking() const { return picking_; }
    void setPicking(bool picking);
    bool renaming() const { return renaming_; }
    void makeRenameField();
    void beginRename();
    void commitRename();
    void cancelRename();
    // The context menu, built for the row as it is now.
    std::unique_ptr<QMenu> contextMenu();

    QAbstractButton* statusDot() const { return dot_; }
    QLabel* titleLabel() const;
    QLineEdit* renameField() const { return renameField_; }
    QPushButton* findingsMarker() const { return marker_; }
    QAbstractButton* actBadge() const { return badge_; }
    SymbolButton* notesButton() const { return notesButton_; }
    SymbolButton* deleteButton() const { return deleteButton_; }
    QLabel* wordsLabel() const { return words_; }
    QWidget* actPopover() const { return popover_; }
    // Made when the row first opens.
    OpenChapterSummary* summary() const { return summary_; }
    ChapterDetailsView* details() const { return details_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool notesShown() const;
    void refresh();
    void restyle();
    void pickAct(uint32_t act);
    void suggestTitles();

    ChapterListModel& model_;
    const ChapterSidebarHost& host_;
    quenbar::ChapterRow row_;
    std::vector<quenbar::ActChoice> acts_;
    bool canDelete_ = false;
    bool open_ = false;
    bool hovering_ = false;
    bool picking_ = false;
    bool renaming_ = false;
    QString draft_;
    QPoint pressAt_;
    bool pressed_ = false;

    QWidget* line_;
    QAbstractButton* dot_;
    ChapterRowTitle* title_;
    QLineEdit* renameField_ = nullptr;
    QPushButton* marker_;
    QAbstractButton* badge_;
    SymbolButton* notesButton_;
    SymbolButton* deleteButton_;
    QLabel* words_;
    QWidget* popover_ = nullptr;
    OpenChapterSummary* summary_ = nullptr;
    ChapterDetailsView* details_ = nullptr;
};
