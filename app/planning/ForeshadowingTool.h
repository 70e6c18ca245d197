#pragma once
// The foreshadowing tool: the payoff-status filter, "Add clue", and per clue its
// text, where it is planted, its status button, where and how it pays off, its tags
// and its deletion after a question.

#include <optional>

#include <quenbar/records.h>

#include "planning/TrackerToolPage.h"

class QComboBox;
class StyledButton;

class ForeshadowingTool : public TrackerToolPage {
    Q_OBJECT
public:
    explicit ForeshadowingTool(PlanningView& host);

    void reload();
    QComboBox* filterPicker() const { return filter_; }
    StyledButton* addButton() const { return add_; }

private:
    QWidget* makeClue(const quenbar::ClueItem& clue);
    void showClue(QWidget* content, const quenbar::ClueItem& clue);
    void edit(const std::string& clueId, const quenbar::ClueEdit& edit);

    std::optional<quenbar::ForeshadowingBoard> board_;
    std::optional<quenbar::PayoffStatus> clueFilter_;
    QComboBox* filter_ = nullptr;
    StyledButton* add_ = nullptr;
};
