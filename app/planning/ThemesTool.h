#pragma once
// The themes tool: "Add theme", and per theme its name, description, motifs and
// resolution, a switch per chapter of the book, and its deletion after a question.

#include <optional>

#include <quenbar/records.h>

#include "planning/TrackerToolPage.h"

class StyledButton;

class ThemesTool : public TrackerToolPage {
    Q_OBJECT
public:
    explicit ThemesTool(PlanningView& host);

    void reload();
    StyledButton* addButton() const { return add_; }

private:
    QWidget* makeTheme(const quenbar::ThemeItem& theme);
    void showTheme(QWidget* content, const quenbar::ThemeItem& theme);
    void edit(const std::string& themeId, const quenbar::ThemeEdit& edit);

    std::optional<quenbar::ThemeBoard> board_;
    StyledButton* add_ = nullptr;
};
