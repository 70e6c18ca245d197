// Find in a client manuscript: one literal pattern over each chapter's flattened
// text, every hit numbered so the reader can locate the same place again.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "text/document.h"
#include "text/editor_text.h"
#include "editorial/check_patterns.h"
#include "editorial/manuscript.h"
#include "editorial/reader.h"
#include "editorial/reader_view.h"
#include "draft/find.h"
#include "shared/patterns.h"
#include "store/library.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::reader {
namespace {

// Finds a literal phrase in a book's chapters and returns numbered hits with some text on either
// side. Chapter texts are read under the library lock, then each is flattened into a Subject,
// which maps between byte offsets, code points and UTF-16 units. Each match gets its number from
// Occurrences, then faces the whole-word test; what remains is counted and, up to a limit, stored
// with context cut by the Subject. The Subject must outlive the Occurrences, which keeps a
// reference to its text.
constexpr std::size_t near_context = 65;
// Both limits are in UTF-16 units. Context longer than the near limit is cut at a space between
// the two, or at the far limit when there is none.
constexpr std::size_t far_context = 95;
constexpr std::string_view ellipsis = "\u2026";

patterns::Pattern literal_pattern(const std::string& needle, bool match_case) {
    std::string source = match_case ? "" : "(?i)";
    for (char c : needle) {
        // strchr also finds the terminator of its own string, so a NUL byte is ruled out first or
        // it would gain a backslash. Letters and the bytes of multi-byte characters pass through
        // unchanged.
        if (c != '\0' && std::strchr("\\^$.|?*+()[]{}", c)) source += '\\';
        source += c;
    }
    try {
        return patterns::Pattern(source);
    } catch (const std::invalid_argument& error) {
        // The message names the pattern first; the editor needs only the engine's words.
        const std::string message = error.what();
        const std::string prefix = "pattern " + source + ": ";
        throw CoreError::refused(message.starts_with(prefix) ? message.substr(prefix.size()) : message);
    }
}

// A chapter's trimmed flattened text, with the byte and UTF-16 offset of each code
// point and one closing entry in each table.
struct Subject {
    std::u32string text;
    std::string utf8;
    std::vector<std::size_t> bytes;
    std::vector<std::size_t> units;

    explicit Subject(std::u32string_view flat) {
        while (!flat.empty() && text_helpers::is_white_space(flat.front())) flat.remove_prefix(1);
        while (!flat.empty() && text_helpers::is_white_space(flat.back())) flat.remove_suffix(1);
        text = flat;
        std::size_t u = 0;
        for (char32_t c : text) {
            bytes.push_back(utf8.size());
            units.push_back(u);
            text_helpers::append_utf8(utf8, c);
            // A code point above 0xFFFF takes two UTF-16 units. With one such character between
            // two ASCII letters, units holds 0, 1, 3 and a closing 4, and bytes holds 0, 1, 5 and
            // a closing 6.
            u += c > 0xFFFF ? 2 : 1;
        }
        bytes.push_back(utf8.size());
        units.push_back(u);
    }

    // Exact for a byte where a code point starts and for the end of the text, which the closing
    // entry maps to text.size(). A byte inside a character gives the index of the next one.
    std::size_t index_of_byte(std::size_t byte) const {
        return static_cast<std::size_t>(std::lower_bound(bytes.begin(), bytes.end(), byte) - bytes.begin());
    }
    std::string piece(std::size_t from, std::size_t to) const { return utf8.substr(bytes[from], bytes[to] - bytes[from]); }
    std::string code_point(std::size_t index) const { return piece(index, index + 1); }

    // With plain text and the match at unit 100, shorter is 35 and longer is 5. The loop looks
    // back from 35 for a space and starts just after it, or at 5 if there is none, which keeps 65
    // to 95 units. For a match at unit 80 longer is 0, and a cut landing there has no ellipsis.
    std::string before(std::size_t match) const {
        if (units[match] <= near_context) return piece(0, match);
        // The start of the shortest tail that is at least `length` long, or the text's start.
        const auto tail = [&](std::size_t length) -> std::size_t {
            if (units[match] < length) return 0;
            return static_cast<std::size_t>(
                std::upper_bound(units.begin(), units.begin() + static_cast<long>(match) + 1, units[match] - length) -
                units.begin() - 1);
        };
        const std::size_t shorter = tail(near_context), longer = tail(far_context);
        std::size_t start = longer;
        for (std::size_t i = shorter; i > longer; --i)
            if (text[i - 1] == U' ') {
                start = i;
                break;
            }
        return (start > 0 ? std::string(ellipsis) : std::string()) + piece(start, match);
    }

    // Mirrors before(), but stops in front of the space. For a match ending at 10 in 200 plain
    // characters, the loop tries 75 to 104 and falls back to 105. The closing entry of units caps
    // head at the end of the text.
    std::string after(std::size_t match_end) const {
        const std::size_t size = text.size();
        if (units[size] - units[match_end] <= near_context) return piece(match_end, size);
        // The end of the longest head that is at most `length` long.
        const auto head = [&](std::size_t length) {
            return static_cast<std::size_t>(
                std::upper_bound(units.begin() + static_cast<long>(match_end), units.end(), units[match_end] + length) -
                units.begin() - 1);
        };
        const std::size_t shorter = head(near_context), longer = head(far_context);
        std::size_t end = longer;
        for (std::size_t i = shorter; i < longer; ++i)
            if (text[i] == U' ') {
                end = i;
                break;
            }
        return piece(match_end, end) + (end < size ? std::string(ellipsis) : std::string());
    }
};

std::size_t utf8_length_at(const std::string& text, std::size_t byte) {
    std::size_t at = byte;
    text_helpers::next_char(text, at);
    return at - byte;
}

// How many literal occurrences of a matched text start before each of its matches;
// each stretch of text is scanned once per distinct matched text.
class Occurrences {
public:
    explicit Occurrences(const std::string& text) : text_(text) {}

    // Calls for the same matched text must come in rising order of start, because position only
    // moves forward. It advances one character past each find, so overlaps count: in "aaaa",
    // matches of "aa" at 0 and 2 are numbered 0 and 2, the one at 1 being counted between them.
    uint32_t at(const std::string& matched, std::size_t start) {
        Entry& entry = entries_[matched];
        while (entry.position < start) {
            const std::size_t found = text_.find(matched, entry.position);
            if (found == std::string::npos || found >= start) break;
            ++entry.count;
            entry.position = found + utf8_length_at(text_, found);
        }
        const uint32_t occurrence = entry.count;
        entry.position = start + utf8_length_at(text_, start);
        ++entry.count;
        return occurrence;
    }

private:
    struct Entry {
        std::size_t position = 0;
        uint32_t count = 0;
    };
    const std::string& text_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace

ManuscriptSearchResults find_in_manuscript(store::Library& library, const std::string& book_id,
                                           const std::string& query, bool match_case, bool whole_word) {
    std::vector<store::ChapterTextRow> chapters;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        manuscript::current_revision(connection, book_id);
        chapters = store::chapter_texts(connection, book_id);
    }
    ManuscriptSearchResults results;
    const std::string needle = editor_text::collapse_whitespace(query);
    if (!needle.empty()) {
        const patterns::Pattern pattern = literal_pattern(needle, match_case);
        const patterns::Pattern& word = check_patterns::word_character();
        for (const auto& chapter : chapters) {
            const Subject subject(flatten_blocks(document::from_html(chapter.content_html).blocks).text);
            Occurrences occurrences(subject.utf8);
            patterns::for_each_whole(pattern, subject.utf8, [&](const patterns::Span& span) {
                const std::string matched = subject.utf8.substr(span.start, span.end - span.start);
                // Numbered by the text as it stands in the chapter, so a search that ignores case
                // counts "The" and "the" separately.
                const uint32_t occurrence = occurrences.at(matched, span.start);
                const std::size_t start = subject.index_of_byte(span.start), end = subject.index_of_byte(span.end);
                // The start and end of the chapter count as word boundaries, so a neighbour is
                // read only where there is one.
                if (whole_word && ((start > 0 && word.matches(subject.code_point(start - 1))) ||
                                   (end < subject.text.size() && word.matches(subject.code_point(end)))))
                    return;
                // Counting goes on past the limit, so the label gives the full total while the
                // list stops growing.
                ++results.count;
                if (results.hits.size() < max_search_hits)
                    results.hits.push_back({chapter.id, chapter.title, matched, occurrence, subject.before(start),
                                            subject.after(end)});
            });
        }
    }
    results.capped = results.count > max_search_hits;
    results.countLabel = find::match_count_text(results.count);
    return results;
}

}  // namespace quenbar::editorial::reader
