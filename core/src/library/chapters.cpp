/*
 * Adds, moves, deletes and renames chapters and reads their text, with a book's order held as a
 * list of chapter ids. The three functions that change the order load that list, edit it in memory
 * and hand it to renumber_chapters in the same transaction as the row change, so the list must
 * match the chapter rows by then. Renaming leaves the order alone but carries the new title into
 * the trackers that refer to chapters by title. The changing functions also touch the project
 * before they commit.
 */
#include "library/chapters.h"

#include <algorithm>

#include "bible/bible.h"
#include "text/document.h"
#include "text/editor_text.h"
#include "localization/localization.h"
#include "planning/outline.h"
#include "store/ids.h"
#include "store/queries.h"
#include "draft/save.h"

namespace quenbar::store {
namespace {

// Replaces the old title by the new one wherever a tracker names chapters by title.
void rename_in_trackers(Connection& connection, const std::string& book_id, const std::string& old_title,
                        const std::string& new_title, int64_t now) {
    // The two entries differ in shape: a theme holds an array of titles under "chapters", while a
    // foreshadowing item holds single titles under "chapter" and "payoffChapter". A missing entry,
    // or a part of another shape, is skipped and left as it is.
    for (const char* name : {"__themes__", "__foreshadowing__"}) {
        auto entry = bible::load_entry_by_name(connection, book_id, name);
        if (!entry) continue;
        const nlohmann::json before = entry->data;
        auto& data = entry->data;
        const bool themes = std::string_view(name) == "__themes__";
        const char* list = themes ? "themes" : "items";
        if (data.is_object() && data.contains(list) && data[list].is_array()) {
            for (auto& item : data[list]) {
                if (themes) {
                    if (!item.is_object() || !item.contains("chapters") || !item["chapters"].is_array()) continue;
                    // Only a whole title matches, so renaming "Rain" leaves a reference to "Rain
                    // again" alone.
                    for (auto& chapter : item["chapters"])
                        if (chapter.is_string() && chapter.get<std::string>() == old_title) chapter = new_title;
                } else if (item.is_object()) {
                    for (const char* field : {"chapter", "payoffChapter"})
                        if (item.contains(field) && item[field].is_string() && item[field].get<std::string>() == old_title)
                            item[field] = new_title;
                }
            }
        }
        // Compared with the copy taken above, so an entry that never named the chapter is not
        // rewritten and keeps its updated_at.
        if (data != before)
            execute(connection, "UPDATE story_bible_entry SET data=?2,updated_at=?3 WHERE id=?1",
                    {entry->id, data.dump(), now});
    }
}

}  // namespace

// Collapses white space before the test, so a title of blanks alone gets the default. The default
// itself is returned unchanged, which lets library_add_chapter pass "" to find out that no title
// was given.
std::string title_or_default(const std::string& title, const std::string& default_title) {
    std::string tidy = editor_text::collapse_whitespace(title);
    return tidy.empty() ? default_title : tidy;
}

ChapterSummary library_add_chapter(Library& library, const std::string& book_id, const std::string& title,
                                   const std::optional<std::string>& after_chapter_id) {
    std::string name = title_or_default(title, "");
    auto lock = library.lock();
    auto& connection = lock.connection();
    project_summary(connection, book_id);
    Transaction transaction(connection, Transaction::Kind::Deferred);
    auto ids = chapter_ids(connection, book_id);
    // The number comes from the count, not the place: in a book of four chapters an untitled one
    // becomes "Chapter 5" even when it goes in after the first.
    if (name.empty()) name = "Chapter " + std::to_string(ids.size() + 1);
    // The end is the default place, also when after_chapter_id is not a chapter of this book. With
    // ids A, B, C and after A, the index is 1.
    size_t index = ids.size();
    if (after_chapter_id)
        if (auto it = std::find(ids.begin(), ids.end(), *after_chapter_id); it != ids.end())
            index = static_cast<size_t>(it - ids.begin()) + 1;
    const std::string id = new_id();
    const int64_t now = now_ms();
    execute(connection,
            "INSERT INTO chapter (id, project_id, title, position, content_html, word_count, created_at, updated_at)\n"
            "VALUES (?1, ?2, ?3, ?4, '', 0, ?5, ?5)",
            {id, book_id, name, static_cast<int64_t>(index), now});
    // Inside the same transaction, so a failure here does not leave a chapter without its card.
    outline::insert_card_for_chapter(connection, book_id, id, name);
    // The list was read before the insert and lacks the new id. Until renumber_chapters runs, the
    // new row may share its position with the chapter it pushes down.
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(index), id);
    renumber_chapters(connection, ids);
    touch_project(connection, book_id, now);
    transaction.commit();
    return chapter_summary(connection, id).summary();
}

void library_move_chapter(Library& library, const std::string& chapter_id, uint32_t index) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const auto chapter = chapter_summary(connection, chapter_id);
    Transaction transaction(connection, Transaction::Kind::Deferred);
    auto ids = chapter_ids(connection, chapter.projectId);
    // The chapter is taken out first, so index counts among the others: moving A to 2 in A, B, C,
    // D gives B, C, A, D. An index past the end puts it last.
    std::erase(ids, chapter_id);
    ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(index, ids.size())), chapter_id);
    renumber_chapters(connection, ids);
    touch_project(connection, chapter.projectId, now_ms());
    transaction.commit();
}

void library_delete_chapter(Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const auto chapter = chapter_summary(connection, chapter_id);
    Transaction transaction(connection, Transaction::Kind::Deferred);
    auto ids = chapter_ids(connection, chapter.projectId);
    // Counted before the delete, so a book keeps at least one chapter; the throw leaves with
    // nothing changed.
    if (ids.size() < 2) throw CoreError::refused(localization::translate("Can't delete the only chapter"));
    execute(connection, "DELETE FROM chapter WHERE id = ?1", {chapter_id});
    // The list still holds the deleted id and must lose it before the renumbering closes the gap.
    std::erase(ids, chapter_id);
    renumber_chapters(connection, ids);
    touch_project(connection, chapter.projectId, now_ms());
    transaction.commit();
}

void library_rename_chapter(Library& library, const std::string& chapter_id, const std::string& title) {
    const std::string name = title_or_default(title, "Untitled chapter");
    auto lock = library.lock();
    auto& connection = lock.connection();
    const auto chapter = chapter_summary(connection, chapter_id);
    Transaction transaction(connection, Transaction::Kind::Deferred);
    // One time serves the trackers, the chapter and the project, so the three agree.
    const int64_t now = now_ms();
    // Trackers name chapters by title: while another chapter keeps the old title, the
    // references may be meant for it and stay as they are.
    const bool title_shared =
        read_one(connection, "SELECT EXISTS(SELECT 1 FROM chapter WHERE project_id=?1 AND title=?2 AND id!=?3)",
                 {chapter.projectId, chapter.title, chapter_id}, [](const Row& row) { return row.flag(0); })
            .value_or(false);
    // The old title comes from the row read before the update, as the trackers are searched for
    // it. Tracker changes and the new title share the transaction, so references cannot end up
    // naming a title that was not stored.
    if (name != chapter.title && !title_shared)
        rename_in_trackers(connection, chapter.projectId, chapter.title, name, now);
    execute(connection, "UPDATE chapter SET title = ?2, updated_at = ?3 WHERE id = ?1", {chapter_id, name, now});
    touch_project(connection, chapter.projectId, now);
    transaction.commit();
}

std::vector<ChapterSummary> library_chapter_rows(Library& library, const std::string& book_id) {
    auto lock = library.lock();
    std::vector<ChapterSummary> rows;
    for (const auto& row : list_chapter_summaries(lock.connection(), book_id)) rows.push_back(row.summary());
    return rows;
}

// Converts the stored HTML anew on each call, with the lock held until the document is built.
Document library_chapter_document(Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    return document::from_html(chapter_html(lock.connection(), chapter_id));
}

std::string library_chapter_plain_text(Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    return editor_text::chapter_text(chapter_html(lock.connection(), chapter_id));
}

}  // namespace quenbar::store
