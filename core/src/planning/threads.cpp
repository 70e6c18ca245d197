/*
 * Creates, edits, moves, links and deletes plot threads. Each operation holds the library lock
 * while it works on the connection, and those that change an existing thread first confirm that it
 * exists. Work that combines reads with dependent writes runs in a transaction, which is left
 * uncommitted when a check throws. Creating and moving both rebuild the board inside that
 * transaction, one to return the finished card and the other to learn the current order.
 */
#include "planning/threads.h"

#include <algorithm>

#include "store/ids.h"
#include "shared/text_helpers.h"

namespace quenbar::threads {
namespace {

const char* status_text(ThreadStatus status) {
    switch (status) {
    case ThreadStatus::resolved: return "resolved";
    case ThreadStatus::abandoned: return "abandoned";
    default: return "open";
    }
}

std::string trimmed(const std::string& text) { return std::string(text_helpers::trim_white_space(text)); }

}  // namespace

std::optional<ThreadCard> create_thread(store::Library& library, const std::string& book_id, const std::string& title,
                                        const std::string& description, const std::string& color) {
    const std::string name = trimmed(title);
    if (name.empty()) return std::nullopt;
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    store::project_summary(connection, book_id);
    const std::string id = store::new_id();
    std::string colour = trimmed(color);
    if (colour.empty()) colour = default_color;
    // The new thread's position is the number of threads the book already has: with three it gets
    // 3. COUNT without GROUP BY yields a row even when nothing matches, so the first thread is
    // inserted too, at 0. A blank description is stored as NULL.
    store::execute(connection,
                   store::Cached{"INSERT INTO plot_thread(id,project_id,title,description,color,position,created_at,"
                                 "updated_at) SELECT ?1,?2,?3,NULLIF(?4,''),?5,COUNT(*),?6,?6 FROM plot_thread "
                                 "WHERE project_id=?2"},
                   {id, book_id, name, trimmed(description), colour, store::now_ms()});
    // The card is taken from a freshly built board, so it carries the same health, note and labels
    // the board shows. The board is read on the same connection and therefore sees the uncommitted
    // row.
    std::optional<ThreadCard> card;
    for (auto& section : build_thread_timeline(connection, book_id).sections)
        for (auto& thread : section.threads)
            if (thread.id == id) card = std::move(thread);
    transaction.commit();
    return card;
}

// The positions of the remaining threads are not changed here; the next move renumbers them.
void delete_thread(store::Library& library, const std::string& thread_id) {
    auto lock = library.lock();
    thread_project(lock.connection(), thread_id);
    store::execute(lock.connection(), store::Cached{"DELETE FROM plot_thread WHERE id=?1"}, {thread_id});
}

// Puts the thread into the section of the given status, before before_id or at the end. With a and
// b open and c resolved, moving a to resolved before c stores b at 0, a at 1 and c at 2.
void move_thread(store::Library& library, const std::string& thread_id, ThreadStatus status,
                 const std::optional<std::string>& before_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const std::string book_id = thread_project(connection, thread_id);
    // A thread dropped before itself keeps both its place and its status. The existence check has
    // already run, and nothing has been written yet.
    if (before_id == thread_id) return;
    const auto board = build_thread_timeline(connection, book_id);
    const int64_t now = store::now_ms();
    // Every thread of the book is renumbered across the board, open first.
    int64_t position = 0;
    for (const auto& section : board.sections) {
        std::vector<std::string> ids;
        // The thread is left out of whichever section it came from, so it cannot be numbered
        // twice.
        for (const auto& thread : section.threads)
            if (thread.id != thread_id) ids.push_back(thread.id);
        if (section.status == status) {
            // A before_id that is not in the target section is not found, and the thread then goes
            // to the end, as it does without one.
            auto at = before_id ? std::find(ids.begin(), ids.end(), *before_id) : ids.end();
            ids.insert(at, thread_id);
        }
        // The position counter runs on from one section to the next, so numbers are unique across
        // the book.
        for (const auto& id : ids)
            store::execute(connection,
                           store::Cached{"UPDATE plot_thread SET status=?2,position=?3,updated_at=?4 WHERE id=?1"},
                           {id, status_text(section.status), position++, now});
    }
    transaction.commit();
}

// A blank title or color keeps the stored value, while a blank description clears it to NULL.
void edit_thread(store::Library& library, const std::string& thread_id, const std::string& title,
                 const std::string& description, const std::string& color) {
    auto lock = library.lock();
    thread_project(lock.connection(), thread_id);
    store::execute(lock.connection(),
                   store::Cached{"UPDATE plot_thread SET title=COALESCE(NULLIF(?2,''),title),description=NULLIF(?3,''),"
                                 "color=COALESCE(NULLIF(?4,''),color),updated_at=?5 WHERE id=?1"},
                   {thread_id, trimmed(title), trimmed(description), trimmed(color), store::now_ms()});
}

// Leaves the position alone, so the thread takes its place in the new section by its old number.
void set_status(store::Library& library, const std::string& thread_id, ThreadStatus status) {
    auto lock = library.lock();
    thread_project(lock.connection(), thread_id);
    store::execute(lock.connection(), store::Cached{"UPDATE plot_thread SET status=?2,updated_at=?3 WHERE id=?1"},
                   {thread_id, status_text(status), store::now_ms()});
}

// Safe to repeat: linking an existing pair does nothing, and unlinking a missing one deletes no
// row. The chapter is checked against the thread's own book, so a link cannot join two books.
void link_chapter(store::Library& library, const std::string& chapter_id, const std::string& thread_id, bool linked) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const std::string book_id = thread_project(connection, thread_id);
    if (!store::chapter_in_book(connection, chapter_id, book_id)) throw CoreError::not_found(store::chapter_gone);
    if (linked)
        store::execute(connection,
                       store::Cached{"INSERT INTO chapter_thread_link(id,chapter_id,thread_id,created_at) "
                                     "VALUES(?1,?2,?3,?4) ON CONFLICT(chapter_id,thread_id) DO NOTHING"},
                       {store::new_id(), chapter_id, thread_id, store::now_ms()});
    else
        store::execute(connection, store::Cached{"DELETE FROM chapter_thread_link WHERE chapter_id=?1 AND thread_id=?2"},
                       {chapter_id, thread_id});
    transaction.commit();
}

ThreadBoard thread_timeline(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return build_thread_timeline(lock.connection(), book_id);
}

}  // namespace quenbar::threads
