/*
 * Copies the text between placeholders straight through and looks each accepted name up in the
 * caller's map. The search loop hands a "{{" to a scanner, which either yields the name and the
 * end offset or rejects the spot, and then the braces stay as literal text.
 */
#include "shared/placeholders.h"

#include <unicode/uchar.h>

#include "shared/text_helpers.h"

namespace quenbar::ai_reports {
namespace {

// Letters, marks, decimal digits and connector punctuation, as a Unicode \w.
bool is_word_char(char32_t c) {
    const int category = u_charType(static_cast<UChar32>(c));
    return (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK) & U_MASK(category);
}

// The end of "{{name}}" starting at `at`, or npos.
std::size_t placeholder_end(std::string_view text, std::size_t at, std::string_view& name) {
    if (text.substr(at, 2) != "{{") return std::string_view::npos;
    std::size_t pos = at + 2;
    const std::size_t name_start = pos;
    while (pos < text.size()) {
        std::size_t next = pos;
        // A malformed byte reads as U+FFFD, which is no word character, so it ends the name. `pos`
        // must stay before the refused character for the "}}" test below.
        if (!is_word_char(text_helpers::next_char(text, next))) break;
        pos = next;
    }
    if (pos == name_start || text.substr(pos, 2) != "}}") return std::string_view::npos;
    name = text.substr(name_start, pos - name_start);
    return pos + 2;
}

}  // namespace

std::string fill_placeholders(std::string_view text, const PlaceholderMap& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t at = text.find("{{"); at != std::string_view::npos; at = text.find("{{", at)) {
        std::string_view name;
        const std::size_t end = placeholder_end(text, at, name);
        if (end == std::string_view::npos) {
            // One byte on, not two: in "{{{name}}" offset 0 is rejected and offset 1 matches,
            // giving "{" and the value.
            ++at;
            continue;
        }
        out.append(text.substr(copied, at - copied));
        if (const auto it = values.find(name); it != values.end()) out += it->second;
        copied = at = end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace quenbar::ai_reports
