/*
 * Builds the whole chapter panel as ready-made text and numbers from one reading of the book and
 * its chapters under the lock. chapter_list turns each chapter into a row, sorts the rows into
 * buckets by act and moves those into groups, summing the words on the way. The rows and the book
 * line share the helpers for word counts and progress.
 */
#include "library/chapter_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "localization/compact_count.h"
#include "localization/localization.h"
#include "library/chapter_fields.h"
#include "store/queries.h"

namespace quenbar::store {
namespace {

std::string words_text(uint64_t count) {
    return localization::format(count == 1 ? "{count} word" : "{count} words",
                                {{"count", localization::format_count(count)}});
}

double share(uint64_t part, uint64_t whole) {
    // The whole must be above 0, since 0 / 0 is not a number. Capped at 1.0 for a progress bar,
    // where percent goes on: 1500 of 1000 words gives 1.0 here and 150 there.
    return std::min(1.0, static_cast<double>(part) / static_cast<double>(whole));
}

// 100 × part ÷ whole, rounded half away from zero; never capped, but saturating.
uint64_t percent(uint64_t part, uint64_t whole) {
    const double p = std::round(100.0 * static_cast<double>(part) / static_cast<double>(whole));
    // Casting a double too large for the integer type is undefined, so it is caught first. The
    // maximum itself rounds up to 2^64 as a double, hence >= and not >.
    if (p >= static_cast<double>(std::numeric_limits<uint64_t>::max())) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(p);
}

// The ordinal is the chapter's place in the whole book, counted from 1, not its place within the
// act.
ChapterRow chapter_row(const ChapterSummary& chapter, size_t ordinal) {
    const std::string status = status_label(chapter.status);
    ChapterRow row{
        .chapter = chapter,
        .label = std::to_string(ordinal) + " \u00B7 " + chapter.title,
        .words = localization::compact_count(chapter.wordCount),
        .wordsTooltip = words_text(chapter.wordCount),
        .statusLabel = status,
        .statusTooltip = "Status: " + status + " \u2014 click to change",
        .actBadge = "A" + std::to_string(chapter.act),
        .deleteLabel = "Delete " + chapter.title,
        .targetLabel = "Set chapter target\u2026",
        .target = std::nullopt,
    };
    if (const auto target = chapter.targetWordCount) {
        const uint64_t words = chapter.wordCount;
        row.targetLabel = "Target: " + localization::format_count(*target) + "w";
        // reached compares the exact counts while the label rounds, so 999 of 1000 words shows
        // 100% but is not yet reached.
        row.target = TargetProgress{
            .fraction = share(words, *target),
            .reached = words >= *target,
            .label = localization::format_count(words) + " / " + localization::format_count(*target) + "w (" +
                     std::to_string(percent(words, *target)) + "%)",
        };
    }
    return row;
}

std::string act_label(uint32_t act) { return "Act " + std::to_string(act); }

ActGroup act_group(uint32_t act, std::vector<ChapterRow> rows) {
    // Members are initialised in the order written, so the rows are counted before they are moved
    // away.
    return ActGroup{.act = act,
                    .label = act_label(act),
                    .countLabel = std::to_string(rows.size()) + " ch",
                    .chapters = std::move(rows)};
}

}  // namespace

ChapterList chapter_list(Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const ProjectSummary book = project_summary(connection, book_id);
    const std::vector<ChapterSummaryRow> chapters = list_chapter_summaries(connection, book_id);

    uint64_t total = 0;
    // The map yields the acts in ascending order, and each bucket keeps book order. Three chapters
    // in acts 1, 2, 1 give act 1 the rows numbered 1 and 3, and act 2 the row numbered 2.
    std::map<uint32_t, std::vector<ChapterRow>> buckets;
    for (size_t i = 0; i < chapters.size(); ++i) {
        const ChapterSummary chapter = chapters[i].summary();
        total += chapter.wordCount;
        buckets[chapter.act].push_back(chapter_row(chapter, i + 1));
    }

    // Matches library_delete_chapter, which refuses to delete a book's only chapter.
    ChapterList list{.grouped = false, .canDelete = chapters.size() >= 2};
    for (const auto& bucket : buckets) list.acts.push_back(ActChoice{.act = bucket.first, .label = act_label(bucket.first)});
    // A book that never left act 1 shows one plain list.
    if (buckets.empty() || (buckets.size() == 1 && buckets.begin()->first == 1)) {
        // A book without chapters still gets one group, act 1 with no rows. A book wholly in act 2
        // takes the other branch and is shown grouped.
        std::vector<ChapterRow> rows;
        if (!buckets.empty()) rows = std::move(buckets.begin()->second);
        list.groups.push_back(act_group(1, std::move(rows)));
    } else {
        list.grouped = true;
        for (auto& [act, rows] : buckets) list.groups.push_back(act_group(act, std::move(rows)));
    }

    if (book.targetWordCount && *book.targetWordCount > 0) {
        // The total is the sum of the listed chapters, not the book's own word count, so it agrees
        // with the rows shown.
        list.bookLabel = localization::format_count(total) + " / " + words_text(*book.targetWordCount);
        list.bookProgress = share(total, *book.targetWordCount);
    } else {
        list.bookLabel = words_text(total);
    }
    return list;
}

}  // namespace quenbar::store
