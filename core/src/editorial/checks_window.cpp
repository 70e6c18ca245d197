/*
 * Normalizes passages and widens a match to a window of context, moving by whole UTF-8 characters
 * while counting UTF-16 units.
 */
#include "editorial/checks.h"
#include "editorial/spacing.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::checks {

namespace {

// Needs pos above zero, since it steps back before testing. From the end of a two-byte character
// it passes the continuation byte and stops on the lead byte.
std::size_t previous_start(std::string_view text, std::size_t pos) {
    do --pos;
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
    return pos;
}

uint32_t units_of(char32_t c) { return c > 0xFFFF ? 2 : 1; }

}  // namespace

std::string normalize_passage(std::string_view text) { return spacing::collapse(spacing::nfc(text)); }

std::pair<std::size_t, std::size_t> context_window(std::string_view text, std::size_t start, std::size_t end,
                                                   uint32_t before, uint32_t after, bool snap) {
    constexpr uint32_t snap_limit = 94;
    std::size_t from = std::min(start, text.size());
    uint32_t counted = 0;
    while (from > 0) {
        const std::size_t prev = previous_start(text, from);
        std::size_t at = prev;
        const char32_t c = text_helpers::next_char(text, at);
        // With snap, the window grows past its budget up to the next white space. For a budget of
        // 40 inside an unbroken string, it stops once the count passes 94.
        if (counted >= before && (!snap || text_helpers::is_white_space(c) || counted > snap_limit)) break;
        counted += units_of(c);
        from = prev;
    }
    std::size_t to = std::max(from, std::min(end, text.size()));
    counted = 0;
    while (to < text.size()) {
        std::size_t next = to;
        const char32_t c = text_helpers::next_char(text, next);
        if (counted >= after && (!snap || text_helpers::is_white_space(c) || counted > snap_limit)) break;
        counted += units_of(c);
        to = next;
    }
    return {from, to};
}

}  // namespace quenbar::editorial::checks
