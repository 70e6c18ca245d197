#pragma once
// Where a user-chosen output file really lands, so a writer can tell whether it
// would overwrite something it must not.

#include <string>

#include "store/connection.h"

namespace quenbar::export_ {

// An existing file gives its canonical path; a new one the canonical path of its
// folder joined with its name. Throws CoreError.
std::string resolve_output_path(const std::string& path);

// Refuses an output path that is the connection's library file or one of its side
// files, or whose partial file would be; a library in memory refuses nothing.
void check_output_beside_library(store::Connection& connection, const std::string& path);

}  // namespace quenbar::export_
