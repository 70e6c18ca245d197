/*
 * Takes the title from each chapter summary of a book, keeping the order of the summaries and any
 * repeated titles.
 */
#include "store/chapter_titles.h"

#include "store/queries.h"

namespace quenbar::store {

std::vector<std::string> chapter_title_list(Connection& connection, const std::string& book_id) {
    std::vector<std::string> titles;
    for (const auto& chapter : list_chapter_summaries(connection, book_id)) titles.push_back(chapter.title);
    return titles;
}

}  // namespace quenbar::store
