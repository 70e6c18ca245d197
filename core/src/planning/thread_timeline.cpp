/*
 * Builds the plot-thread board of one book. The links are read first and grouped by thread as
 * ascending chapter positions; each thread row then becomes a card, and those positions decide its
 * health, badge and note. The finished cards feed the headline, the three status sections and the
 * grid of threads against chapters. The small helpers at the end of the chain are also used by the
 * code that edits threads, which relies on the section order produced here.
 */
#include <string_view>
#include <unordered_map>

#include "localization/localization.h"
#include "planning/threads.h"

namespace quenbar::threads {
namespace {

// Any stored text other than the two closed states reads as open, matching the fallback used when
// a status is written.
ThreadStatus status_of(std::string_view stored) {
    if (stored == "resolved") return ThreadStatus::resolved;
    if (stored == "abandoned") return ThreadStatus::abandoned;
    return ThreadStatus::open;
}

// The badge is set only for dangling, raised-once and dormant threads. An untracked thread has a
// note but no badge; closed and active ones have neither.
struct Judgement {
    ThreadHealth health;
    std::optional<std::string> badge;
    std::string note;
};

// `positions` are the stored positions of the linked chapters, in chapter order.
Judgement judge(ThreadStatus status, const std::vector<uint32_t>& positions, uint32_t chapters) {
    // The order of the tests decides the result: a closed thread is never judged by its chapters,
    // whatever its links.
    if (status != ThreadStatus::open) return {ThreadHealth::closed, std::nullopt, ""};
    if (positions.empty())
        return {ThreadHealth::untracked, std::nullopt, "No chapters marked yet, so nothing here is tracking it."};
    // Stored positions count from zero while the texts count from one. Widening before the
    // addition keeps the largest position from wrapping to zero.
    const uint64_t last = uint64_t(positions.back()) + 1;
    const std::string last_text = localization::format_count(last);
    // Tested before the single-link case, so a thread raised once in the final chapter counts as
    // dangling. In a one-chapter book the first condition fails, and a single link there reads as
    // raised once.
    if (chapters >= 2 && last >= chapters)
        return {ThreadHealth::dangling, "Never closed",
                "Still open at the end of the manuscript, last moved in chapter " + last_text + "."};
    if (positions.size() == 1)
        return {ThreadHealth::singleBeat, "Raised once", "Raised in chapter " + last_text + " and never returned to."};
    // The guard keeps the unsigned subtraction from wrapping. With two or more chapters, a last
    // link at or past the end has already returned above.
    const uint64_t gap = last > chapters ? 0 : chapters - last;
    // A fifth of the book rounded up, but at least 4: 20 chapters give 4, 21 give 5 and 40 give 8.
    // In a book of 40, a thread last moved in chapter 33 has a gap of 7 and is active; in chapter
    // 32 the gap is 8 and it is dormant.
    const uint64_t threshold = std::max<uint64_t>(4, (uint64_t(chapters) + 4) / 5);
    if (gap < threshold) return {ThreadHealth::active, std::nullopt, ""};
    return {ThreadHealth::dormant, "Gone quiet",
            "Nothing has moved this for " + localization::format_count(gap) + " chapters \u2014 last seen in chapter " +
                last_text + "."};
}

// Counts open threads only and leaves out zero counts. Five open threads, one dangling and two
// quiet, give "5 open threads · 1 still open at the end, 2 gone quiet."; with nothing to report
// the tail is ", all moving".
std::string headline(const std::vector<ThreadCard>& cards) {
    size_t open = 0, dangling = 0, quiet = 0, untracked = 0;
    for (const auto& card : cards) {
        if (card.status != ThreadStatus::open) continue;
        ++open;
        if (card.health == ThreadHealth::dangling) ++dangling;
        if (card.health == ThreadHealth::dormant || card.health == ThreadHealth::singleBeat) ++quiet;
        if (card.health == ThreadHealth::untracked) ++untracked;
    }
    // A book with only closed threads gets an empty headline, just like a book with none.
    if (open == 0) return "";
    std::string parts;
    for (const auto& [count, words] : {std::pair{dangling, "still open at the end"}, std::pair{quiet, "gone quiet"},
                                       std::pair{untracked, "with no chapters marked"}}) {
        if (count == 0) continue;
        if (!parts.empty()) parts += ", ";
        parts += localization::format_count(count) + " " + words;
    }
    const std::string tail = parts.empty() ? ", all moving" : " \u00b7 " + parts;
    return localization::format_count(open) + " open thread" + (open == 1 ? "" : "s") + tail + ".";
}

// Copies the cards of one status and keeps their order, so a section follows the sorting of the
// thread query.
ThreadSection section(ThreadStatus status, const char* label, const char* word, Tone tone,
                      const std::vector<ThreadCard>& cards) {
    ThreadSection out{status, label, "", std::string("drop to mark ") + word, tone, {}};
    for (const auto& card : cards)
        if (card.status == status) out.threads.push_back(card);
    out.countLabel = "(" + localization::format_count(out.threads.size()) + ")";
    return out;
}

}  // namespace

// Doubles as the existence check of the editing operations, which call it before they write.
std::string thread_project(store::Connection& connection, const std::string& thread_id) {
    auto book = store::read_one(connection, store::Cached{"SELECT project_id FROM plot_thread WHERE id=?1"},
                                {thread_id}, store::text_column);
    if (!book) throw CoreError::not_found(thread_gone);
    return *book;
}

std::vector<std::string> chapter_ids(const std::vector<store::ChapterSummaryRow>& chapters) {
    std::vector<std::string> ids;
    ids.reserve(chapters.size());
    for (const auto& chapter : chapters) ids.push_back(chapter.id);
    return ids;
}

std::string opened_label(const std::string& opened_at) { return "Opened " + opened_at; }

std::string resolved_label(const std::string& resolved_at) { return "Resolved " + resolved_at; }

EmptyState empty_board() {
    return {"No plot threads yet", "Track open questions, story arcs, and unresolved tensions"};
}

ThreadBoard build_thread_timeline(store::Connection& connection, const std::string& book_id) {
    store::project_summary(connection, book_id);
    const auto chapters = store::list_chapter_summaries(connection, book_id);
    const auto chapter_count = static_cast<uint32_t>(chapters.size());

    std::unordered_map<std::string, std::vector<uint32_t>> links;
    {
        // Sorting by position makes each thread's list ascending. The judgement takes the last
        // element as the latest chapter, and the grid walk below needs the same order.
        store::Statement statement(connection, store::Cached{
            "SELECT l.thread_id,c.position FROM chapter_thread_link l JOIN chapter c ON c.id=l.chapter_id "
            "WHERE c.project_id=?1 ORDER BY c.position"});
        statement.bind({book_id});
        while (statement.step()) links[statement.text(0)].push_back(statement.u32(1));
    }

    std::vector<ThreadCard> cards;
    {
        store::Statement statement(connection, store::Cached{
            "SELECT id,title,description,status,color,opened_at,resolved_at FROM plot_thread WHERE project_id=?1 "
            "ORDER BY position,created_at,id"});
        statement.bind({book_id});
        while (statement.step()) {
            ThreadCard card;
            card.id = statement.text(0);
            card.title = statement.text(1);
            card.description = statement.optional_text(2);
            card.status = status_of(statement.text(3));
            card.color = statement.text(4);
            if (auto opened = statement.optional_text(5)) card.openedLabel = opened_label(*opened);
            if (auto resolved = statement.optional_text(6)) card.resolvedLabel = resolved_label(*resolved);
            // Each thread is looked up once, so its list can be moved out. A thread without links
            // keeps an empty list and is judged untracked.
            if (auto found = links.find(card.id); found != links.end()) card.chapters = std::move(found->second);
            auto judgement = judge(card.status, card.chapters, chapter_count);
            card.health = judgement.health;
            card.badge = std::move(judgement.badge);
            card.note = std::move(judgement.note);
            cards.push_back(std::move(card));
        }
    }

    ThreadBoard board;
    board.headline = headline(cards);
    // All three sections are present even when empty, so a thread can be moved into a status that
    // has none yet.
    board.sections = {section(ThreadStatus::open, "Open", "open", Tone::accent, cards),
                      section(ThreadStatus::resolved, "Resolved", "resolved", Tone::success, cards),
                      section(ThreadStatus::abandoned, "Abandoned", "abandoned", Tone::muted, cards)};
    if (cards.empty()) board.empty = empty_board();
    board.colors = {"#6366f1", "#8b5cf6", "#ec4899", "#f59e0b", "#10b981",
                    "#3b82f6", "#ef4444", "#f97316", "#14b8a6", "#84cc16"};
    for (const auto& chapter : chapters)
        board.chapterNumbers.push_back(localization::format_count(uint64_t(chapter.position) + 1));
    board.chapterIds = chapter_ids(chapters);
    // Rows cover closed threads too and follow the query order, not the sections. Each row has one
    // cell per chapter, in step with chapterNumbers and chapterIds.
    for (const auto& card : cards) {
        ThreadGridRow row{card.id, card.title, card.color, {}, {}};
        // Both lists are in chapter order, so one walk marks every cell.
        auto linked = card.chapters.begin();
        // With chapters at positions 0 to 3 and links at 1 and 3, the cells come out off, on, off,
        // on.
        for (const auto& chapter : chapters) {
            while (linked != card.chapters.end() && *linked < chapter.position) ++linked;
            const bool on = linked != card.chapters.end() && *linked == chapter.position;
            row.cells.push_back(on);
            row.tooltips.push_back((on ? "Remove from " : "Mark as advancing ") + card.title);
        }
        board.grid.push_back(std::move(row));
    }
    return board;
}

}  // namespace quenbar::threads
