#pragma once
// Whether a chapter reference a model wrote names a given chapter.

#include <cstddef>
#include <string>

namespace quenbar::ai_reports {

// The title ignoring ASCII case, "Chapter N" ignoring ASCII case, or exactly the
// heading "Chapter N — Title"; N is the 1-based position.
bool matches_chapter_ref(const std::string& reference, std::size_t index, const std::string& title);

}  // namespace quenbar::ai_reports
