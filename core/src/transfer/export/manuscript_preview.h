#pragma once
// The typeset preview of a whole manuscript in the writer's print style, and the
// title page alone; both typeset without the library lock and write nothing.

#include <cstdint>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::export_ {

// A book without visible text gives the empty preview, not an error.
ManuscriptPreview export_manuscript(store::Library& library, const std::string& book_id, const PreviewStyle& style,
                                    const std::string& author);

// The title page as PDF bytes; none for a book of no words.
std::vector<uint8_t> export_book_pdf(store::Library& library, const std::string& book_id, const PreviewStyle& style,
                                     const std::string& author);

}  // namespace quenbar::export_
