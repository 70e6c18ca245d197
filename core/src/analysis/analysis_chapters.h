#pragma once
// A book's chapters read once for the local analyses.

#include <string>
#include <vector>

#include "analysis/chapter.h"
#include "store/connection.h"

namespace quenbar::store {

// Book order; an unknown book is not found. A negative stored count reads as 0.
std::vector<analysis::AnalysisChapter> load_chapter_texts(Connection& connection, const std::string& book_id);

}  // namespace quenbar::store
