/*
 * Keeps a book's stage, open chapter and folded flag as settings, one key per book and fact, made
 * of a fixed prefix and the book id. The public functions take the library lock and call
 * project_summary for the book, dropping its result, before they touch a setting. Writes go
 * through write_setting, except that clearing the open chapter deletes its row. Reads turn a
 * missing setting into a default, and the stage falls back on the project's phase.
 */
#include "library/book_view.h"

#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::store {
namespace {

std::string stage_key(const std::string& book_id) { return "stage:" + book_id; }
std::string open_chapter_key(const std::string& book_id) { return "open_chapter:" + book_id; }
std::string folded_key(const std::string& book_id) { return "chapters_folded:" + book_id; }

// project_stage compares the stored text with these names, so a renamed one would no longer match
// rows already written. Draft leaves by the break and shares the final return with values outside
// the enumeration.
const char* stage_name(Stage stage) {
    switch (stage) {
        case Stage::plan: return "plan";
        case Stage::revise: return "revise";
        case Stage::prepare: return "prepare";
        case Stage::draft: break;
    }
    return "draft";
}

// Commits a single setting in a transaction of its own, so two settings that must change together
// need another helper.
void write_setting(Connection& connection, const std::string& key, const std::string& value) {
    Transaction transaction(connection, Transaction::Kind::Deferred);
    set_setting(connection, key, value);
    transaction.commit();
}

}  // namespace

BookViewState book_view_state(Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    project_summary(connection, book_id);
    BookViewState state;
    // A stale chapter is not reported, but its key stays until the book goes.
    if (auto chapter = get_setting(connection, open_chapter_key(book_id));
        chapter && chapter_in_book(connection, *chapter, book_id))
        state.openChapterId = std::move(chapter);
    // A book without this setting compares unequal to "1" and so reads as unfolded.
    state.chaptersFolded = get_setting(connection, folded_key(book_id)) == "1";
    return state;
}

void set_open_chapter(Library& library, const std::string& book_id, const std::optional<std::string>& chapter_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    project_summary(connection, book_id);
    // No chapter is stored as no row, which book_view_state then reads as no open chapter.
    if (!chapter_id) {
        Transaction transaction(connection, Transaction::Kind::Deferred);
        execute(connection, "DELETE FROM app_setting WHERE key = ?1", {open_chapter_key(book_id)});
        transaction.commit();
        return;
    }
    // Checked before the write, so a refused chapter leaves the earlier setting in place.
    if (!chapter_in_book(connection, *chapter_id, book_id)) throw CoreError::not_found(chapter_gone);
    write_setting(connection, open_chapter_key(book_id), *chapter_id);
}

void set_chapters_folded(Library& library, const std::string& book_id, bool folded) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    project_summary(connection, book_id);
    write_setting(connection, folded_key(book_id), folded ? "1" : "0");
}

Stage project_stage(Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    project_summary(connection, book_id);
    const auto stored = get_setting(connection, stage_key(book_id));
    // A missing setting or an unknown text equals none of the names and falls through to the
    // phase.
    for (Stage stage : {Stage::plan, Stage::draft, Stage::revise, Stage::prepare})
        if (stored == stage_name(stage)) return stage;
    const auto phase = read_one(connection, "SELECT phase FROM project WHERE id = ?1", {book_id},
                                [](const Row& row) { return row.optional_text(0); });
    // The outer optional is empty without a project row, the inner one when the phase is NULL;
    // both become one empty value.
    const std::optional<std::string> value = phase ? *phase : std::nullopt;
    // Phase and stage use words differently: phase "draft" gives Stage::revise and "finished"
    // gives Stage::prepare, while other phases, or none, give Stage::draft.
    if (value == "draft") return Stage::revise;
    if (value == "finished") return Stage::prepare;
    return Stage::draft;
}

void set_stage(Library& library, const std::string& book_id, Stage stage) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    project_summary(connection, book_id);
    write_setting(connection, stage_key(book_id), stage_name(stage));
}

}  // namespace quenbar::store
