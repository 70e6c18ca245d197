// Filling interface templates: "{name}" takes a value, "{name, plural, ...}" picks
// a branch by the count's plural category or an exact "=n"; "#" in the chosen
// branch stands for the value. There is no escape: a stray "}" is plain text and
// anything that does not read as a placeholder is kept as written.

#include <optional>

#include "localization/localization.h"
#include "localization/tables.h"
#include "shared/text_helpers.h"

namespace quenbar::localization {
namespace {

using text_helpers::trim_white_space;

// The position of the "}" that closes the "{" at `open`, counting nested braces.
std::optional<std::size_t> matching_brace(std::string_view text, std::size_t open) {
    // The caller passes the position of a "{", which lifts the depth to 1 at once, so the depth
    // returns to 0 only at its partner.
    int depth = 0;
    for (std::size_t pos = open; pos < text.size(); ++pos) {
        if (text[pos] == '{') {
            ++depth;
        } else if (text[pos] == '}' && --depth == 0) {
            return pos;
        }
    }
    return std::nullopt;
}

// An optional "+" and one or more ASCII digits, without overflow.
std::optional<uint64_t> read_unsigned(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Also reached by a lone "+", which is no number.
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, so the value never wraps: 18446744073709551615 is still read,
        // and one more gives none.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // An empty search text would be found at each position without end. Languages with an empty
    // group mark rely on this.
    if (from.empty()) return;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Steps over the inserted text, so a replacement that contains the search text is not
        // replaced again.
        pos += to.size();
    }
}

// The count a plural value stands for, written with the language's grouping and digits.
std::optional<uint64_t> read_count(std::string_view value, std::string_view language) {
    // Undoes the formatting of a displayed count: with "," as the group mark, "1,234" becomes
    // "1234" and then the number 1234. Text that is still not a plain number gives none.
    const NumberFormat& format = number_format(language);
    std::string text(trim_white_space(value));
    replace_all(text, format.group, "");
    for (int d = 0; d < 10; ++d) {
        const std::string ascii(1, static_cast<char>('0' + d));
        if (format.digits[d] != ascii) replace_all(text, format.digits[d], ascii);
    }
    return read_unsigned(text);
}

std::string_view category_name(PluralCategory category) {
    switch (category) {
    case PluralCategory::zero: return "zero";
    case PluralCategory::one: return "one";
    case PluralCategory::two: return "two";
    case PluralCategory::few: return "few";
    case PluralCategory::many: return "many";
    case PluralCategory::other: break;
    }
    return "other";
}

// The branch body a plural selection chooses, or none when its options are
// malformed or no branch applies.
std::optional<std::string_view> choose_branch(std::string_view options, std::optional<uint64_t> count,
                                              std::string_view language) {
    // Without a readable count the category is empty and both count tests below are skipped,
    // leaving only "other" to choose.
    std::string_view category = count ? category_name(plural_category(language, *count)) : std::string_view();
    std::optional<std::string_view> category_branch;
    std::optional<std::string_view> fallback;
    std::size_t pos = 0;
    while (true) {
        std::string_view rest = text_helpers::trim_white_space_start(options.substr(pos));
        if (rest.empty()) break;
        // rest is a tail of options, so the difference in size is the position of the next
        // selector.
        pos = options.size() - rest.size();
        const std::size_t open = options.find('{', pos);
        // Leftover text without a body spoils the whole selection, even when a fitting category
        // was seen before it.
        if (open == std::string_view::npos) return std::nullopt;
        const auto close = matching_brace(options, open);
        if (!close) return std::nullopt;
        const std::string_view selector = trim_white_space(options.substr(pos, open - pos));
        const std::string_view body = options.substr(open + 1, *close - open - 1);
        pos = *close + 1;
        if (count && selector.starts_with('=')) {
            const auto exact = read_unsigned(selector.substr(1));
            // An exact number returns at once, so "=1" beats "one" even when "one" is written
            // first. The options after it are then not checked.
            if (exact && *exact == *count) return body;
        }
        // Only remembered, since a later "=n" may still win; of two branches with the same
        // selector the last one counts.
        if (count && selector == category) category_branch = body;
        if (selector == "other") fallback = body;
    }
    return category_branch ? category_branch : fallback;
}

// When a name occurs twice, the first value is used.
const TemplateValue* find_value(const std::vector<TemplateValue>& values, std::string_view name) {
    for (const TemplateValue& value : values) {
        if (value.name == name) return &value;
    }
    return nullptr;
}

}  // namespace

// Copies plain text up to each "{", then handles the placeholder up to its matching "}". For "{n,
// plural, one {# word} other {# words}}" with n as "5" in English, the count 5 picks "# words" and
// the result is "5 words".
std::string render_template(std::string_view template_text, const std::vector<TemplateValue>& values,
                            std::string_view language) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = template_text.find('{', pos);
        if (open == std::string_view::npos) {
            out.append(template_text.substr(pos));
            return out;
        }
        out.append(template_text.substr(pos, open - pos));
        const auto close = matching_brace(template_text, open);
        if (!close) {
            // With no closing brace the rest of the template is copied as it stands, including any
            // placeholders further on.
            out.append(template_text.substr(open));
            return out;
        }
        const std::string_view whole = template_text.substr(open, *close - open + 1);
        const std::string_view inner = whole.substr(1, whole.size() - 2);
        pos = *close + 1;

        const std::size_t comma = inner.find(',');
        const std::string_view name = trim_white_space(inner.substr(0, comma));
        const TemplateValue* value = find_value(values, name);
        if (comma == std::string_view::npos) {
            if (!value) {
                out.append(whole);
            } else if (value->translate) {
                // The value is itself an interface key, and lookup falls back to the English
                // wording.
                out.append(lookup(value->text, language));
            } else {
                // Appended to the output and not to the template, so braces inside a value are not
                // read as placeholders here.
                out.append(value->text);
            }
            continue;
        }
        const std::string_view rest = inner.substr(comma + 1);
        const std::size_t second = rest.find(',');
        const std::string_view type = trim_white_space(rest.substr(0, second));
        // Another type, an unknown name or a missing option list leaves the placeholder visible as
        // written.
        if (type != "plural" || !value || second == std::string_view::npos) {
            out.append(whole);
            continue;
        }
        const std::string_view options = trim_white_space(rest.substr(second + 1));
        const auto body = choose_branch(options, read_count(value->text, language), language);
        if (!body) {
            out.append(whole);
            continue;
        }
        // The branch is rendered before "#" is replaced, so a nested plural has already put its
        // own value in place of its own "#".
        std::string rendered = render_template(*body, values, language);
        // Uses the value's text and not the parsed count, which keeps its digits and grouping as
        // the caller wrote them.
        replace_all(rendered, "#", value->text);
        out.append(rendered);
    }
}

}  // namespace quenbar::localization
