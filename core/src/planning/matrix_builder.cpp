/*
 * Builds the chapter matrix from a book's column set, plot threads, thread links and chapters. The
 * column set is loaded first, since it decides the menu, the visible columns and the order of
 * custom values in each row. Threads come next because the threads column and each row's tooltips
 * depend on them. Chapters are then walked in position order, with the optional thread filter
 * dropping rows but not totals. Several lists are matched by index alone, so they must be filled
 * in step.
 */
#include "planning/matrix_builder.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "localization/localization.h"
#include "planning/matrix_columns.h"
#include "store/queries.h"

namespace quenbar::matrix {
namespace {

struct StatusLook {
    const char* label;
    Tone tone;
};

StatusLook status_look(ChapterStatus status) {
    switch (status) {
        case ChapterStatus::draft: return {"Draft", Tone::muted};
        case ChapterStatus::writing: return {"Writing", Tone::warning};
        case ChapterStatus::revised: return {"Revised", Tone::info};
        case ChapterStatus::final: return {"Final", Tone::success};
    }
    // Reached only by a value outside the four enumerators; it then looks like a draft.
    return {"Draft", Tone::muted};
}

// Columns without a hint of their own, custom ones included, get an empty string.
std::string placeholder(const std::string& id) {
    if (id == "pov") return "Who tells it";
    if (id == "location") return "Where";
    if (id == "storyDate") return "Day 1";
    if (id == "synopsis") return "A short summary of this chapter\u2026";
    if (id == "notes") return "Merge, cut, fix\u2026";
    return "";
}

std::string words_text(uint64_t count) {
    return localization::format(count == 1 ? "{count} word" : "{count} words",
                                {{"count", localization::format_count(count)}});
}

// The custom member of a chapter's cells, empty unless it is a string.
std::string cell_text(const nlohmann::json& cells, const std::string& id) {
    const auto found = cells.find(id);
    return found != cells.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

// Text that matches none of the three words reads as draft, so an unknown stored status never
// fails the build.
ChapterStatus parse_status(const std::string& stored) {
    if (stored == "writing") return ChapterStatus::writing;
    if (stored == "revised") return ChapterStatus::revised;
    if (stored == "final") return ChapterStatus::final;
    return ChapterStatus::draft;
}

// The inverse of parse_status for the four statuses. These are the lower-case stored words, not
// the labels shown on screen.
const char* status_word(ChapterStatus status) {
    switch (status) {
        case ChapterStatus::draft: return "draft";
        case ChapterStatus::writing: return "writing";
        case ChapterStatus::revised: return "revised";
        case ChapterStatus::final: return "final";
    }
    return "draft";
}

std::string empty_filter_text() { return "No chapters match this filter."; }
std::string threads_hint_text() { return "Add a plot thread to track it across chapters."; }

BuiltMatrix build_matrix(store::Connection& connection, const std::string& book,
                         const std::optional<std::string>& thread_filter) {
    const nlohmann::json set = load_columns(connection, book);
    // Taken from the full column order, hidden columns included, so hiding a column does not shift
    // the positions in each row's custom values.
    const std::vector<std::string> custom_ids = ordered_custom_ids(set);

    BuiltMatrix built;
    ChapterMatrix& matrix = built.matrix;
    matrix.threads = store::collect_rows(
        connection, store::Cached{"SELECT id,title,color FROM plot_thread WHERE project_id=?1 ORDER BY position,created_at,id"},
        {book}, [](const store::Row& row) { return MatrixThread{row.text(0), row.text(1), row.text(2)}; });
    const bool has_threads = !matrix.threads.empty();

    const std::vector<std::string> hidden_list = string_elements(set, "hidden");
    const std::unordered_set<std::string> hidden(hidden_list.begin(), hidden_list.end());
    for (const auto& column : ordered_columns(set)) {
        // These two built-in columns appear neither in the menu nor among the visible columns,
        // whatever the stored set says.
        if (column.id == "tension" || column.id == "characters") continue;
        // The threads column exists only while the book has at least one plot thread.
        if (column.id == "threads" && !has_threads) continue;
        const bool custom = !is_built_in(column.id);
        const bool always = column.id == "index" || column.id == "title";
        // A stored "hidden" entry for index or title has no effect, because always is tested
        // first.
        const bool shown = always || !hidden.count(column.id);
        matrix.menu.push_back(MatrixMenuItem{
            .id = column.id,
            .label = column.label,
            .shown = shown,
            .always = always,
            .custom = custom,
            .deleteTooltip = custom ? std::optional<std::string>("Delete " + column.label + " and its values") : std::nullopt,
        });
        // The menu item is already added at this point, so a hidden column stays listed there and
        // can be turned on again.
        if (!shown) continue;
        matrix.columns.push_back(MatrixColumn{
            .id = column.id,
            .label = column.label,
            .editable = !always && column.id != "words",
            .custom = custom,
            .placeholder = placeholder(column.id),
            .deleteTooltip = custom ? std::optional<std::string>("Delete the " + column.label + " column") : std::nullopt,
        });
    }

    // Thread ids by chapter, gathered in one query ahead of the chapter walk instead of one query
    // per chapter. The query's order makes each list follow thread position.
    std::unordered_map<std::string, std::vector<std::string>> links;
    {
        store::Statement statement(connection,
                                   store::Cached{"SELECT chapter_id, thread_id FROM chapter_thread_link l JOIN plot_thread t "
                                                 "ON t.id=l.thread_id WHERE t.project_id=?1 ORDER BY t.position,t.created_at"});
        statement.bind({book});
        while (statement.step()) links[statement.text(0)].push_back(statement.text(1));
    }

    uint64_t chapter_count = 0;
    uint64_t word_total = 0;
    store::Statement chapters(
        connection,
        store::Cached{"SELECT c.id,c.position,c.title,c.word_count,c.status,c.summary,c.notes,c.matrix_fields,"
                      "o.pov_character,o.location,o.story_date FROM chapter c LEFT JOIN outline_card o ON "
                      "c.id=o.chapter_id WHERE c.project_id=?1 ORDER BY c.position"});
    chapters.bind({book});
    while (chapters.step()) {
        const int64_t stored_words = chapters.integer(3);
        // A negative stored count reads as 0, which keeps the unsigned total from wrapping.
        const uint64_t words = stored_words < 0 ? 0 : static_cast<uint64_t>(stored_words);
        // Total and count are raised before the filter below, so the summary describes the whole
        // book even when few rows are shown.
        word_total += words;
        ++chapter_count;
        std::string id = chapters.text(0);
        std::vector<std::string> thread_ids;
        // The list is moved out of the map, so links must not be read again for this chapter.
        if (auto found = links.find(id); found != links.end()) thread_ids = std::move(found->second);
        // With a filter set, a chapter without any links is dropped too, since its list is empty.
        // A thread id that no chapter is linked to leaves no rows.
        if (thread_filter && std::find(thread_ids.begin(), thread_ids.end(), *thread_filter) == thread_ids.end()) continue;

        const ChapterStatus status = parse_status(chapters.text(4));
        const StatusLook look = status_look(status);
        const nlohmann::json cells = parse_object(chapters.optional_text(7));
        // The id can be moved here because the link lookup above is done with it. Positions count
        // from zero, so position 0 shows as 1, and a filtered row keeps its number in the book.
        // The outline card is left-joined: a chapter without one yields nulls, which become empty
        // strings.
        MatrixRow row{
            .chapterId = std::move(id),
            .number = localization::format_count(uint64_t(chapters.integer(1) + 1)),
            .title = chapters.text(2),
            .words = localization::format_count(words),
            .status = status,
            .statusLabel = look.label,
            .statusTone = look.tone,
            .pov = chapters.optional_text(8).value_or(""),
            .location = chapters.optional_text(9).value_or(""),
            .storyDay = chapters.optional_text(10).value_or(""),
            .synopsis = chapters.optional_text(5).value_or(""),
            .notes = chapters.optional_text(6).value_or(""),
            .threadIds = {},
            .custom = {},
            .threadTooltips = {},
        };
        // Pushes one value per custom id, an empty string included, so that index i means the same
        // column in every row.
        for (const auto& custom_id : custom_ids) row.custom.push_back(cell_text(cells, custom_id));
        // One tooltip per thread of the book, not per linked thread, in the order of
        // matrix.threads. With threads A and B and a link to B only, the row gets "Mark as
        // advancing A" and "Remove from B".
        for (const auto& thread : matrix.threads) {
            const bool linked = std::find(thread_ids.begin(), thread_ids.end(), thread.id) != thread_ids.end();
            row.threadTooltips.push_back(std::string(linked ? "Remove from" : "Mark as advancing") + " " + thread.title);
        }
        // Moved only now, because the tooltip loop above still searches the list.
        row.threadIds = std::move(thread_ids);
        matrix.rows.push_back(std::move(row));
        // Pushed together with the row, so word_counts[i] belongs to rows[i]; a row skipped by the
        // filter adds to neither.
        built.word_counts.push_back(words);
    }

    // For 12 chapters of which 3 match a filter, the text starts with "12 chapters", gives the
    // words of all 12 and ends in "showing 3 on this thread".
    matrix.summary = localization::format_count(chapter_count) + " chapter" + (chapter_count == 1 ? "" : "s") +
                     " \u00b7 " + words_text(word_total);
    if (thread_filter)
        matrix.summary += " \u00b7 showing " + localization::format_count(matrix.rows.size()) + " on this thread";
    if (matrix.rows.empty()) matrix.empty = empty_filter_text();
    if (!has_threads) matrix.threadsHint = threads_hint_text();
    return built;
}

}  // namespace quenbar::matrix
