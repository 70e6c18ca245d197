#pragma once
// The chapter matrix written as a CSV file: the shown columns in screen order and
// the rows the thread filter leaves.

#include <optional>
#include <string>

#include "planning/matrix_builder.h"
#include "store/library.h"

namespace quenbar::matrix {

// Header and row lines joined by CR LF, none after the last; UTF-8 without a BOM.
std::string csv_text(const BuiltMatrix& built);

void export_csv(store::Library& library, const std::string& book, const std::optional<std::string>& thread_filter,
                const std::string& path);

}  // namespace quenbar::matrix
