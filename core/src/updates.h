#pragma once
// Texts around quitting and software updates.

#include <quenbar/records.h>

namespace quenbar::updates {

// The warning before quitting with changes that could not be saved, in the
// interface language.
UnsavedOnQuit unsaved_on_quit(Platform platform);

}  // namespace quenbar::updates
