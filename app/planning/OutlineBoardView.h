#pragma once
// The outline board: every scene card of the book in an adaptive grid with the
// add tile after the last, adding, editing, moving by menu or drag and drop,
// linking to chapters and deleting. Each reload reads the board again and
// updates the cards in place by card id.

#include <map>
#include <optional>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

#include "planning/Rereading.h"

class OutlineAddTile;
class OutlineSceneCard;
class PlanningView;
class QGridLayout;
class QLabel;
class StyledButton;

class OutlineBoardView : public QWidget {
    Q_OBJECT
public:
    explicit OutlineBoardView(PlanningView& host);

    void reload();
    QLabel* summary() const { return summary_; }
    StyledButton* addButton() const { return addButton_; }
    OutlineAddTile* addTile() const { return addTile_; }
    // The cards in board order.
    std::vector<OutlineSceneCard*> cards() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void readOnce();
    void addScene();
    bool dropOn(const std::string& targetId, const std::string& droppedId);
    void placeCards();
    int columnCount() const;

    PlanningView& host_;
    std::optional<quenbar::OutlineBoard> board_;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* summary_ = nullptr;
    StyledButton* addButton_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    OutlineAddTile* addTile_ = nullptr;
    std::map<std::string, OutlineSceneCard*> cards_;
    std::vector<std::string> order_;
    int placedColumns_ = 0;
    Rereading rereading_;
};
