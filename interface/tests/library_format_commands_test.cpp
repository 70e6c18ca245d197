// The formatting commands as the app's menus receive them, through the real shared library.

#include <gtest/gtest.h>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

TEST(FormatCommands, CrossTheInterfaceForLinux) {
    const auto commands = bindings::formatCommands(Platform::linux_);
    // Dictation is not among them on Linux.
    ASSERT_EQ(commands.size(), 22u);
    EXPECT_EQ(commands.front(), (FormatCommandInfo{FormatCommand::bold, "Bold", "Bold (Ctrl+B)",
                                                   {Shortcut{"b", true, false, false}}, 0}));
    EXPECT_EQ(commands[10].tooltip, "Redo (Ctrl+Shift+Z)");
    EXPECT_EQ(commands.back(), (FormatCommandInfo{FormatCommand::hardBreak, "Line break", "Line break",
                                                  {Shortcut{"enter", false, true, false}, Shortcut{"enter", true, false, false}},
                                                  std::nullopt}));
}

}  // namespace
}  // namespace quenbar
