#pragma once
// The scene plan: how many chapters are planned, and per chapter a folded group with
// its planned switch, scene and conflict type, point of view, location, objective,
// opening hook and exit point.

#include <optional>

#include <quenbar/records.h>

#include "planning/TrackerToolPage.h"

class LabelledBar;

class ScenePlanTool : public TrackerToolPage {
    Q_OBJECT
public:
    explicit ScenePlanTool(PlanningView& host);

    void reload();
    LabelledBar* progress() const { return progress_; }
    // The text the app makes for the bar: planned chapters of all, counted from the share.
    static QString progressText(double progress, size_t rows);

private:
    QWidget* makeRow(const quenbar::ScenePlanRow& row);
    void showRow(QWidget* content, const quenbar::ScenePlanRow& row);
    void edit(const std::string& chapterId, const quenbar::ScenePlanEdit& edit, QWidget* content);

    std::optional<quenbar::ScenePlanner> planner_;
    LabelledBar* progress_ = nullptr;
};
