/*
 * Builds the record that describes one formatting command, with a tooltip made of the label and,
 * if the hint asks for it, a suffix in brackets.
 */
#include "text/formatting.h"

#include "text/shortcuts.h"

namespace quenbar::formatting {

FormatCommandInfo format_command_info(Platform platform, FormatCommand command, const std::string& label,
                                      const std::string& hint, std::vector<Shortcut> shortcuts,
                                      std::optional<uint8_t> toolbar_group) {
    std::string tooltip = label;
    if (hint == "key") {
        if (!shortcuts.empty()) tooltip += " (" + shortcuts::shortcut_label(shortcuts.front(), platform) + ")";
    } else if (!hint.empty()) {
        tooltip += " (" + hint + ")";
    }
    // The shortcuts are moved only here, after the tooltip has read the first one.
    return FormatCommandInfo{
        .command = command,
        .label = label,
        .tooltip = std::move(tooltip),
        .shortcuts = std::move(shortcuts),
        .toolbarGroup = toolbar_group,
    };
}

}  // namespace quenbar::formatting
