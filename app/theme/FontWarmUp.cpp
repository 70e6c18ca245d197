#include "theme/FontWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <thread>

namespace fontwarmup {

void start() {
    // The font system sets its configuration atomically: whichever thread finishes first
    // installs it, and the toolkit finds it loaded. Joined at exit.
    static std::jthread loading([] { FcInit(); });
}

}  // namespace fontwarmup
