/*
 * Builds the story timeline and the subplot grid from one list of cards, without writing anything.
 * The cards are copied out under the lock, and the rest of the work runs after it is released. The
 * timeline gathers cards by trimmed story date and sorts the groups in natural order, so that "Day
 * 2" precedes "Day 10". The grid sets the distinct tags against the cards, and each tag's colour
 * is computed from its text.
 */
#include "planning/outline_views.h"

#include <algorithm>
#include <array>
#include <map>

#include <unicode/unistr.h>

#include "localization/localization.h"
#include "planning/outline.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::outline {
namespace {

// The order and number of entries are part of the colour choice: changing either gives existing
// tags other colours.
constexpr std::array<const char*, 10> subplot_palette{"#6366f1", "#8b5cf6", "#ec4899", "#f59e0b", "#10b981",
                                                      "#3b82f6", "#ef4444", "#f97316", "#14b8a6", "#84cc16"};

std::string plural(size_t count, const char* noun) {
    return localization::format_count(count) + " " + noun + (count == 1 ? "" : "s");
}

// The cards, read under the lock; an unknown book reads as one without cards.
std::vector<OutlineCard> cards_of(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    try {
        return list_cards(lock.connection(), book_id);
    } catch (const CoreError& error) {
        if (error.kind() != CoreError::Kind::NotFound) throw;
        return {};
    }
}

// Comparing whole code points keeps a character beyond U+FFFF from being judged by its surrogate
// halves, which would sort it before U+FFFD.
std::u32string code_points(const std::string& text) {
    const auto unicode = icu::UnicodeString::fromUTF8(text);
    std::u32string points(static_cast<size_t>(unicode.countChar32()), U'\0');
    UErrorCode status = U_ZERO_ERROR;
    unicode.toUTF32(reinterpret_cast<UChar32*>(points.data()), static_cast<int32_t>(points.size()), status);
    return points;
}

// Only ASCII digits count as numbers; digits of other scripts are compared as ordinary characters.
bool is_digit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// Negative, zero or positive as a sorts before, with or after b.
int compare_natural(const std::u32string& a, const std::u32string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            size_t end_a = i, end_b = j;
            while (end_a < a.size() && is_digit(a[end_a])) ++end_a;
            while (end_b < b.size() && is_digit(b[end_b])) ++end_b;
            // Leading zeros don't affect the value, so "07" and "7" compare as equal here, and a
            // run of zeros has length 0.
            size_t start_a = i, start_b = j;
            while (start_a < end_a && a[start_a] == U'0') ++start_a;
            while (start_b < end_b && b[start_b] == U'0') ++start_b;
            const size_t length_a = end_a - start_a, length_b = end_b - start_b;
            // Without leading zeros the longer run is the larger number: in "day 2" and "day 10"
            // the lengths 1 and 2 decide. Nothing is converted to an integer, so long runs can't
            // overflow.
            if (length_a != length_b) return length_a < length_b ? -1 : 1;
            for (size_t k = 0; k < length_a; ++k)
                if (a[start_a + k] != b[start_b + k]) return a[start_a + k] < b[start_b + k] ? -1 : 1;
            i = end_a;
            j = end_b;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text is the start of the other, the shorter sorts first: "day 1" before "day 1b".
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return 0;
}

std::vector<std::string> chips_of(const OutlineCard& card) {
    std::vector<std::string> chips;
    if (card.povCharacter) chips.push_back("\U0001F464 " + *card.povCharacter);
    if (card.location) chips.push_back("\U0001F4CD " + *card.location);
    for (const auto& tag : card.tags) chips.push_back("#" + tag);
    return chips;
}

}  // namespace

bool timeline_group_order(const TimelineGroup& a, const TimelineGroup& b) {
    if (a.scheduled != b.scheduled) return a.scheduled;
    const int natural = compare_natural(code_points(text::to_lower(a.label)), code_points(text::to_lower(b.label)));
    if (natural != 0) return natural < 0;
    // Labels such as "Day 7" and "day 07" tie above but are separate groups; the bytes give them a
    // fixed order.
    return a.label < b.label;
}

std::string subplot_color(const std::string& tag) {
    const auto unicode = icu::UnicodeString::fromUTF8(tag);
    uint32_t h = 0;
    // The unsigned arithmetic wraps around by design. "a" gives 97, so entry 7; "ab" gives 97 * 31
    // + 98 = 3105, so entry 5. An empty tag gets entry 0.
    for (int32_t i = 0; i < unicode.length(); ++i) h = h * 31u + static_cast<uint32_t>(unicode.charAt(i));
    return subplot_palette[h % subplot_palette.size()];
}

StoryTimeline timeline_view(store::Library& library, const std::string& book_id) {
    const auto cards = cards_of(library, book_id);
    StoryTimeline timeline{.countLabel = plural(cards.size(), "scene")};
    if (cards.empty())
        timeline.empty = EmptyState{
            .title = "No outline cards yet",
            .body = "Create scenes in the Outline view and assign story dates to arrange them on your timeline."};
    std::vector<TimelineGroup> groups;
    for (const auto& card : cards) {
        const std::string key = card.storyDate ? std::string(text_helpers::trim_white_space(*card.storyDate)) : "";
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            // The flag is compared as well as the label, so a card whose story date is literally
            // "Unscheduled" stays apart from the cards without a date.
            return g.scheduled == !key.empty() && (key.empty() || g.label == key);
        });
        if (group == groups.end()) {
            groups.push_back({.label = key.empty() ? "Unscheduled" : key, .scheduled = !key.empty()});
            // push_back may move the storage and leave the old iterator dangling, so it is taken
            // anew.
            group = groups.end() - 1;
        }
        group->cards.push_back({.card = card, .chips = chips_of(card), .dateLabel = key.empty() ? "Set date" : key});
    }
    for (auto& group : groups) group.countLabel = plural(group.cards.size(), "scene");
    // Only the groups are sorted; inside each one the cards keep their outline order.
    std::stable_sort(groups.begin(), groups.end(), timeline_group_order);
    timeline.groups = std::move(groups);
    return timeline;
}

SubplotGrid board_view(store::Library& library, const std::string& book_id) {
    const auto cards = cards_of(library, book_id);
    std::vector<std::string> tags;
    for (const auto& card : cards) tags.insert(tags.end(), card.tags.begin(), card.tags.end());
    // unique below removes only neighbours, so equal tags must be brought together first.
    std::sort(tags.begin(), tags.end(), [](const std::string& a, const std::string& b) {
        return icu::UnicodeString::fromUTF8(a).compare(icu::UnicodeString::fromUTF8(b)) < 0;
    });
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());

    SubplotGrid grid;
    for (const auto& tag : tags) {
        SubplotRow row{.tag = tag, .color = subplot_color(tag)};
        // Each row gets one cell and one tooltip per card, in card order, so an index means the
        // same scene in cells, tooltips and grid.scenes.
        for (const auto& card : cards) {
            const bool carries = std::find(card.tags.begin(), card.tags.end(), tag) != card.tags.end();
            row.cells.push_back(carries);
            row.tooltips.push_back(carries ? tag + " in " + card.title : "");
        }
        grid.rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < cards.size(); ++i)
        grid.scenes.push_back({.number = localization::format_count(i + 1), .title = cards[i].title});
    grid.summary = plural(tags.size(), "thread") + " across " + plural(cards.size(), "scene");
    // A book without cards has no tags either, so this check comes first to give the more fitting
    // hint.
    if (cards.empty())
        grid.empty = EmptyState{.title = "No outline cards yet", .body = "Add scenes to your outline to track subplots."};
    else if (tags.empty())
        grid.empty = EmptyState{.title = "No subplots tagged yet",
                                .body = "Add tags to scenes on your outline board to track their threads."};
    return grid;
}

}  // namespace quenbar::outline
