#include "planning/PlanningTools.h"

#include <map>

#include "planning/ChapterMatrixTool.h"
#include "planning/PlanningView.h"
#include "planning/ThreeActsTool.h"

namespace {

const std::map<std::string, PlanningScreenMaker>& toolTable() {
    static const std::map<std::string, PlanningScreenMaker> table{
        {"outline:matrix", [](PlanningView& host) -> QWidget* { return new ChapterMatrixTool(host); }},
        {"outline:three-act", [](PlanningView& host) -> QWidget* { return new ThreeActsTool(host); }},
    };
    return table;
}

}  // namespace

PlanningScreenMaker PlanningTools::toolFor(const std::string& screenId) {
    const auto& table = toolTable();
    const auto found = table.find(screenId);
    return found == table.end() ? PlanningScreenMaker() : found->second;
}
