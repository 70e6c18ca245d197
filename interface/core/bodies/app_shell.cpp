#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// The body is the text a refused lock carries, so the app can tell that failure apart.
Notice fn_instance_lock_message() {
    return Notice{localization::translate("Quenbar is already open"),
                  localization::translate("Another copy of Quenbar is using your library. Switch to it to keep writing.")};
}

}  // namespace quenbar::entries
