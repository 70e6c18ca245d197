#pragma once
// How a book's words divide over its three acts.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::matrix {

ThreeActs act_structure(store::Library& library, const std::string& book_id);

}  // namespace quenbar::matrix
