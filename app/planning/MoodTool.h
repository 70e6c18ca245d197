#pragma once
// The mood tool: the book's mood arc, and per chapter a mood picker, an intensity
// stepper and a note; intensity and note wait, disabled, until the chapter has a
// mood, since the core keeps neither for a chapter without one. "Clear moods" asks
// first.

#include <optional>

#include <quenbar/records.h>

#include "planning/TrackerToolPage.h"

class LabelledBar;
class StyledButton;

class MoodTool : public TrackerToolPage {
    Q_OBJECT
public:
    explicit MoodTool(PlanningView& host);

    void reload();
    const std::vector<LabelledBar*>& bars() const { return bars_; }
    StyledButton* clearButton() const { return clear_; }

private:
    QWidget* makeRow(const quenbar::MoodRow& row);
    void showRow(QWidget* content, const quenbar::MoodRow& row);
    void redraw(const std::string& chapterId, QWidget* content);

    std::optional<quenbar::MoodBoard> board_;
    QVBoxLayout* arcColumn_ = nullptr;
    std::vector<LabelledBar*> bars_;
    StyledButton* clear_ = nullptr;
    // Raised by each clearing, so the note fields are made again with what is stored.
    int clears_ = 0;
};
