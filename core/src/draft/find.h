#pragma once
// Find and replace across the chapters of a book. Matching works on each block's
// text (its runs joined), so a match never crosses blocks but may cross runs, and
// positions are given in the editor's UTF-16 offsets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quenbar/records.h>

#include "shared/patterns.h"
#include "store/library.h"

struct pcre2_real_code_8;

namespace quenbar::find {

// A compiled literal query, optionally ignoring case by simple case folding, in
// which a straight quote or apostrophe and its curled forms match one another.
class Matcher {
public:
    Matcher(std::string_view text, bool case_sensitive);
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;
    Matcher(Matcher&& other) noexcept;
    Matcher& operator=(Matcher&&) = delete;

    pcre2_real_code_8* code() const { return code_; }

private:
    pcre2_real_code_8* code_ = nullptr;
};

// Byte offsets into a block text, end exclusive.
using ByteRange = std::pair<std::size_t, std::size_t>;

// None for a blank query; a query the engine refuses throws CoreError.
std::optional<Matcher> compile_query(const FindQuery& query);

// The first match at or after `from`; a failure of the engine throws CoreError.
std::optional<ByteRange> next_regex_match(const Matcher& matcher, std::string_view text, std::size_t from,
                                          patterns::Utf utf = patterns::Utf::check);
// Every match, left to right, each search continuing after the previous match.
std::vector<ByteRange> regex_matches(const Matcher& matcher, std::string_view text);

// "1 match", "2 matches".
std::string match_count_text(uint32_t count);

// Copies the block text between two byte offsets, each piece with its run's marks.
// `ends` holds the byte offset at which each run ends.
void copy_runs(const std::vector<TextRun>& runs, const std::vector<std::size_t>& ends, std::vector<TextRun>& out,
               std::size_t from, std::size_t to);

// Replaces in one stored chapter and stores it when it changed, inside the caller's
// transaction; no matcher replaces nothing.
ReplaceOutcome replace_matches(store::Connection& connection, const std::string& chapter_id, const Matcher* matcher,
                               const std::string& replacement);

FindResults find_in_book(store::Library& library, const std::string& book_id, const FindQuery& query,
                         const std::optional<LiveChapter>& live);
// One transaction for the whole book: a failure in any chapter changes none.
std::vector<ReplaceOutcome> replace_all(store::Library& library, const std::string& book_id, const FindQuery& query,
                                        const std::string& replacement);
ReplaceOutcome replace_in_chapter(store::Library& library, const std::string& chapter_id, const FindQuery& query,
                                  const std::string& replacement);

}  // namespace quenbar::find
