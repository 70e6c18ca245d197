#pragma once
// EPUB books: the spine's content documents in reading order, each starting with a
// heading so that chapter detection can cut the book at document boundaries.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "transfer/import/imported_text.h"

namespace quenbar::import {

ImportedText read_epub(std::span<const uint8_t> bytes);

// A manifest reference resolved against the package document's folder.
std::string resolve_package_path(std::string_view package_path, std::string_view href);

}  // namespace quenbar::import
