#pragma once
// The reader of a client manuscript: one chapter with its findings marked, a
// selection turned into a quotable passage, find across the manuscript, and the
// place where reading stopped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::store {
class Library;
}

namespace quenbar::editorial::reader {

// At most this many hits are returned, however many matches there are.
inline constexpr uint32_t max_search_hits = 500;

ReaderChapter open_reader(store::Library& library, const std::string& book_id, const std::string& chapter_id);
std::vector<TextSpan> locate_evidence(store::Library& library, const std::string& book_id,
                                      const std::string& chapter_id, const std::string& text,
                                      std::optional<uint32_t> occurrence);
// `from` and `to` are (block, offset) pairs: `start` the block, `end` the UTF-16 offset.
std::optional<Passage> move_selection(store::Library& library, const std::string& book_id,
                                      const std::string& chapter_id, const TextRange& from, const TextRange& to);
// Matches without the library lock: only the reads hold it.
ManuscriptSearchResults find_in_manuscript(store::Library& library, const std::string& book_id,
                                           const std::string& query, bool match_case, bool whole_word);
std::optional<ReadingPosition> reading_state(store::Library& library, const std::string& book_id);
void set_reading_position(store::Library& library, const std::string& book_id, const ReadingPosition& position);

}  // namespace quenbar::editorial::reader
