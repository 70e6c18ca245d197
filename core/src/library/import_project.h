#pragma once
// A manuscript file made into a new book in one step, without a review.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

ProjectSummary import_project(Library& library, const std::string& path);

}  // namespace quenbar::store
