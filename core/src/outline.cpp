#include "outline.h"

#include "store/ids.h"

namespace quenbar::outline {

void insert_card_for_chapter(store::Connection& connection, const std::string& book_id, const std::string& chapter_id,
                             const std::string& title) {
    store::execute(connection,
                   "INSERT INTO outline_card(id,project_id,chapter_id,title,position) "
                   "SELECT ?1,?2,?3,?4,COALESCE(MAX(position)+1,0) FROM outline_card WHERE project_id=?2",
                   {store::new_id(), book_id, chapter_id, title});
}

}  // namespace quenbar::outline
