/*
 * Compares shortcut labels across platforms: mac gets symbols run together, while Windows and
 * Linux share one form with names joined by plus signs.
 */
#include <gtest/gtest.h>

#include "text/shortcuts.h"

namespace quenbar::shortcuts {
namespace {

TEST(ShortcutLabelTest, EachPlatformWritesItsOwnForm) {
    struct Case {
        Shortcut shortcut;
        const char* mac;
        const char* windows;
    };
    const std::vector<Case> cases{
        {{"k", true, true, true}, "\u2325\u21E7\u2318K", "Ctrl+Alt+Shift+K"},
        {{"k", false, false, false}, "K", "K"},
        {{"enter", false, true, false}, "\u21E7\u21A9", "Shift+Enter"},
        {{"Enter", false, false, false}, "ENTER", "ENTER"},
        {{"\u00E9", true, false, false}, "\u2318\u00C9", "Ctrl+\u00C9"},
        {{"\u00DF", false, false, false}, "SS", "SS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortcut_label(c.shortcut, Platform::mac), c.mac) << c.shortcut.key;
        EXPECT_EQ(shortcut_label(c.shortcut, Platform::windows), c.windows) << c.shortcut.key;
        EXPECT_EQ(shortcut_label(c.shortcut, Platform::linux_), c.windows) << c.shortcut.key;
    }
}

}  // namespace
}  // namespace quenbar::shortcuts
