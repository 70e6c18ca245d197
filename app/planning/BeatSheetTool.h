#pragma once
// The beat sheet tool: per chapter its four beat fields, the structure template
// picker, per beat of the chosen template its hint and a note, and the clearing of
// the template's notes after a question.

#include <optional>

#include <quenbar/records.h>

#include "planning/TrackerToolPage.h"

class QComboBox;
class StyledButton;

class BeatSheetTool : public TrackerToolPage {
    Q_OBJECT
public:
    explicit BeatSheetTool(PlanningView& host);

    void reload();
    QComboBox* templatePicker() const { return template_; }
    StyledButton* clearButton() const { return clear_; }

private:
    QWidget* makeChapter(const quenbar::BeatChapterRow& row);
    QWidget* makeBeat(const quenbar::BeatRow& beat);

    std::optional<quenbar::BeatSheet> sheet_;
    QComboBox* template_ = nullptr;
    RowSet beats_;
    StyledButton* clear_ = nullptr;
    // Raised by each clearing, so the note fields are made again with what is stored.
    int clears_ = 0;
};
