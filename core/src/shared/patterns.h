#pragma once
// The core's one regular-expression facility. Patterns are written in the dialect
// the tables use (Unicode \w, \s, \b and \d by default, "(?-u:...)" for ASCII-only
// groups, "\u{...}" escapes, "$" only at the end of the text) and are translated
// here, once, into what PCRE2 understands; every pattern then runs with match limits.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;
struct pcre2_real_match_data_8;

namespace quenbar::patterns {

// The matching engine gave up (match or depth limit, invalid UTF-8 in the subject).
class MatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Byte offsets into the subject, end exclusive.
struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Span&) const = default;
};

struct Match {
    // Group 0 is the whole match; a group that took no part in the match is empty.
    std::vector<std::optional<Span>> groups;

    const Span& whole() const { return *groups[0]; }
    std::optional<Span> group(std::size_t index) const {
        return index < groups.size() ? groups[index] : std::nullopt;
    }
};

// Whether PCRE2 must check a subject's UTF-8: a loop over one subject needs its first
// call to check it, and no other.
enum class Utf { check, checked };

// Match data of this thread with room for at least `pairs` offsets, reused by every
// match so that none allocates its own.
pcre2_real_match_data_8* thread_match_data(std::size_t pairs);

// The PCRE2 form of a dialect pattern. Throws std::invalid_argument for a construct
// it cannot carry over.
std::string translate(std::string_view pattern);

class Pattern {
public:
    // Compiles the dialect pattern; the tables are fixed, so a failure here is a
    // defect and throws std::invalid_argument.
    explicit Pattern(std::string_view pattern);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    Pattern(Pattern&& other) noexcept;
    Pattern& operator=(Pattern&&) = delete;

    // The first match at or after byte `from` of a UTF-8 subject; throws MatchError.
    std::optional<Match> find(std::string_view subject, std::size_t from = 0, Utf utf = Utf::check) const;
    // The same, the whole match only, for loops that need no groups.
    std::optional<Span> find_whole(std::string_view subject, std::size_t from = 0, Utf utf = Utf::check) const;
    bool matches(std::string_view subject) const { return find(subject).has_value(); }
    // Capture groups, group 0 not counted.
    std::size_t group_count() const { return group_count_; }
    const std::string& source() const { return source_; }

private:
    // The offsets of the match in this thread's match data, or null for no match.
    const std::size_t* run(std::string_view subject, std::size_t from, Utf utf, int& groups) const;

    std::string source_;
    pcre2_real_code_8* code_ = nullptr;
    pcre2_real_match_context_8* context_ = nullptr;
    std::size_t group_count_ = 0;
};

// Calls `each` with every non-overlapping whole match, left to right; an empty match
// moves the next search one byte on, so the loop always ends.
template <typename Each>
void for_each_whole(const Pattern& pattern, std::string_view subject, Each each) {
    std::size_t from = 0;
    Utf utf = Utf::check;
    while (from <= subject.size()) {
        const auto span = pattern.find_whole(subject, from, utf);
        if (!span) break;
        utf = Utf::checked;
        each(*span);
        from = span->end > span->start ? span->end : span->end + 1;
    }
}

}  // namespace quenbar::patterns
