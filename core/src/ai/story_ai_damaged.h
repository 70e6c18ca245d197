#pragma once
// Stored values that no longer read. The first call that meets one refuses and moves it
// aside under a ".damaged-{ms}" key, so later calls start from the empty value instead of
// failing for ever.

#include <string>

#include "store/core_error.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::story_ai {

// Thrown by the readers; still a CoreError for callers that only report it.
class DamagedValue : public CoreError {
public:
    DamagedValue(std::string key, CoreError error) : CoreError(std::move(error)), key_(std::move(key)) {}
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

// "ai.x:{book}" becomes "ai.x.damaged-{ms}:{book}"; a key without the book ending gets the
// mark at its end.
std::string damaged_key(const std::string& key, const std::string& book_id, int64_t now_ms);

// Moves the stored value of the key aside, in its own transaction.
void set_aside_damaged(store::Connection& connection, const std::string& key, const std::string& book_id);

// Runs the body under the library lock; a DamagedValue it throws (after its transaction
// has rolled back) is set aside and the refusal returned.
template <class Body>
auto guard_damaged(store::Library& library, const std::string& book_id, Body body) {
    auto lock = library.lock();
    try {
        return body(lock.connection());
    } catch (const DamagedValue& damaged) {
        set_aside_damaged(lock.connection(), damaged.key(), book_id);
        throw CoreError(damaged);
    }
}

}  // namespace quenbar::story_ai
