#pragma once
// The whole book as one document for reading straight through, with a heading
// per chapter and the list to jump between them.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::export_ {

ReadThrough reading_view(store::Library& library, const std::string& book_id);

}  // namespace quenbar::export_
