#pragma once
// Each book's writing dashboard on the "analysis:progress" screen: phase and advice,
// today against the goal, the streak and finish estimate, the deadline and its pace,
// and four folded lists. The core computes all of it; the dashboard is read when the
// view is built and again after each stored change, since it scans every chapter.

#include <optional>

#include <QWidget>

#include <quenbar/records.h>

class PlanningView;
class QVBoxLayout;

class ProgressDashboardView : public QWidget {
    Q_OBJECT
public:
    explicit ProgressDashboardView(PlanningView& host, QWidget* parent = nullptr);

    const std::optional<quenbar::ProgressDashboard>& dashboard() const { return dashboard_; }
    // Every text line shown, top to bottom.
    QStringList lines() const;
    // A goal text as the goal field stores it: a whole number above 0, or nothing.
    bool saveGoal(const std::string& text);
    bool saveDeadline(const std::string& text);
    void openRiskChapter(const quenbar::RiskRow& row);

private:
    void load();
    void rebuild();

    PlanningView& host_;
    std::optional<quenbar::ProgressDashboard> dashboard_;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_;
};
