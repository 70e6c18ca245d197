/*
 * Maps screen ids to functions that build the matching tool for a plan page. The table is built on
 * the first lookup and then shared; its functions capture nothing, so one table serves different
 * pages. toolFor() only hands out the function, and a tool comes into being when the caller runs
 * it with a host.
 */
#include "planning/PlanningTools.h"

#include <map>

#include "planning/BeatSheetTool.h"
#include "planning/ChapterMatrixTool.h"
#include "planning/ForeshadowingTool.h"
#include "planning/MoodTool.h"
#include "planning/CharacterAppearancesTool.h"
#include "planning/CountTableTool.h"
#include "planning/PlanningView.h"
#include "planning/ScenePlanTool.h"
#include "planning/TensionTool.h"
#include "planning/ThemesTool.h"
#include "planning/ThreeActsTool.h"

namespace {

const std::map<std::string, PlanningScreenMaker>& toolTable() {
    static const std::map<std::string, PlanningScreenMaker> table{
        {"outline:matrix", [](PlanningView& host) -> QWidget* { return new ChapterMatrixTool(host); }},
        {"outline:three-act", [](PlanningView& host) -> QWidget* { return new ThreeActsTool(host); }},
        {"outline:planner", [](PlanningView& host) -> QWidget* { return new ScenePlanTool(host); }},
        {"outline:mood", [](PlanningView& host) -> QWidget* { return new MoodTool(host); }},
        {"outline:tension", [](PlanningView& host) -> QWidget* { return new TensionTool(host); }},
        {"outline:beats", [](PlanningView& host) -> QWidget* { return new BeatSheetTool(host); }},
        {"outline:themes", [](PlanningView& host) -> QWidget* { return new ThemesTool(host); }},
        {"outline:foreshadowing", [](PlanningView& host) -> QWidget* { return new ForeshadowingTool(host); }},
        {"characters:screentime",
         [](PlanningView& host) -> QWidget* {
             // One widget class serves both count tables; the function passed in decides which
             // record it reads, here the screen time and further down the chapter lengths.
             return new CountTableTool(host, [](auto& library, const std::string& book) {
                 return library.countTableScreenTime(book, std::nullopt);
             });
         }},
        {"outline:length-balance",
         [](PlanningView& host) -> QWidget* {
             return new CountTableTool(host, [](auto& library, const std::string& book) {
                 return library.countTableChapterLengths(book, std::nullopt);
             });
         }},
        {"characters:arcs", [](PlanningView& host) -> QWidget* { return new CharacterAppearancesTool(host); }},
    };
    return table;
}

}  // namespace

// The caller must test the result before using it, because calling an empty std::function throws
// std::bad_function_call.
PlanningScreenMaker PlanningTools::toolFor(const std::string& screenId) {
    const auto& table = toolTable();
    const auto found = table.find(screenId);
    return found == table.end() ? PlanningScreenMaker() : found->second;
}
