#include "editorial/manuscript.h"

#include "store/ids.h"
#include "store/library.h"
#include "store/settings.h"
#include "time_util.h"

namespace quenbar::editorial::manuscript {

uint32_t purge_expired_projects(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const std::string today = time_util::local_date(store::now_ms());
    const auto ids = store::collect_rows(connection, "SELECT project_id FROM editorial_project WHERE delete_after<=?",
                                         {today}, store::text_column);
    uint32_t deleted = 0;
    for (const auto& id : ids) {
        store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
        const int changed = store::execute(
            connection,
            "DELETE FROM project WHERE id=?1 AND EXISTS(SELECT 1 FROM editorial_project WHERE project_id=?1 AND "
            "delete_after<=?2)",
            {id, today});
        if (changed > 0) {
            store::delete_book_settings(connection, id);
            ++deleted;
        }
        transaction.commit();
    }
    return deleted;
}

}  // namespace quenbar::editorial::manuscript
