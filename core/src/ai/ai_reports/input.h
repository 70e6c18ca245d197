#pragma once
// What a report's model gets to see of the manuscript: the book's facts, a spread of its
// chapters, the story-bible digest and the author's intentions, and the record of what was
// sent, with the line that says how much.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::ai_reports {

// How much of the book an input covers: chapters read of all, words sent of the book's
// words, and whether summaries or cut chapters stand in for prose. With `localized`
// the texts come in the interface language.
std::string coverage_line(const std::vector<ReportChapterInput>& chapters, uint64_t book_words, bool localized);

// `n` indices spread evenly over `count`, the first and the last among them.
std::vector<std::size_t> spread_indices(std::size_t count, std::size_t n);

// The first `n` characters of the text, all of it when shorter.
std::string truncate_chars(std::string_view text, std::size_t n);

std::string to_hex(std::string_view bytes);

}  // namespace quenbar::ai_reports

namespace quenbar::ai_reports::input {

struct SampledChapter {
    std::string id;
    std::string title;
    std::string summary;
    // The stored HTML until the sampling step turns it into plain text.
    std::string html;
    std::string text;
    uint32_t number = 0;
    uint64_t words = 0;
};

struct ReportSource {
    ProjectSummary summary;
    std::vector<SampledChapter> chapters;
    std::string knownCharacters;
    std::string bible;
    std::string intentions;
    ReportInput input;
    uint64_t chapterCount = 0;
    uint64_t totalWords = 0;
};

// The book's material for one request, on a locked connection. `first_two` samples the
// first two chapters instead of a spread of `limit`.
ReportSource load_chapters(store::Connection& connection, const std::string& book_id, uint64_t limit, bool first_two);

}  // namespace quenbar::ai_reports::input
