#pragma once
// One scene card of the outline board: the scene's fields edited in place, its
// chapter link, moves one place up or down, delete, and a handle that drags the
// card's id to another card. The card calls no library itself: every change
// leaves through its actions. A later record updates it in place; its fields keep
// what the writer typed.

#include <functional>
#include <string>
#include <vector>

#include <QFrame>

#include <quenbar/records.h>

#include "planning/PlanField.h"

class LibraryModel;
class QAction;
class QComboBox;
class QLabel;
class QToolButton;

class OutlineSceneCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        // A plan field's save that sends the edit made from its text.
        std::function<PlanField::Save(std::function<quenbar::CardEdit(const std::string&)>)> fieldSave;
        std::function<void(const quenbar::CardEdit&)> edit;
        // The card's new index on the board.
        std::function<void(uint32_t)> move;
        std::function<void()> remove;
        std::function<void(const std::string&)> openChapter;
        // A dragged text dropped on this card; true when it moved a card.
        std::function<bool(const std::string&)> drop;
    };

    // `index` is the card's place on the board, counted from 0.
    OutlineSceneCard(LibraryModel& model, const quenbar::BoardCard& item, const std::vector<quenbar::LinkChoice>& choices,
                     int index, int count, Actions actions, QWidget* parent = nullptr);

    void setItem(const quenbar::BoardCard& item, const std::vector<quenbar::LinkChoice>& choices, int index, int count);
    const std::string& cardId() const { return item_.card.id; }

    QAction* moveUp() const { return moveUp_; }
    QAction* moveDown() const { return moveDown_; }
    QAction* deleteScene() const { return delete_; }
    QComboBox* chapterMenu() const { return chapters_; }
    QToolButton* goToChapter() const { return goTo_; }
    QLabel* dragHandle() const { return handle_; }
    PlanField* field(const QString& label) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PlanField* addField(const QString& label, const std::string& original, PlanField::Style style,
                        const QString& symbol, std::function<quenbar::CardEdit(const std::string&)> edit);
    void restyle();

    quenbar::BoardCard item_;
    std::vector<quenbar::LinkChoice> choices_;
    int index_ = 0;
    Actions actions_;
    LibraryModel& model_;
    QLabel* handle_ = nullptr;
    QLabel* heading_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QAction* moveUp_ = nullptr;
    QAction* moveDown_ = nullptr;
    QAction* delete_ = nullptr;
    QComboBox* chapters_ = nullptr;
    QToolButton* goTo_ = nullptr;
    QLabel* linkIcon_ = nullptr;
    QFrame* rule_ = nullptr;
    std::vector<PlanField*> fields_;
    QPoint pressAt_;
};
