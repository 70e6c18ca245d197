#pragma once
// Plot threads of a book, their chapter links and the plot-threads board.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"
#include "store/queries.h"

namespace quenbar::threads {

inline constexpr const char* thread_gone = "That plot thread isn't in this book anymore.";
inline constexpr const char* default_color = "#6366f1";

// The book of a thread; fails for a thread that does not exist.
std::string thread_project(store::Connection& connection, const std::string& thread_id);

std::vector<std::string> chapter_ids(const std::vector<store::ChapterSummaryRow>& chapters);
std::string opened_label(const std::string& opened_at);
std::string resolved_label(const std::string& resolved_at);
EmptyState empty_board();

// Reads only; runs under the caller's lock, inside its transaction when it has one.
ThreadBoard build_thread_timeline(store::Connection& connection, const std::string& book_id);

// A blank title adds nothing and returns none without touching the library.
std::optional<ThreadCard> create_thread(store::Library& library, const std::string& book_id, const std::string& title,
                                        const std::string& description, const std::string& color);
void delete_thread(store::Library& library, const std::string& thread_id);
void move_thread(store::Library& library, const std::string& thread_id, ThreadStatus status,
                 const std::optional<std::string>& before_id);
void edit_thread(store::Library& library, const std::string& thread_id, const std::string& title,
                 const std::string& description, const std::string& color);
void set_status(store::Library& library, const std::string& thread_id, ThreadStatus status);
void link_chapter(store::Library& library, const std::string& chapter_id, const std::string& thread_id, bool linked);
ThreadBoard thread_timeline(store::Library& library, const std::string& book_id);

}  // namespace quenbar::threads
