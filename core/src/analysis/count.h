#pragma once
// Text units, counting primitives, number writing and the six counting analyses.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quenbar/records.h>

#include "analysis/chapter.h"
#include "shared/patterns.h"

namespace quenbar::analysis::count {

// Words by the default Unicode word boundaries: segments holding a letter or digit.
std::vector<std::string_view> words(std::string_view text);
uint64_t word_count(std::string_view text);
// Unicode sentences holding a letter or digit, trailing spaces kept.
std::vector<std::string_view> sentences(std::string_view text);
// Word counts of the paragraph blocks that are neither blank nor scene breaks.
std::vector<uint64_t> paragraph_word_counts(const Document& document);
// Distinct texts with their counts, most frequent first, ties in first-seen order.
std::vector<std::pair<std::string, uint64_t>> word_frequencies(std::vector<std::string> items);

struct PaceMix {
    uint64_t dialogue = 0;
    uint64_t action = 0;
    uint64_t description = 0;
};
PaceMix pace_mix(std::string_view text);
// scale × count / total to one decimal, shortest form; "0" for a zero total.
std::string rate_text(uint64_t count, uint64_t total, double scale);

// Fully lower-cased, keeping only letters and marks of any script and the ASCII extras.
std::string letters_only(std::string_view word, std::string_view extras);
// Unicode scalar values.
std::size_t char_length(std::string_view text);

// A count in plain digits, as the reports write it.
std::string digits(uint64_t n);
// Halves away from zero.
double round_half(double value);
double round_to(double value, int decimals);
// The shortest text that reads back as the value, never with an exponent.
std::string shortest(double value);
// "{}" placeholders filled left to right.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);
// Non-overlapping matches, left to right.
uint64_t count_matches(const patterns::Pattern& pattern, std::string_view text);
// Calls `each` with the text of every non-overlapping match, left to right.
template <typename Each>
void each_match(const patterns::Pattern& pattern, std::string_view text, Each each) {
    patterns::for_each_whole(pattern, text, [&](const patterns::Span& span) {
        each(text.substr(span.start, span.end - span.start));
    });
}

// The 19 filler words, each with its own pattern, in list order.
inline constexpr std::array<std::string_view, 19> filler_words{
    "just",     "really",     "very",       "actually",   "basically", "literally", "quite",
    "rather",   "somewhat",   "simply",     "totally",    "completely", "absolutely", "definitely",
    "certainly", "probably",  "suddenly",   "kind of",    "sort of"};
const std::array<patterns::Pattern, 19>& filler_patterns();

// One chapter's walk over the filler list; the totals span the whole book.
struct FillerWalk {
    std::size_t position = 0;
    std::string_view text;
    std::array<uint64_t, 19>* totals = nullptr;
};
// The next filler word found in the chapter, with its count; each entry is counted
// and added to the totals once.
std::optional<std::pair<std::string, uint64_t>> filler_word_step(FillerWalk& walk);

std::string top_word_note(const std::string& word, uint64_t count);
std::string no_text_note();
std::string top_opener_note(const std::string& opener, uint64_t count);
std::string no_sentences_note();

// The table block of one of the six counting analyses, or nothing for another name.
std::optional<ReportBlock> count_report(std::string_view name, const std::string& title,
                                        const std::vector<AnalysisChapter>& chapters);

}  // namespace quenbar::analysis::count
