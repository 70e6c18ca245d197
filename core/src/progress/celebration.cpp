/*
 * Turns a finished chapter's summary into display texts and a link that opens a prefilled post.
 * The share text is composed once and used twice, as it stands and percent-encoded inside the
 * link.
 */
#include "progress/celebration.h"

#include <cstdio>

#include "localization/localization.h"

namespace quenbar::celebration {
namespace {

// The social network whose post-intent page receives the shared text.
constexpr const char* share_host = "x.com";
constexpr uint64_t words_per_minute = 250;

// The characters that JavaScript's encodeURIComponent leaves bare. The ranges are compared
// directly, so the locale plays no part.
bool kept(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '!': case '\'': case '(': case ')': case '*': case '-': case '.': case '_': case '~': return true;
        default: return false;
    }
}

std::string percent_encode(const std::string& text) {
    std::string out;
    // The bytes are read as unsigned, since a negative char would print as more than two hex
    // digits. Each byte is escaped by itself: "é", stored as C3 A9, becomes "%C3%A9".
    for (unsigned char c : text) {
        if (kept(c)) {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

}  // namespace

Celebration chapter_complete(Milestone milestone, const ChapterSummary& chapter, const std::string& book_title) {
    const uint64_t w = chapter.wordCount;
    const std::string words = localization::format_count(w);
    const std::string count_text = localization::format(w == 1 ? "{count} word" : "{count} words", {{"count", words}});
    // Rounds up: 250 words take 1 minute, 251 take 2, and none take 0.
    const uint64_t minutes = w / words_per_minute + (w % words_per_minute != 0 ? 1 : 0);
    const std::string share_text =
        "Just finished a chapter of " + book_title + ": " + count_text + ". Writing with @Quenbar.";
    return Celebration{
        .milestone = milestone,
        .headline =
            milestone == Milestone::firstChapterComplete ? "You finished your first chapter." : "Chapter complete.",
        .line = "You finished \"" + chapter.title + "\". " + count_text + " closer to a finished novel.",
        .stats = {Stat{.label = "Words", .value = words},
                  Stat{.label = "Read time", .value = std::to_string(minutes) + " min"},
                  Stat{.label = "Chapter", .value = "#" + std::to_string(uint64_t(chapter.position) + 1)}},
        .shareText = share_text,
        .shareUrl = std::string("https://") + share_host + "/intent/tweet?text=" + percent_encode(share_text),
    };
}

}  // namespace quenbar::celebration
