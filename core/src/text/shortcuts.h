#pragma once
// Key combinations written as each platform writes them.

#include <string>

#include <quenbar/records.h>

namespace quenbar::shortcuts {

std::string shortcut_label(const Shortcut& shortcut, Platform platform);

}  // namespace quenbar::shortcuts
