#pragma once
// The outline and character tools of a book, each chosen by its exact,
// case-sensitive screen id. A tool reads its record through the plan page and
// runs its changes through the page's runner, which reloads it after a success.

#include <string>

#include "planning/PlanningScreens.h"

class PlanningTools {
public:
    // The tool of this screen id; empty for any other id, which shows no tool.
    static PlanningScreenMaker toolFor(const std::string& screenId);
};
