/*
 * Stores one deadline setting per book, keyed by the book id. The date is parsed and written out
 * again, so the stored form does not depend on how it was given.
 */
#include "dashboard.h"

#include "store/queries.h"
#include "store/settings.h"
#include "time_util.h"

namespace quenbar::dashboard {

void set_deadline(store::Library& library, const std::string& book_id, const std::optional<std::string>& date) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::project_summary(connection, book_id);
    const auto day = date ? time_util::read_date(*date) : std::nullopt;
    store::set_setting(connection, "deadline:" + book_id, day ? time_util::date_text(*day) : std::string());
}

}  // namespace quenbar::dashboard
