/*
 * Decides what the text before the caret and the characters just typed turn into together, and
 * returns the effect without carrying it out. apply joins both strings and tries the horizontal
 * rule, the block shortcuts, the mark rules and, if asked, typography; the first match wins.
 * Matching works on UTF-8 bytes, so the mark and typography rules pass their positions through
 * utf16_offset before they leave.
 */
#include "text/input_rules.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "shared/text_helpers.h"

namespace quenbar::input_rules {

namespace {

InputRuleEffect change_block(BlockChange change, bool join) {
    return InputRuleEffect{InputRuleEffect::changeBlock{std::move(change), join}};
}

bool wrapper_is(const InputContext& context, WrapperKind kind) {
    return context.before && context.before->kind == kind;
}

// The block shortcuts typed at the start of a block, ended by white space.
std::optional<InputRuleEffect> block_shortcut(const InputContext& context, std::string_view text) {
    // Walks from the front to find where the last character begins, since it may take several
    // bytes. For "## " last is 2 and the marker "##".
    std::size_t last = 0;
    char32_t last_char = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        last = pos;
        last_char = text_helpers::next_char(text, pos);
    }
    if (!text_helpers::is_white_space(last_char)) return std::nullopt;
    std::string_view marker = text.substr(0, last);

    // The number of signs is the heading level, so "## " gives 2. The marker is compared
    // untrimmed: white space before it rules out a heading, but not the quote and bullet markers
    // below.
    if (marker == "#" || marker == "##" || marker == "###") {
        return change_block(BlockChange{BlockChange::heading{static_cast<uint8_t>(marker.size())}}, false);
    }
    std::string_view bare = text_helpers::trim_white_space_start(marker);
    if (bare == ">") return change_block(BlockChange{BlockChange::blockquote{}}, wrapper_is(context, WrapperKind::quote));
    if (bare == "-" || bare == "*" || bare == "+") {
        return change_block(BlockChange{BlockChange::bulletList{}}, wrapper_is(context, WrapperKind::bullet));
    }
    // Two characters at least, because all_of is true for an empty range and a lone "." would pass
    // as a number.
    if (marker.size() >= 2 && marker.back() == '.') {
        std::string_view digits = marker.substr(0, marker.size() - 1);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            uint32_t number = 0;
            auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // Digits too large for 32 bits, such as 4294967296, give an error here and make no
            // list.
            if (error == std::errc() && end == digits.data() + digits.size()) {
                // Joins only when the number continues the list before: one that starts at 3 and
                // has 2 items takes "5. ", while "6. " starts a new list. The 64-bit sum cannot
                // wrap around to a small number.
                bool join = wrapper_is(context, WrapperKind::ordered) &&
                            uint64_t{context.before->start} + context.before->items == number;
                return change_block(BlockChange{BlockChange::orderedList{number}}, join);
            }
        }
    }
    if (marker.starts_with("```") || marker.starts_with("~~~")) {
        std::string_view language = marker.substr(3);
        // Also true for no letters at all, which gives a block without a language. "```js " names
        // "js"; a capital or digit rules the shortcut out.
        if (std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            std::optional<std::string> name;
            if (!language.empty()) name = std::string(language);
            return change_block(BlockChange{BlockChange::codeBlock{std::move(name)}}, false);
        }
    }
    return std::nullopt;
}

std::optional<InputRuleEffect> mark_rule(std::string_view text) {
    for (const MarkRule& rule : MARK_RULES()) {
        std::optional<patterns::Match> match;
        try {
            match = rule.pattern.find(text);
        } catch (const patterns::MatchError&) {
            // A pattern that cannot be evaluated counts as not matching, so typing goes on with
            // the next rule.
            continue;
        }
        if (!match) continue;
        // Both groups are read unchecked: every mark pattern must set groups 1 and 2 whenever it
        // matches.
        patterns::Span span = *match->group(1);
        patterns::Span content = *match->group(2);
        // Code may enclose white space alone; the other marks need something visible, or the next
        // rule is tried.
        bool applies = std::holds_alternative<Mark::code>(rule.mark.value) ||
                       !text_helpers::trim_white_space(text.substr(content.start, content.end - content.start)).empty();
        if (!applies) continue;
        return InputRuleEffect{InputRuleEffect::markText{rule.mark, utf16_offset(text, span.start),
                                                         utf16_offset(text, content.start),
                                                         utf16_offset(text, content.end)}};
    }
    return std::nullopt;
}

std::optional<InputRuleEffect> typography_rule(std::string_view text) {
    for (const pattern_tables::Replacement& rule : TYPOGRAPHY_RULES()) {
        std::optional<patterns::Match> match;
        try {
            match = rule.pattern.find(text);
        } catch (const patterns::MatchError&) {
            continue;
        }
        if (!match) continue;
        // A rule that must see context puts the part to replace in group 1; otherwise the whole
        // match is replaced.
        patterns::Span part = match->group(1).value_or(match->whole());
        // The effect has a start but no end, so the text behind the part is added to the
        // replacement. If the part is bytes 2 to 4 of 5, the last byte is carried over.
        return InputRuleEffect{InputRuleEffect::replaceText{
            utf16_offset(text, part.start), rule.replacement + std::string(text.substr(part.end))}};
    }
    return std::nullopt;
}

}  // namespace

const std::array<MarkRule, 7>& MARK_RULES() {
    static const std::array<MarkRule, 7> rules = [] {
        // MarkRule keeps a reference to its pattern, so this table must outlive the rules. Its
        // order has to agree with the marks listed below.
        const auto& p = pattern_tables::typing_marks();
        return std::array<MarkRule, 7>{{
            {p[0], Mark{Mark::bold{}}},
            {p[1], Mark{Mark::bold{}}},
            {p[2], Mark{Mark::italic{}}},
            {p[3], Mark{Mark::italic{}}},
            {p[4], Mark{Mark::strike{}}},
            {p[5], Mark{Mark::code{}}},
            {p[6], Mark{Mark::highlight{std::nullopt}}},
        }};
    }();
    return rules;
}

const std::array<pattern_tables::Replacement, 22>& TYPOGRAPHY_RULES() { return pattern_tables::typography(); }

uint32_t utf16_offset(std::string_view text, std::size_t byte_offset) {
    uint32_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = text_helpers::next_char(text, pos);
        // pos is already the end of c here, so a character that straddles byte_offset is not
        // counted. With "é😀x", offset 6 gives 1 + 2 = 3 and offset 4 gives 1.
        if (pos > byte_offset) break;
        units += c >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::optional<InputRuleEffect> apply(const InputContext& context, bool typography) {
    if (context.inCode) return std::nullopt;
    std::string text = context.textBefore + context.typed;
    // The whole text must match, so this works only at the start of a block. The dash form covers
    // two hyphens that already stand as one em dash.
    if (text == "---" || text == "\u2014-" || text == "___ " || text == "*** ") {
        return change_block(BlockChange{BlockChange::horizontalRule{}}, false);
    }
    if (!text.empty()) {
        if (auto effect = block_shortcut(context, text)) return effect;
    }
    if (auto effect = mark_rule(text)) return effect;
    if (typography) return typography_rule(text);
    return std::nullopt;
}

std::optional<InputRuleEffect> apply(const InputContext& context) { return apply(context, true); }

}  // namespace quenbar::input_rules
