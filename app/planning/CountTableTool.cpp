/*
 * Shows one count table of the host's book: read_ fetches it, and changes asked for by the view
 * run through the host.
 */
#include "planning/CountTableTool.h"

#include <QVBoxLayout>

#include "library/LibraryModel.h"
#include "planning/CountTableView.h"
#include "planning/PlanningView.h"

// An empty read_ throws std::bad_function_call when called, which reload() catches like a failed
// read.
CountTableTool::CountTableTool(PlanningView& host, Read read) : QWidget(&host), host_(host), read_(std::move(read)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = new CountTableView([this](const auto& change) { return host_.run(change); }, this);
    column->addWidget(table_);
    connect(&host_, &PlanningView::reload, this, &CountTableTool::reload);
    reload();
}

void CountTableTool::reload() {
    std::optional<quenbar::CountTable> table;
    if (const auto library = host_.model().library()) {
        try {
            table = read_(*library, host_.book().id);
        } catch (const std::exception&) {
            // A table that cannot be read shows nothing.
        }
    }
    table_->setVisible(table.has_value());
    // After a failed read the view is hidden but still holds its earlier table.
    if (table) table_->setTable(*table);
}
