/*
 * Writes modifiers in the platform's order and then the key in upper case: primary, shift and "k"
 * give "Ctrl+Shift+K" on Windows.
 */
#include "text/shortcuts.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quenbar::shortcuts {

std::string shortcut_label(const Shortcut& shortcut, Platform platform) {
    const bool mac = platform == Platform::mac;
    std::string label;
    if (mac) {
        if (shortcut.alt) label += "\u2325";
        if (shortcut.shift) label += "\u21E7";
        if (shortcut.primary) label += "\u2318";
    } else {
        // Linux writes its keys as Windows does.
        if (shortcut.primary) label += "Ctrl+";
        if (shortcut.alt) label += "Alt+";
        if (shortcut.shift) label += "Shift+";
    }
    if (shortcut.key == "enter") return label + (mac ? "\u21A9" : "Enter");
    icu::UnicodeString key = icu::UnicodeString::fromUTF8(shortcut.key);
    // The root locale keeps labels alike for all users; Turkish rules would turn "i" into a dotted
    // capital.
    key.toUpper(icu::Locale::getRoot());
    key.toUTF8String(label);
    return label;
}

}  // namespace quenbar::shortcuts
