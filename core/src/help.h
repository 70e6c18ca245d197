#pragma once
// The editor's formatting commands as the Format menu and the writing toolbar list them.

#include <vector>

#include <quenbar/records.h>

namespace quenbar::help {

// Toolbar commands first, by group, then the ones only the menu shows; labels stay in English.
std::vector<FormatCommandInfo> format_commands(Platform platform);

}  // namespace quenbar::help
