#pragma once
// The three-act tool: how the book's words divide over the acts, each act against
// its ideal share, and one act picker per chapter. Each reload reads the view
// afresh and updates the pickers in place by chapter id.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class LabelledBar;
class PlanningView;
class QComboBox;
class QLabel;
class QVBoxLayout;

class ThreeActsTool : public QWidget {
    Q_OBJECT
public:
    explicit ThreeActsTool(PlanningView& host);

    void reload();
    // As wide as the page allows: the host aligns its content to the leading edge.
    QSize sizeHint() const override;

    const std::vector<LabelledBar*>& bars() const { return bars_; }
    const std::vector<QLabel*>& cards() const { return cards_; }
    QLabel* unassigned() const { return unassigned_; }
    QComboBox* picker(const std::string& chapterId) const;
    QLabel* pickerLabel(const std::string& chapterId) const;

private:
    struct Row {
        QWidget* line = nullptr;
        QLabel* label = nullptr;
        QComboBox* picker = nullptr;
    };
    Row& rowFor(const std::string& chapterId);
    void showRow(Row& row, const quenbar::ActRow& act);

    PlanningView& host_;
    std::optional<quenbar::ThreeActs> acts_;
    QWidget* page_ = nullptr;
    QVBoxLayout* barColumn_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    QVBoxLayout* rowColumn_ = nullptr;
    std::vector<LabelledBar*> bars_;
    std::vector<QLabel*> cards_;
    QLabel* unassigned_ = nullptr;
    std::map<std::string, Row> rows_;
};
