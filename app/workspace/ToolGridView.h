#pragma once
// The home screen of a tool family: its heading, a search over its tools and its
// sections of tiles. A tile opens its tool; its pin button pins or unpins the tool
// in this grid.

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class AIReportCatalog;
class PlanningView;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ToolTileView;

class ToolGridView : public QWidget {
    Q_OBJECT
public:
    ToolGridView(PlanningView& host, quenbar::ToolGrid grid);

    // Reads the grid for the search text and draws its sections again.
    void reload();

    quenbar::ToolGrid grid() const { return grid_; }
    QLabel* heading() const { return heading_; }
    QLineEdit* searchField() const { return search_; }
    QLabel* emptyLabel() const { return empty_; }
    AIReportCatalog* reportCatalog() const { return catalog_; }
    // The section titles shown, in order.
    QStringList sectionTitles() const;
    const std::vector<ToolTileView*>& tiles() const { return tiles_; }
    ToolTileView* tile(const std::string& toolId) const;

private:
    void clearSections();
    void addSection(const quenbar::ToolSection& section);
    void restyle();

    PlanningView& host_;
    quenbar::ToolGrid grid_;
    QLabel* heading_ = nullptr;
    QLabel* subheading_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* empty_ = nullptr;
    AIReportCatalog* catalog_ = nullptr;
    QVBoxLayout* sections_ = nullptr;
    std::vector<QLabel*> sectionTitles_;
    std::vector<ToolTileView*> tiles_;
};
