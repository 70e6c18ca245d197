#pragma once
// Texts around quitting and software updates.

#include <quenbar/records.h>

namespace quenbar::updates {

// The warning before quitting with changes that could not be saved, in the
// interface language.
UnsavedOnQuit unsaved_on_quit(Platform platform);

// The updates section's texts; Linux updates itself at quit, as the Mac does.
UpdateCopy update_copy(Platform platform);

// "Quenbar {version}", with the state of the last check after a middle dot.
std::string status_line(const std::string& version, const UpdateState& state);

}  // namespace quenbar::updates
