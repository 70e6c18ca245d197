/*
 * Looks a screen id up by exact match in a table built on first use, and returns an empty maker
 * when no row has it.
 */
#include "planning/PlanningScreens.h"

#include <map>

#include "planning/PlanningView.h"

namespace {

const std::map<std::string, PlanningScreenMaker>& screenTable() {
    static const std::map<std::string, PlanningScreenMaker> table{
    };
    return table;
}

}  // namespace

PlanningScreenMaker planningScreenFor(const std::string& screenId) {
    const auto& table = screenTable();
    const auto found = table.find(screenId);
    return found == table.end() ? PlanningScreenMaker() : found->second;
}
