#pragma once
// The front door of manuscript import: a file or pasted text, its kind by the file
// name's extension, the size limits, and the reader whose result becomes a draft.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "transfer/import/draft.h"

namespace quenbar::import {

// Largest file read, and the longest paste in UTF-16 units: twice the most a book
// can take, so nothing longer could ever be imported.
inline constexpr uint64_t file_limit = 62'914'560;
inline constexpr uint64_t paste_limit = 7'000'000;

std::shared_ptr<ImportDraft> load_source(const ImportSource& source);

std::vector<ImportFormatInfo> source_kinds();
// ".docx, .odt, .epub, .rtf, .md, .txt"
std::string readable_types();
std::string intro_text();
std::string imported_message(uint32_t count);

}  // namespace quenbar::import
