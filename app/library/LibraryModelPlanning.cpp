// The story-bible entry another screen asks the plan stage to open; the
// story-bible screen takes it and clears it.

#include "library/LibraryModel.h"

void LibraryModel::setPlanningEntry(std::optional<std::string> value) {
    store(planningEntry_, std::move(value), &LibraryModel::planningEntryChanged);
}
