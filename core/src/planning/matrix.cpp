/*
 * Serves the chapter matrix: it returns the grid built elsewhere, writes single cells and manages
 * the writer's own columns. A cell's column decides where its value lives: in the chapter's
 * record, on its outline card, or in the JSON object the chapter keeps for custom cells. The
 * column set is one JSON value per book with the lists "custom", "order" and "hidden", which the
 * column functions load, change and store whole. Each change takes the library lock first, then
 * opens a transaction, and counts only once commit() is reached.
 */
#include "planning/matrix.h"

#include <algorithm>

#include "planning/matrix_builder.h"
#include "planning/matrix_columns.h"
#include "planning/outline.h"
#include "store/ids.h"
#include "store/queries.h"
#include "draft/save.h"
#include "shared/text_helpers.h"

namespace quenbar::matrix {
namespace {

// Counted in Unicode scalar values, not bytes, so accented or non-Latin text gets the same room as
// plain ASCII.
constexpr size_t synopsis_limit = 4000;

// Counts the bytes that are not UTF-8 continuation bytes, which have 10 as their top two bits. An
// "é" of two bytes therefore counts as 1.
size_t scalar_count(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmed(const std::string& text) { return std::string(text_helpers::trim_white_space(text)); }

bool has_column(const std::vector<Column>& columns, const std::string& id) {
    return std::any_of(columns.begin(), columns.end(), [&](const Column& c) { return c.id == id; });
}

// Point of view, location and story day live on the chapter's outline card, which may not exist
// yet, so it is created on the first edit. The value is trimmed, and an empty result is stored as
// NULL rather than as empty text.
void set_card_field(store::Connection& connection, const store::ChapterSummaryRow& chapter, const char* column,
                    const std::string& value) {
    auto card = store::read_one(connection, store::Cached{"SELECT id FROM outline_card WHERE chapter_id=?1"},
                                {chapter.id}, store::text_column);
    if (!card) {
        outline::insert_card_for_chapter(connection, chapter.projectId, chapter.id, chapter.title);
        // The card is looked up again after the insert because the update below needs its id.
        card = store::read_one(connection, store::Cached{"SELECT id FROM outline_card WHERE chapter_id=?1"},
                               {chapter.id}, store::text_column);
        if (!card) throw CoreError::storage("The outline card of this chapter could not be created.");
    }
    // `column` is one of three fixed names, never writer input.
    store::execute(connection, std::string("UPDATE outline_card SET ") + column + "=NULLIF(?2,'') WHERE id=?1",
                   {*card, trimmed(value)});
}

void set_custom_cell(store::Connection& connection, const store::ChapterSummaryRow& chapter,
                     const std::string& column_id, const std::string& value, int64_t now) {
    // The column is checked inside the caller's transaction, so a cell edit that arrives after its
    // column was deleted is refused instead of leaving a value no column shows.
    if (!has_column(custom_columns(load_columns(connection, chapter.projectId)), column_id))
        throw CoreError::not_found(column_gone);
    auto stored = store::read_one(connection, store::Cached{"SELECT matrix_fields FROM chapter WHERE id=?1"},
                                  {chapter.id}, [](const store::Row& row) { return row.optional_text(0); });
    nlohmann::json cells = parse_object(stored ? *stored : std::nullopt);
    // A blank value removes the key, so cleared cells leave nothing behind in the JSON. Other text
    // is stored untrimmed, unlike the card fields.
    if (text_helpers::trim_white_space(value).empty())
        cells.erase(column_id);
    else
        cells[column_id] = value;
    store::execute(connection, store::Cached{"UPDATE chapter SET matrix_fields=?2,updated_at=?3 WHERE id=?1"},
                   {chapter.id, compact_json(cells), now});
}

}  // namespace

ChapterMatrix matrix_view(store::Library& library, const std::string& book,
                          const std::optional<std::string>& thread_filter) {
    auto lock = library.lock();
    return build_matrix(lock.connection(), book, thread_filter).matrix;
}

// The chapter is loaded first, as it supplies the project id needed for the card, the columns and
// the final touch. The edit and the project's new time are committed together; an exception on the
// way leaves before the commit.
void set_cell(store::Library& library, const std::string& chapter_id, const MatrixEdit& edit) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const store::ChapterSummaryRow chapter = store::chapter_summary(connection, chapter_id);
    const int64_t now = store::now_ms();
    std::visit(
        [&](const auto& change) {
            using Case = std::decay_t<decltype(change)>;
            if constexpr (std::is_same_v<Case, MatrixEdit::status>) {
                store::execute(connection, store::Cached{"UPDATE chapter SET status=?2, updated_at=?3 WHERE id=?1"},
                               {chapter.id, status_word(change.status), now});
            } else if constexpr (std::is_same_v<Case, MatrixEdit::pov>) {
                set_card_field(connection, chapter, "pov_character", change.value);
            } else if constexpr (std::is_same_v<Case, MatrixEdit::location>) {
                set_card_field(connection, chapter, "location", change.value);
            } else if constexpr (std::is_same_v<Case, MatrixEdit::storyDay>) {
                set_card_field(connection, chapter, "story_date", change.value);
            } else if constexpr (std::is_same_v<Case, MatrixEdit::synopsis>) {
                std::string synopsis = trimmed(change.value);
                // Measured after trimming, so surrounding white space does not use up the limit:
                // 4000 characters pass and 4001 are refused.
                if (scalar_count(synopsis) > synopsis_limit) throw CoreError::refused(synopsis_too_long);
                store::set_chapter_field(connection, chapter.id, store::ChapterField::summary, std::move(synopsis));
            } else if constexpr (std::is_same_v<Case, MatrixEdit::notes>) {
                store::set_chapter_field(connection, chapter.id, store::ChapterField::notes, change.value);
            } else {
                // Whatever is not named above is taken as a custom cell with a column id, so a new
                // kind of edit needs its own branch before this one.
                set_custom_cell(connection, chapter, change.columnId, change.value, now);
            }
        },
        edit.value);
    store::touch_project(connection, chapter.projectId, now);
    transaction.commit();
}

// A name that is blank after trimming adds no column; the set is then stored back without a new
// entry.
void add_column(store::Library& library, const std::string& book, const std::string& name) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    nlohmann::json set = load_columns(connection, book);
    const std::string label = trimmed(name);
    if (!label.empty()) {
        const std::vector<Column> existing = custom_columns(set);
        const std::string base = "c_" + column_slug(label);
        std::string id = base;
        // Ids must be unique because cells are stored under them, while labels may repeat. If
        // "c_mood" is taken the next tries are "c_mood-2" and "c_mood-3".
        for (int n = 2; has_column(existing, id); ++n) id = base + "-" + std::to_string(n);
        // A missing or malformed list is replaced by an empty array, as push_back would fail on a
        // value such as a string.
        if (!set["custom"].is_array()) set["custom"] = nlohmann::json::array();
        set["custom"].push_back({{"id", id}, {"label", label}});
    }
    store_columns(connection, book, set);
    transaction.commit();
}

void delete_column(store::Library& library, const std::string& book, const std::string& column) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    nlohmann::json set = load_columns(connection, book);
    // An id that is not a custom column ends the call before anything has been changed.
    if (!has_column(custom_columns(set), column)) return;

    auto& custom = set["custom"];
    custom.erase(std::remove_if(custom.begin(), custom.end(),
                                [&](const nlohmann::json& element) {
                                    // Elements that are not objects or have no text id are kept,
                                    // and checking the types first keeps the lookup from throwing
                                    // on them.
                                    if (!element.is_object()) return false;
                                    const auto id = element.find("id");
                                    return id != element.end() && id->is_string() && id->get<std::string>() == column;
                                }),
                 custom.end());
    for (const char* key : {"order", "hidden"}) {
        auto& list = set[key];  // a missing key is written as null
        if (!list.is_array()) continue;
        // Removes every occurrence, so a column listed twice does not leave a stale id behind.
        list.erase(std::remove(list.begin(), list.end(), nlohmann::json(column)), list.end());
    }
    store_columns(connection, book, set);

    // The rows are gathered in full before the loop, so the table is not being read by an open
    // query while its rows are updated.
    const auto rows = store::collect_rows(connection, "SELECT id,matrix_fields FROM chapter WHERE project_id=?1", {book},
                                          [](const store::Row& row) {
                                              return std::make_pair(row.text(0), row.optional_text(1));
                                          });
    for (const auto& [chapter_id, fields] : rows) {
        nlohmann::json cells = parse_object(fields);
        // Chapters without a value for this column are not rewritten. Those that are keep their
        // updated_at, since removing a column is not an edit of the chapter.
        if (!cells.contains(column)) continue;
        cells.erase(column);
        store::execute(connection, store::Cached{"UPDATE chapter SET matrix_fields=?2 WHERE id=?1"},
                       {chapter_id, compact_json(cells)});
    }
    transaction.commit();
}

void move_column(store::Library& library, const std::string& book, const std::string& column,
                 const std::string& before) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    nlohmann::json set = load_columns(connection, book);
    std::vector<std::string> ids;
    // The ids come from the ordered columns, so a move saves the complete current order and not
    // just the two columns involved.
    for (const auto& c : ordered_columns(set)) ids.push_back(c.id);
    const auto from = std::find(ids.begin(), ids.end(), column);
    const auto to = std::find(ids.begin(), ids.end(), before);
    // If either id is unknown the order stays as it was, and the set is stored back without a
    // move.
    if (from != ids.end() && to != ids.end()) {
        const auto target = to - ids.begin();
        ids.erase(from);
        ids.insert(ids.begin() + target, column);
        set["order"] = ids;
    }
    store_columns(connection, book, set);
    transaction.commit();
}

// Works as a switch: a visible column becomes hidden and a hidden one visible again. The "index"
// and "title" columns cannot be hidden, and unknown ids change nothing.
void set_column_hidden(store::Library& library, const std::string& book, const std::string& column) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    nlohmann::json set = load_columns(connection, book);
    if (column != "index" && column != "title" && has_column(ordered_columns(set), column)) {
        std::vector<std::string> hidden = string_elements(set, "hidden");
        // std::remove returns the end of the list when the id was not in it, which tells the two
        // cases apart: a found id is cut off, a missing one is appended. Hiding "pov" twice thus
        // brings it back.
        const auto held = std::remove(hidden.begin(), hidden.end(), column);
        if (held != hidden.end())
            hidden.erase(held, hidden.end());
        else
            hidden.push_back(column);
        set["hidden"] = hidden;
    }
    store_columns(connection, book, set);
    transaction.commit();
}

}  // namespace quenbar::matrix
