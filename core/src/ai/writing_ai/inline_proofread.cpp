/*
 * Asks a model for show-don't-tell and cliché issues and turns its reply into marked spans. The
 * reply is parsed whole or, failing that, salvaged object by object; each item is then checked for
 * a requested type, a quote and an explanation, and its quote is located in the passage. Items
 * that fail are dropped singly, and only a reply without a readable list throws. Text is searched
 * by UTF-8 byte, but the spans returned count UTF-16 units from the chapter's blocks.
 */
#include "ai/writing_ai/inline_proofread.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <unicode/uchar.h>

#include "store/core_error.h"
#include "analysis/proofread.h"
#include "shared/safe_json.h"
#include "shared/text_helpers.h"
#include "ai/writing_catalogs.h"

namespace quenbar::writing_ai {
namespace {

using safe_json::Value;

constexpr const char* unreadable = "The model returned unreadable proofreading results. Try again.";
constexpr std::size_t most_issues = 5;

[[noreturn]] void refuse() { throw CoreError::refused(unreadable); }

bool has(const std::vector<ProofreadCheck>& checks, ProofreadCheck check) {
    return std::find(checks.begin(), checks.end(), check) != checks.end();
}

// The catalogue's issue label and colour of a check.
const ProofreadCheckInfo& info_of(ProofreadCheck check) {
    // Built on the first call and kept for the life of the program, so the references returned
    // stay valid.
    static const std::vector<ProofreadCheckInfo> infos = proofread::check_catalog();
    const auto it = std::find_if(infos.begin(), infos.end(), [&](const ProofreadCheckInfo& i) { return i.check == check; });
    if (it == infos.end()) throw std::logic_error("The proofreading catalogue lacks a check.");
    return *it;
}

void skip_space(std::string_view text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
}

// The end (one past the closing brace) of the object that opens at `at`, or nothing when
// the text ends first. Strings are skipped whole so braces inside them do not count.
std::optional<std::size_t> object_end(std::string_view text, std::size_t at) {
    // Braces and brackets share one counter, which reaches zero only at the partner of the opening
    // brace in well-formed text. Mismatched pairs are left for the JSON parser to reject.
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        else if (c == '{' || c == '[') ++depth;
        else if (c == '}' || c == ']') {
            if (--depth == 0) return i + 1;
        }
    }
    return std::nullopt;
}

// A reply cut off by the token limit still carries the issues it finished.
std::vector<Value> salvage(const std::string& reply) {
    // Anything before the first brace, such as a greeting or a code fence, is dropped. Offsets
    // from here on refer to the cleaned copy, not to `reply`.
    const auto brace = reply.find('{');
    if (brace == std::string::npos) refuse();
    const std::string text = safe_json::escape_control_chars(std::string_view(reply).substr(brace));
    std::size_t at = 1;
    skip_space(text, at);
    // Salvage needs "issues" to be the first key, whereas a reply that parses whole may hold it
    // anywhere.
    if (text.compare(at, 8, "\"issues\"") != 0) refuse();
    at += 8;
    skip_space(text, at);
    if (at >= text.size() || text[at] != ':') refuse();
    ++at;
    skip_space(text, at);
    if (at >= text.size() || text[at] != '[') refuse();
    ++at;
    std::vector<Value> kept;
    while (true) {
        skip_space(text, at);
        if (at >= text.size() || text[at] != '{') break;
        // No end means the reply stopped inside this object. For {"issues":[{A},{B the loop keeps
        // A, finds no end for B and stops.
        const auto end = object_end(text, at);
        if (!end) break;
        auto value = safe_json::parse_whole(std::string_view(text).substr(at, *end - at));
        if (!value) break;
        at = *end;
        skip_space(text, at);
        // An object counts only when a comma, the closing bracket, a code fence or the end of the
        // text follows it; anything else ends the salvage without it.
        if (at < text.size() && text[at] != ',' && text[at] != ']' && text.compare(at, 3, "```") != 0) break;
        kept.push_back(std::move(*value));
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        break;
    }
    // A complete reply with an empty list means no issues were found, but a broken one from which
    // nothing was saved is refused.
    if (kept.empty()) refuse();
    return kept;
}

std::vector<Value> reply_issues(const std::string& reply) {
    if (auto object = safe_json::parse_object(reply)) {
        const auto it = object->find("issues");
        if (it == object->end() || !it->is_array()) refuse();
        return std::vector<Value>(it->begin(), it->end());
    }
    return salvage(reply);
}

// Folds ASCII case and turns spaces and hyphens into underscores, so "Show-Dont Tell" becomes
// show_dont_tell. Unknown types give nothing, and the caller skips the item.
std::optional<ProofreadCheck> check_of(const std::string& type) {
    std::string t(text_helpers::trim_white_space(type));
    for (char& c : t) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == ' ' || c == '-') c = '_';
    }
    if (t == "cliche" || t == "clich\u00e9") return ProofreadCheck::cliche;
    if (t == "showdonttell" || t == "show_dont_tell") return ProofreadCheck::showDontTell;
    return std::nullopt;
}

// A member of the wrong type is treated as missing. The pointer leads into `object`, which must
// outlive it.
const std::string* text_member(const Value& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Paragraphs end at a line feed or U+2029.
std::vector<std::string_view> paragraphs(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') {
            out.push_back(text.substr(begin, i - begin));
            begin = ++i;
        } else if (text.compare(i, 3, "\u2029") == 0) {
            out.push_back(text.substr(begin, i - begin));
            // U+2029 takes three bytes in UTF-8.
            begin = i += 3;
        } else {
            ++i;
        }
    }
    // The last piece is added even when empty, so there is at least one paragraph and an index
    // here is also a block distance from the passage's start.
    out.push_back(text.substr(begin));
    return out;
}

bool ascii_punctuation_or_space(char32_t c) {
    // std::ispunct is defined only for unsigned char values and EOF, so the range test must come
    // first. Marks outside ASCII stay on the quote.
    return (c < 0x80 && std::ispunct(static_cast<int>(c))) || text_helpers::is_white_space(c);
}

std::string_view strip_marks(std::string_view text) {
    while (!text.empty()) {
        std::size_t pos = 0;
        if (!ascii_punctuation_or_space(text_helpers::next_char(text, pos))) break;
        text.remove_prefix(pos);
    }
    while (!text.empty()) {
        // Steps back over UTF-8 continuation bytes so that a whole character is examined and
        // removed.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t pos = start;
        if (!ascii_punctuation_or_space(text_helpers::next_char(text, pos))) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

bool alnum(char32_t c) { return u_isalnum(static_cast<UChar32>(c)); }

char32_t first_char(std::string_view text) {
    std::size_t pos = 0;
    return text_helpers::next_char(text, pos);
}

// `text` must not be empty, or the size would wrap around; callers pass a non-empty quote or the
// text before a match that is not at the start.
char32_t last_char(std::string_view text) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return text_helpers::next_char(text, start);
}

struct Place {
    std::size_t paragraph;
    // Counted from the start of the paragraph, not of the passage.
    std::size_t byte;
};

// Every occurrence of `quote` in the passage, as far as two: one is a place, two are doubt.
std::vector<Place> occurrences(const std::vector<std::string_view>& paras, std::string_view quote, bool whole_words) {
    std::vector<Place> found;
    const bool starts_word = alnum(first_char(quote));
    const bool ends_word = alnum(last_char(quote));
    for (std::size_t p = 0; p < paras.size() && found.size() < 2; ++p) {
        const std::string_view para = paras[p];
        // Moving on by one byte also counts overlapping matches: "aa" stands twice in "aaa" and is
        // therefore in doubt.
        for (auto at = para.find(quote); at != std::string_view::npos && found.size() < 2; at = para.find(quote, at + 1)) {
            if (whole_words) {
                // A neighbouring letter or digit matters only on a side where the quote itself has
                // one. "cat" is rejected inside "concatenate" because an "n" comes before it.
                if (starts_word && at > 0 && alnum(last_char(para.substr(0, at)))) continue;
                const auto after = at + quote.size();
                if (ends_word && after < para.size() && alnum(first_char(para.substr(after)))) continue;
            }
            found.push_back({p, at});
        }
    }
    return found;
}

// Tries the trimmed quote as it stands, then without its outer punctuation, since models often add
// quote marks or a full stop. The second try demands whole words because the shorter text could
// match by accident. Paragraphs are searched one at a time, so a quote that crosses a break is not
// found.
std::optional<TextSpan> locate(const std::string& passage, const DocPosition& start, const std::string& quote_text) {
    const auto paras = paragraphs(passage);
    const std::string_view first = text_helpers::trim_white_space(quote_text);
    std::string_view quote = first;
    auto found = occurrences(paras, first, false);
    if (found.size() > 1) return std::nullopt;
    if (found.empty()) {
        const std::string_view second = strip_marks(first);
        // With nothing stripped, a second search could only fail again.
        if (second.empty() || second == first) return std::nullopt;
        found = occurrences(paras, second, true);
        if (found.size() != 1) return std::nullopt;
        quote = second;
    }
    const Place place = found.front();
    const std::string_view para = paras[place.paragraph];
    // The passage may start inside a block, so only its first paragraph is shifted. With a start
    // at block 4, offset 10, a match at unit 3 of the first paragraph begins at 13 in block 4; in
    // the second paragraph it begins at 3 in block 5.
    const uint32_t shift = place.paragraph == 0 ? start.offset : 0;
    const uint32_t begin = text_helpers::utf16_length(para.substr(0, place.byte)) + shift;
    return TextSpan{static_cast<uint32_t>(start.block + place.paragraph), begin,
                    begin + text_helpers::utf16_length(quote)};
}

}  // namespace

WritingPrompt proofread_request(const std::string& text, const std::string& language,
                                const std::vector<ProofreadCheck>& checks) {
    std::string system = writing_catalogs::text(writing_catalogs::writing_policy(), "inlineProofread");
    if (!has(checks, ProofreadCheck::cliche)) system += "\nOnly return show_dont_tell issues.";
    if (!has(checks, ProofreadCheck::showDontTell)) system += "\nOnly return cliche issues.";
    if (!language.empty() && language != "und")
        system += "\nWrite explanations and suggestions in " + language + ". Preserve each exact quote.";
    // A reply that reaches the limit of 800 tokens may end in mid-object, which is the case
    // salvage handles.
    return WritingPrompt{std::move(system), "Passage:\n\n" + text, 800, 0.2, true};
}

std::vector<ProofreadIssue> parse_proofread_reply(const std::string& text, const DocPosition& start,
                                                  const std::string& reply, const std::vector<ProofreadCheck>& checks) {
    std::vector<ProofreadIssue> issues;
    for (const Value& item : reply_issues(reply)) {
        // The limit counts accepted issues, so rejected items do not use up places.
        if (issues.size() == most_issues) break;
        const std::string* type = text_member(item, "type");
        if (!type) continue;
        const auto check = check_of(*type);
        // The prompt already asks for the wanted checks only, but the model may ignore that.
        if (!check || !has(checks, *check)) continue;
        const std::string* quote = text_member(item, "text");
        const std::string* explanation = text_member(item, "explanation");
        if (!quote || !explanation || text_helpers::trim_white_space(*quote).empty() ||
            text_helpers::trim_white_space(*explanation).empty())
            continue;
        const auto span = locate(text, start, *quote);
        if (!span) continue;
        // Two quotes that differ only in their outer marks can land on the same span. The same
        // span under the other check is kept as a separate issue.
        const bool repeated = std::any_of(issues.begin(), issues.end(), [&](const ProofreadIssue& issue) {
            return issue.check == *check && issue.span == *span;
        });
        if (repeated) continue;
        const ProofreadCheckInfo& shown = info_of(*check);
        std::optional<std::string> suggestion;
        if (const std::string* s = text_member(item, "suggestion")) suggestion = *s;
        issues.push_back(ProofreadIssue{*check, *span, shown.issueLabel, shown.colorHex,
                                        std::string(text_helpers::trim_white_space(*explanation)), std::move(suggestion)});
    }
    return issues;
}

}  // namespace quenbar::writing_ai
