#pragma once
// One formatting command as the toolbar and menus show it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::formatting {

// The hint "key" puts the first shortcut in the tooltip; an empty hint leaves the
// label alone; any other hint is shown in brackets.
FormatCommandInfo format_command_info(Platform platform, FormatCommand command, const std::string& label,
                                      const std::string& hint, std::vector<Shortcut> shortcuts,
                                      std::optional<uint8_t> toolbar_group);

}  // namespace quenbar::formatting
