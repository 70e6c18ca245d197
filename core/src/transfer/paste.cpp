/*
 * Turns typed emphasis into marks and addresses into links, and decides which addresses get a link
 * target. convert_paste runs the mark rules one after another over each block that is not a code
 * block, then the links; each pass rebuilds the run list through append, which joins neighbours
 * with equal marks. link_target is the common test for addresses, used by apply_links directly and
 * by trailing_link through find_links. Offsets are UTF-8 bytes until trailing_link converts its
 * result to UTF-16 units.
 */
#include "transfer/paste.h"

#include <array>
#include <string>
#include <unordered_set>

#include "text/link_finder.h"
#include "shared/pattern_tables.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "top_level_domains.h"
#include "shared/url.h"

namespace quenbar::paste {

namespace {

// One name a line; the empty text is no name, so a host ending in a dot has no
// top-level domain.
std::unordered_set<std::string> split_names(std::string_view list) {
    std::unordered_set<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start) names.emplace(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

constexpr std::array<std::string_view, 10> accepted_schemes = {"http", "https", "ftp", "ftps", "mailto",
                                                              "tel",  "sms",   "callto", "cid", "xmpp"};

// Steps back over continuation bytes (10xxxxxx) to the lead byte and decodes from there. For "é",
// bytes C3 A9, it passes A9 and decodes at C3.
std::optional<char32_t> last_char(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::size_t pos = text.size();
    while (pos > 0 && (static_cast<unsigned char>(text[pos - 1]) & 0xC0) == 0x80) --pos;
    if (pos > 0) --pos;
    return text_helpers::next_char(text, pos);
}

std::optional<char32_t> char_before(std::string_view text, std::size_t at) { return last_char(text.substr(0, at)); }

// Appends text with the marks, joining the last run when its marks are the same.
void append(std::vector<TextRun>& runs, std::string_view text, const std::vector<Mark>& marks) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().marks == marks) {
        runs.back().text += text;
        return;
    }
    runs.push_back(TextRun{std::string(text), marks});
}

// A mark already present is not added again, so text marked twice keeps a mark list equal to its
// neighbour's and append can join them.
std::vector<Mark> with_mark(std::vector<Mark> marks, const Mark& mark) {
    for (const Mark& m : marks)
        if (m == mark) return marks;
    marks.push_back(mark);
    return marks;
}

bool has_code(const TextRun& run) {
    for (const Mark& m : run.marks)
        if (std::holds_alternative<Mark::code>(m.value)) return true;
    return false;
}

bool has_link(const TextRun& run) {
    for (const Mark& m : run.marks)
        if (std::holds_alternative<Mark::link>(m.value)) return true;
    return false;
}

// The mark at index r belongs to rule r of pattern_tables::paste_marks(), so both lists must keep
// the same order and this one must not be shorter. Bold and italic take two entries each.
const std::array<Mark, 7>& rule_marks() {
    static const std::array<Mark, 7> marks{Mark{Mark::bold{}},   Mark{Mark::bold{}}, Mark{Mark::italic{}},
                                           Mark{Mark::italic{}}, Mark{Mark::strike{}}, Mark{Mark::code{}},
                                           Mark{Mark::highlight{}}};
    return marks;
}

// Runs one pattern over all runs, replacing each accepted match by its first group with the mark
// added. In "a **b** c", a match of 2..7 with group 4..5 gives "a ", then a marked "b", and leaves
// " c" for the tail. `previous` carries the last character across run borders, so a match at the
// start of a run still knows what stands before it.
std::vector<TextRun> apply_rule(const std::vector<TextRun>& runs, const patterns::Pattern& pattern, const Mark& mark,
                                std::optional<char32_t> before) {
    std::vector<TextRun> out;
    std::optional<char32_t> previous = before;
    for (const TextRun& run : runs) {
        // Code stays as typed, but its last character still counts as the one before the next run.
        if (has_code(run)) {
            append(out, run.text, run.marks);
            previous = last_char(run.text).has_value() ? last_char(run.text) : previous;
            continue;
        }
        std::size_t copied = 0;
        std::size_t from = 0;
        std::optional<patterns::Match> match;
        try {
            while (from <= run.text.size() && (match = pattern.find(run.text, from))) {
                const patterns::Span whole = match->whole();
                const patterns::Span inner = *match->group(1);
                const std::optional<char32_t> ahead = whole.start == 0 ? previous : char_before(run.text, whole.start);
                const std::string_view content = std::string_view(run.text).substr(inner.start, inner.end - inner.start);
                // A match counts only at the very start or after white space, and only with
                // something other than white space inside. A refused match does not move `copied`,
                // so its text goes out later unchanged.
                if ((!ahead || text_helpers::is_white_space(*ahead)) && !text_helpers::trim_white_space(content).empty()) {
                    append(out, std::string_view(run.text).substr(copied, whole.start - copied), run.marks);
                    append(out, content, with_mark(run.marks, mark));
                    copied = whole.end;
                }
                // After an empty match the search must move on by one, or it would find the same
                // place forever.
                from = whole.end > whole.start ? whole.end : whole.end + 1;
            }
        } catch (const patterns::MatchError&) {
            // What the engine gives up on stays as typed.
        }
        // Copies what follows the last accepted match, which is the whole run when there was none
        // or the engine gave up before one.
        append(out, std::string_view(run.text).substr(copied), run.marks);
        // Taken from the run as typed, not from the output, so a removed closing delimiter still
        // counts as the character before the next run.
        if (auto last = last_char(run.text)) previous = last;
    }
    return out;
}

std::vector<TextRun> apply_links(const std::vector<TextRun>& runs) {
    std::vector<TextRun> out;
    for (const TextRun& run : runs) {
        // Code and runs already linked pass through, so an existing link keeps its own target.
        if (has_code(run) || has_link(run)) {
            append(out, run.text, run.marks);
            continue;
        }
        std::size_t copied = 0;
        for (const link_finder::Hit& hit : link_finder::find(run.text)) {
            const std::string_view address = std::string_view(run.text).substr(hit.start, hit.end - hit.start);
            const auto target = link_target(address, hit.email);
            if (!target) continue;
            // Relies on hits in ascending order without overlap, as hit.start - copied is
            // unsigned. An address without a target was skipped above and goes out as plain text
            // here.
            append(out, std::string_view(run.text).substr(copied, hit.start - copied), run.marks);
            append(out, address, with_mark(run.marks, Mark{Mark::link{*target}}));
            copied = hit.end;
        }
        append(out, std::string_view(run.text).substr(copied), run.marks);
    }
    return out;
}

bool in_set(std::string_view label) { return !label.empty() && is_top_level_domain(label); }

}  // namespace

Document convert_paste(Document fragment, const std::optional<std::string>& before) {
    const auto& rules = pattern_tables::paste_marks();
    for (std::size_t i = 0; i < fragment.blocks.size(); ++i) {
        DocBlock& block = fragment.blocks[i];
        if (std::holds_alternative<BlockType::codeBlock>(block.kind.value)) continue;
        // Only the first block continues the text in front of the paste; later blocks start
        // afresh, with no character before them.
        const std::optional<char32_t> ahead = i == 0 && before ? last_char(*before) : std::nullopt;
        // Each rule works on the runs left by the one before. The code rule comes sixth, so its
        // runs are left alone by the highlight rule and by the links after it.
        for (std::size_t r = 0; r < rules.size(); ++r) block.runs = apply_rule(block.runs, rules[r], rule_marks()[r], ahead);
        block.runs = apply_links(block.runs);
    }
    return fragment;
}

std::optional<std::string> link_target(std::string_view text, bool email) {
    if (email) return "mailto:" + std::string(text);
    const std::size_t colon = text.find(':');
    bool own_scheme = colon != std::string_view::npos && colon > 0;
    for (std::size_t i = 0; own_scheme && i < colon; ++i) {
        const char c = text[i];
        own_scheme = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    const std::string candidate = own_scheme ? std::string(text) : "http://" + std::string(text);
    const auto parsed = url::parse(candidate);
    if (!parsed) return std::nullopt;
    bool accepted = false;
    for (std::string_view scheme : accepted_schemes) accepted = accepted || parsed->scheme == scheme;
    if (!accepted) return std::nullopt;
    if (own_scheme) return candidate;
    if (!parsed->host || parsed->host->find('.') == std::string::npos) return std::nullopt;
    const std::string& host = *parsed->host;
    if (in_set(std::string_view(host).substr(host.rfind('.') + 1))) return candidate;
    // Second try with the label as typed, cut before the first of / : ? #, for when the parsed
    // host's last label is not in the list. "Example.COM/a" gives "Example.COM", then "com".
    const std::string_view written = text.substr(0, text.find_first_of("/:?#"));
    const std::size_t dot = written.rfind('.');
    if (dot != std::string_view::npos && in_set(text::to_lower(written.substr(dot + 1)))) return candidate;
    return std::nullopt;
}

std::optional<std::string> find_links(const std::string& text) {
    const std::string_view trimmed = text_helpers::trim_white_space(text);
    const auto hits = link_finder::find(trimmed);
    // The first hit must cover the trimmed text from end to end; "see example.com" fails because
    // its hit starts at 4.
    if (hits.empty() || hits.front().start != 0 || hits.front().end != trimmed.size()) return std::nullopt;
    return link_target(trimmed, hits.front().email);
}

std::optional<LinkSpan> trailing_link(const std::string& text) {
    const std::optional<char32_t> last = last_char(text);
    if (!last || !text_helpers::is_white_space(*last)) return std::nullopt;
    const std::string_view rest = text_helpers::trim_white_space_end(text);
    std::size_t word_start = 0;
    for (std::size_t pos = 0; pos < rest.size();) {
        const char32_t c = text_helpers::next_char(rest, pos);
        // pos already stands behind the white space here, so after the loop word_start is the
        // start of the last word.
        if (text_helpers::is_white_space(c)) word_start = pos;
    }
    std::string_view word = rest.substr(word_start);
    // The size test keeps one lone bracket from counting as both ends. For "(example.com) " the
    // brackets fall away and the span is 1..12.
    if (word.size() >= 2 && ((word.front() == '[' && word.back() == ']') || (word.front() == '(' && word.back() == ')'))) {
        word = word.substr(1, word.size() - 2);
        ++word_start;
    }
    const auto target = find_links(std::string(word));
    if (!target) return std::nullopt;
    // word_start counts bytes, the span UTF-16 units: in "é example.com " the word starts at byte
    // 3 but at unit 2.
    const uint32_t start = text_helpers::utf16_length(rest.substr(0, word_start));
    return LinkSpan{start, start + text_helpers::utf16_length(word), *target};
}

bool is_top_level_domain(std::string_view label) {
    // Built on the first call and kept. Only the label is lower-cased, so the embedded names must
    // be lower case already.
    static const std::unordered_set<std::string> names = split_names(embedded::top_level_domains());
    return names.contains(text::to_lower(label));
}

}  // namespace quenbar::paste
