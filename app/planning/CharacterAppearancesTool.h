#pragma once
// How strongly each chapter features each character: one folding group per
// character with a labelled bar per chapter, its fill the cell's level in quarters.

#include <optional>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class DisclosureGroup;
class PlanningView;
class QLabel;
class QVBoxLayout;

class CharacterAppearancesTool : public QWidget {
    Q_OBJECT
public:
    explicit CharacterAppearancesTool(PlanningView& host);

    void reload();
    QLabel* summary() const { return summary_; }
    QLabel* emptyTitle() const { return emptyTitle_; }
    const std::vector<DisclosureGroup*>& groups() const { return groups_; }

    // The bar's text and fraction for one cell of the map.
    static QString cellLabel(const quenbar::HeatMap& map, size_t index, const quenbar::MentionCell& cell);
    static double cellFraction(const quenbar::MentionCell& cell);

private:
    PlanningView& host_;
    QWidget* page_;
    QLabel* summary_;
    QLabel* emptyTitle_;
    QLabel* emptyBody_;
    QVBoxLayout* rows_;
    std::vector<DisclosureGroup*> groups_;
};
