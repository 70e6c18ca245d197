/*
 * Finds the names of story-bible entries in chapter text and reports them as snippets or as
 * counts. A name and its aliases become patterns, longest first; match_names runs them over a
 * text, keeps the hits that stand as whole words and resolves overlaps. Both reports rest on that
 * one function, so a change to its rules moves the chapter list and the heat map alike. Spans are
 * byte offsets into UTF-8, while lengths shown or limited are counted in characters or UTF-16
 * units.
 */
#include "bible/mentions.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "bible/bible.h"
#include "text/editor_text.h"
#include "shared/pattern_tables.h"
#include "shared/text_helpers.h"

namespace quenbar::mentions {
namespace {

// Counts code points rather than bytes, so an accented letter stored as two bytes still counts
// once.
size_t char_count(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size();) {
        text_helpers::next_char(text, pos);
        ++count;
    }
    return count;
}

// ICU's Alphabetic property or a number of any kind.
bool is_word_char(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const int8_t type = u_charType(code);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool in_script_class(std::string_view character) {
    return pattern_tables::no_word_space_script().find_whole(character, 0, patterns::Utf::checked).has_value();
}

// The character that ends just before byte `end`.
std::string_view char_before(std::string_view text, size_t end) {
    size_t start = end;
    while (start > 0) {
        --start;
        // UTF-8 continuation bytes have the bit form 10xxxxxx; the walk back stops at the first
        // byte that is not one, the start of the character.
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    return text.substr(start, end - start);
}

std::string_view char_at(std::string_view text, size_t start) {
    size_t pos = start;
    text_helpers::next_char(text, pos);
    return text.substr(start, pos - start);
}

char32_t scalar(std::string_view character) {
    size_t pos = 0;
    return text_helpers::next_char(character, pos);
}

// The edge holds at the start of the text, after a character that is no word character, or when
// the match itself begins in a script without word spaces. "Ann" inside "Joanna" fails, because an
// "o" stands before it.
bool leading_edge(std::string_view text, const patterns::Span& span) {
    if (span.start == 0) return true;
    if (!is_word_char(scalar(char_before(text, span.start)))) return true;
    return in_script_class(char_at(text, span.start));
}

bool trailing_edge(std::string_view text, const patterns::Span& span) {
    if (span.end >= text.size()) return true;
    if (!is_word_char(scalar(char_at(text, span.end)))) return true;
    return in_script_class(char_before(text, span.end));
}

uint32_t utf16_units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

constexpr uint32_t kSnippetReach = 80;

// Widens the match by up to 80 UTF-16 units on each side, whole characters only, and marks with an
// ellipsis just the sides where text was cut off.
std::string snippet(const std::string& text, const patterns::Span& span) {
    size_t start = span.start;
    uint32_t units = 0;
    while (start > 0) {
        const auto before = char_before(text, start);
        const uint32_t more = utf16_units(scalar(before));
        // A character that needs two units is left out when only one remains, so a side may stop
        // at 79.
        if (units + more > kSnippetReach) break;
        units += more;
        start -= before.size();
    }
    size_t end = span.end;
    units = 0;
    while (end < text.size()) {
        const auto next = char_at(text, end);
        const uint32_t more = utf16_units(scalar(next));
        if (units + more > kSnippetReach) break;
        units += more;
        end += next.size();
    }
    std::string out;
    if (start > 0) out += "…";
    out.append(text, start, end - start);
    if (end < text.size()) out += "…";
    return out;
}

std::string plural(uint64_t count) { return count == 1 ? "" : "s"; }

// The bounds 2, 5 and 10 are repeated as text in the legend of character_appearances; change both
// together.
uint8_t level_of(uint32_t count) {
    if (count == 0) return 0;
    if (count <= 2) return 1;
    if (count <= 5) return 2;
    if (count <= 10) return 3;
    return 4;
}

}  // namespace

std::vector<NamePattern> name_patterns(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
    // The sort is stable, so among names of equal length the given order stays, with the entry's
    // own name ahead of its aliases.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return char_count(a) > char_count(b); });
    std::vector<NamePattern> patterns;
    std::vector<std::string> seen;
    for (const auto& name : names) {
        // Only identical spellings are dropped here. "Ann" and "ann" both become patterns, and
        // match_names later discards the second hit at the same place.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        try {
            patterns.emplace_back(name, false);
        } catch (const CoreError&) {
            // A name the engine cannot take is left out of the matching.
        }
    }
    return patterns;
}

std::vector<NamePattern> sorted_names(std::string_view name, std::string_view aliases) {
    std::vector<std::string> names{std::string(text_helpers::trim_white_space(name))};
    for (auto& piece : bible::alias_pieces(aliases)) names.push_back(std::move(piece));
    return name_patterns(std::move(names));
}

Appearances entry_mentions(store::Library& library, const std::string& entry_id,
                           const std::optional<LiveChapter>& live) {
    std::vector<bible::ChapterText> chapters;
    bible::StoredEntry entry;
    {
        auto lock = library.lock();
        entry = bible::load_entry(lock.connection(), entry_id);
        chapters = bible::load_chapter_html(lock.connection(), entry.project_id, live);
    }
    const auto names = sorted_names(entry.name, bible::aliases_text(entry.data));
    Appearances result;
    for (const auto& chapter : chapters) {
        std::string joined;
        for (size_t i = 0; i < chapter.paragraphs.size(); ++i) {
            // The space keeps words of neighbouring paragraphs apart; without it "Ann" before
            // "Lee" would read "AnnLee" and fail the edge test.
            if (i > 0) joined += ' ';
            joined += chapter.paragraphs[i];
        }
        const std::string text = editor_text::collapse_whitespace(joined);
        const auto spans = bible::match_names(names, text);
        if (spans.empty()) continue;
        // The spans come sorted by start, so the front one is the earliest mention. The snippet
        // must use the same collapsed text that was searched, or its offsets would not fit.
        result.items.push_back(Appearance{chapter.id, chapter.title, snippet(text, spans.front())});
    }
    const size_t n = result.items.size();
    if (n > 0) {
        result.label = "Appears in " + std::to_string(n) + " chapter" + plural(n);
    } else {
        result.label = "Not yet mentioned in manuscript";
        result.empty = "“" + entry.name + "” hasn’t been mentioned in any chapter yet.";
    }
    return result;
}

HeatMap character_appearances(store::Connection& connection, const std::string& book_id,
                              const std::optional<LiveChapter>& live, uint32_t minimum_length) {
    const auto chapters = bible::load_chapter_html(connection, book_id, live);
    const auto entries = bible::list_entries(connection, book_id);
    HeatMap map;
    for (const auto& entry : entries) {
        if (entry.type != EntryType::character) continue;
        std::vector<std::string> names;
        const std::string name(text_helpers::trim_white_space(entry.name));
        // The minimum is tested on the trimmed name. With a minimum of 0 even an empty name passes
        // here, but name_patterns drops it.
        if (char_count(name) >= minimum_length) names.push_back(name);
        for (auto& piece : bible::alias_pieces(bible::aliases_text(entry.data)))
            if (char_count(piece) >= minimum_length) names.push_back(std::move(piece));
        const auto patterns = name_patterns(std::move(names));
        HeatRow row{.name = entry.name};
        for (const auto& chapter : chapters) {
            uint32_t count = 0;
            // Paragraphs are searched one at a time, so a name split between two of them is not
            // counted.
            for (const auto& paragraph : chapter.paragraphs)
                count += static_cast<uint32_t>(bible::match_names(patterns, paragraph).size());
            MentionCell cell{.count = count, .level = level_of(count)};
            if (count > 0)
                cell.tooltip = entry.name + " mentioned " + std::to_string(count) + "× in " + chapter.title;
            // A cell is added even for a count of zero, because cells and map.chapters are matched
            // by position.
            row.cells.push_back(std::move(cell));
        }
        map.rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < chapters.size(); ++i)
        map.chapters.push_back(HeatChapter{std::to_string(i + 1), chapters[i].title});
    map.summary = std::to_string(map.rows.size()) + " character" + plural(map.rows.size()) + " across " +
                  std::to_string(chapters.size()) + " chapter" + plural(chapters.size());
    map.legend = {{"0", 0}, {"1–2", 1}, {"3–5", 2}, {"6–10", 3}, {"11+", 4}};
    if (map.rows.empty())
        map.empty = EmptyState{"No characters in Story Bible",
                               "Add character entries in the Story Bible tab and their appearances in each chapter "
                               "will be tracked here."};
    return map;
}

HeatMap appearances_view(store::Library& library, const std::string& book_id, const std::optional<LiveChapter>& live) {
    auto lock = library.lock();
    return character_appearances(lock.connection(), book_id, live, 0);
}

}  // namespace quenbar::mentions

namespace quenbar::bible {

// Gathers the hits of all patterns, then keeps a set without overlaps. In "Ann Lee met Lee" the
// names "Ann Lee", "Ann" and "Lee" give 0–7, 0–3, 4–7 and 12–15; 0–7 and 12–15 remain. The edge
// tests live in the unnamed namespace above, so this function has to stay in the same source file.
std::vector<patterns::Span> match_names(const std::vector<mentions::NamePattern>& names, std::string_view text) {
    std::vector<patterns::Span> spans;
    for (const auto& name : names) {
        for (const auto& [start, end] : find::regex_matches(name, text)) {
            const patterns::Span span{start, end};
            if (mentions::leading_edge(text, span) && mentions::trailing_edge(text, span)) spans.push_back(span);
        }
    }
    std::sort(spans.begin(), spans.end(), [](const patterns::Span& a, const patterns::Span& b) {
        // At the same start the longer span sorts first, which lets the full name win over its own
        // first word.
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::vector<patterns::Span> kept;
    // Comparing with the last kept span is enough because the starts ascend; a span that begins
    // exactly where the last one ended is accepted.
    for (const auto& span : spans)
        if (kept.empty() || span.start >= kept.back().end) kept.push_back(span);
    return kept;
}

// The plural is a plain added "s", so the noun must be one that forms it that way.
std::string count_noun(uint64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace quenbar::bible
