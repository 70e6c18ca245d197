/*
 * Scores each chapter of a book by how much revision it may need and returns the rows from highest
 * to lowest. All chapters are loaded at once, because the length signal compares each with the
 * book's median. Open plot threads are then spread over the chapters they span, and each chapter's
 * points are summed from its length, a missing summary, leftover markers, its dialogue and its
 * threads. load_signals is the same calculation behind the library lock.
 */
#include <algorithm>
#include <cstdint>

#include "progress/dashboard.h"
#include "localization/localization.h"
#include "shared/patterns.h"
#include "store/queries.h"
#include "shared/text.h"

namespace quenbar::dashboard {
namespace {

// One row of the chapter query, its fields in the order of the selected columns.
struct Chapter {
    std::string id;
    std::string title;
    uint64_t words = 0;
    std::string summary;
    std::string html;
};

// Static, so the pattern is built once. Case is ignored, and the word boundaries keep "prefix me"
// from matching.
const patterns::Pattern& marker_pattern() {
    static const patterns::Pattern pattern(R"((?i)\?\?|\[todo\]|(?-u:\bfix me\b))");
    return pattern;
}

// Straight and curly marks may be mixed. At least three characters must stand between them, so
// “No” does not match by itself.
const patterns::Pattern& dialogue_pattern() {
    static const patterns::Pattern pattern("[\"“”][^\"“”]{3,}[\"“”]");
    return pattern;
}

// UTF-16 code units of a UTF-8 range: one per lead byte, two for four-byte ones.
std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (const unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;
        if (c >= 0xF0) ++units;
    }
    return units;
}

// The first chapter whose lower-cased title equals the reference, else the first
// that contains it or lies inside it.
std::optional<std::size_t> named_chapter(const std::optional<std::string>& reference,
                                         const std::vector<std::string>& titles) {
    // The titles must already be lower-cased, since only the reference is lowered here.
    if (!reference || reference->empty()) return std::nullopt;
    const std::string wanted = text::to_lower(*reference);
    // The exact match gets its own pass over all titles. With "part 10" listed before "part 1", a
    // single pass would settle "Part 1" on the wrong chapter, because "part 10" contains it.
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == wanted) return i;
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (titles[i].find(wanted) != std::string::npos || wanted.find(titles[i]) != std::string::npos) return i;
    return std::nullopt;
}

// The wider limits are tested first, as whatever breaks them breaks the narrower ones too. Against
// a median of 2000, a chapter of 700 words (0.35) gets 40 points, one of 1100 (0.55) gets 20 and
// one of 1500 none. A median of 0 gives no points, which also avoids the division.
uint32_t length_points(uint64_t words, double median) {
    if (median == 0) return 0;
    const double ratio = static_cast<double>(words) / median;
    if (ratio < 0.4 || ratio > 2.2) return 40;
    if (ratio < 0.6 || ratio > 1.8) return 20;
    return 0;
}

// Gives 10 points at most: exclamation marks are counted only if the dialogue share is within its
// limits. The share is measured on the HTML as stored, tags and quotation marks included, so 10
// quoted units in 1000 are 1% and earn the points.
uint32_t dialogue_points(const std::string& html) {
    if (html.empty()) return 0;
    std::size_t quoted = 0;
    patterns::for_each_whole(dialogue_pattern(), html, [&](const patterns::Span& span) {
        quoted += utf16_length(std::string_view(html).substr(span.start, span.end - span.start));
    });
    const double share = static_cast<double>(quoted) / static_cast<double>(std::max<std::size_t>(utf16_length(html), 1));
    if (share < 0.02 || share > 0.75) return 10;
    return std::count(html.begin(), html.end(), '!') >= 9 ? 10 : 0;
}

}  // namespace

std::vector<RiskRow> collect_signals(store::Connection& connection, const std::string& book_id) {
    store::project_summary(connection, book_id);
    // One read of each chapter's text serves both the length and the text signals.
    const auto chapters = store::collect_rows(
        connection,
        "SELECT id,title,word_count,COALESCE(summary,''),content_html FROM chapter WHERE project_id=?1 "
        "ORDER BY position,id",
        {book_id}, [](const store::Row& row) {
            // A negative count is raised to 0 before the cast, which would otherwise make it a
            // huge number.
            return Chapter{row.text(0), row.text(1), static_cast<uint64_t>(std::max<int64_t>(0, row.integer(2))),
                           row.text(3), row.text(4)};
        });
    // The median's indexes and n - 1 below need at least one chapter.
    if (chapters.empty()) return {};
    const std::size_t n = chapters.size();
    std::vector<uint64_t> counts;
    std::vector<std::string> titles;
    for (const auto& chapter : chapters) {
        counts.push_back(chapter.words);
        titles.push_back(text::to_lower(chapter.title));
    }
    std::sort(counts.begin(), counts.end());
    // Both indexes meet at the middle of an odd count (2 and 2 for five chapters) and take the two
    // middle ones of an even count (1 and 2 for four). Converting before adding keeps the sum from
    // overflowing.
    const double median = (static_cast<double>(counts[(n - 1) / 2]) + static_cast<double>(counts[n / 2])) / 2;

    std::vector<uint32_t> threads(n, 0);
    const auto spans = store::collect_rows(
        connection, "SELECT opened_at,resolved_at FROM plot_thread WHERE project_id=?1 AND status='open'", {book_id},
        [](const store::Row& row) { return std::pair{row.optional_text(0), row.optional_text(1)}; });
    // An opening that matches no chapter counts from the first, and a resolution that matches none
    // runs to the last. In a book of five, a thread opened in the third chapter with no resolution
    // adds one to chapters three to five. If the resolution comes before the opening, the loop
    // adds nothing.
    for (const auto& [opened, resolved] : spans) {
        const std::size_t from = named_chapter(opened, titles).value_or(0);
        const std::size_t to = named_chapter(resolved, titles).value_or(n - 1);
        for (std::size_t i = from; i <= to && i < n; ++i) ++threads[i];
    }

    std::vector<RiskRow> rows;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& chapter = chapters[i];
        // The parts can add up to 40 + 25 + 25 + 10 + 40 = 140, threads counting up to four. The
        // level is judged on this sum, and only the score is capped at 100. A chapter of ordinary
        // length and dialogue with no summary and two threads has 25 + 20 = 45, which is Moderate.
        const uint32_t points = length_points(chapter.words, median) + (chapter.summary.empty() ? 25 : 0) +
                                (marker_pattern().matches(chapter.html) ? 25 : 0) + dialogue_points(chapter.html) +
                                10 * std::min<uint32_t>(threads[i], 4);
        const char* level = points <= 34 ? "Low" : points <= 69 ? "Moderate" : "High";
        const Tone tone = points <= 34 ? Tone::success : points <= 69 ? Tone::warning : Tone::danger;
        const uint32_t score = std::min<uint32_t>(points, 100);
        rows.push_back(RiskRow{.chapterId = chapter.id,
                               .orderLabel = "#" + localization::format_count(i + 1),
                               .title = chapter.title,
                               .level = level,
                               .tone = tone,
                               .score = score,
                               .fraction = score / 100.0});
    }
    // The sort must be stable to keep equal scores in chapter order. The order labels were set
    // before it, so they still give each chapter's place in the book.
    std::stable_sort(rows.begin(), rows.end(), [](const RiskRow& a, const RiskRow& b) { return a.score > b.score; });
    return rows;
}

std::vector<RiskRow> load_signals(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return collect_signals(lock.connection(), book_id);
}

}  // namespace quenbar::dashboard
