#pragma once
// Texts around quitting and software updates.

#include <quenbar/records.h>

namespace quenbar::updates {

// The warning before quitting with changes that could not be saved, in the
// interface language. Linux quits from the app's own menu, as the Mac does, so it
// shares the Mac's wording.
UnsavedOnQuit unsaved_on_quit(Platform platform);

}  // namespace quenbar::updates
