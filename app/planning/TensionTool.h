#pragma once
// The tension tool: the book's tension curve, and per chapter a level picker from 1
// to 10 ("Unrated" only until the chapter is rated) and a note.

#include <optional>

#include <quenbar/records.h>

#include "planning/TrackerToolPage.h"

class LabelledBar;

class TensionTool : public TrackerToolPage {
    Q_OBJECT
public:
    explicit TensionTool(PlanningView& host);

    void reload();
    const std::vector<LabelledBar*>& bars() const { return bars_; }

private:
    QWidget* makeRow(const quenbar::TensionRow& row);
    void showRow(QWidget* content, const quenbar::TensionRow& row);

    std::optional<quenbar::TensionArc> arc_;
    QVBoxLayout* curveColumn_ = nullptr;
    std::vector<LabelledBar*> bars_;
};
