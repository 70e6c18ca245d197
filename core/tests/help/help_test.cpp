/*
 * These tests fix the list of formatting commands that menus and toolbar draw on: its order,
 * groups, shortcuts and tooltips. The first walks the whole macOS list by position and then checks
 * how the Linux list differs. The second samples entries by index and compares the wording across
 * platforms. Positions are part of what is tested, so inserting or moving a command means updating
 * the indices in both tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "help/help.h"

namespace quenbar::help {
namespace {

TEST(FormatCommandsTest, EveryCommandOnceInMenuOrder) {
    const auto commands = format_commands(Platform::mac);
    ASSERT_EQ(commands.size(), 23u);
    // Expected position of each command. Dictation sits at index 11, which is where the Linux list
    // starts to differ.
    const std::vector<FormatCommand> order{
        FormatCommand::bold,        FormatCommand::italic,     FormatCommand::underline,  FormatCommand::highlight,
        FormatCommand::heading1,    FormatCommand::heading2,   FormatCommand::heading3,   FormatCommand::blockquote,
        FormatCommand::sceneBreak,  FormatCommand::undo,       FormatCommand::redo,       FormatCommand::dictate,
        FormatCommand::findReplace, FormatCommand::history,    FormatCommand::focusMode,  FormatCommand::search,
        FormatCommand::strike,      FormatCommand::code,       FormatCommand::paragraph,  FormatCommand::bulletList,
        FormatCommand::orderedList, FormatCommand::codeBlock,  FormatCommand::hardBreak};
    // Commands that must have no shortcut at all. With two commands holding two shortcuts each,
    // the remaining 16 have exactly one.
    const std::set<FormatCommand> unbound{FormatCommand::sceneBreak, FormatCommand::dictate, FormatCommand::history,
                                          FormatCommand::focusMode, FormatCommand::search};
    // Collects distinct commands, so a duplicate would leave fewer than 23.
    std::set<FormatCommand> seen;
    size_t grouped = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].command, order[i]) << i;
        seen.insert(commands[i].command);
        if (commands[i].toolbarGroup) {
            ++grouped;
            EXPECT_LE(*commands[i].toolbarGroup, 5);
            // Toolbar commands come first.
            EXPECT_LT(i, 16u);
        }
        size_t expected = 1;
        // These two have an alternative key besides the main one.
        if (commands[i].command == FormatCommand::redo || commands[i].command == FormatCommand::hardBreak) expected = 2;
        if (unbound.count(commands[i].command)) expected = 0;
        EXPECT_EQ(commands[i].shortcuts.size(), expected) << commands[i].label;
    }
    EXPECT_EQ(seen.size(), 23u);
    EXPECT_EQ(grouped, 16u);
    // Linux offers the same list without dictation.
    auto linux_ = format_commands(Platform::linux_);
    ASSERT_EQ(linux_.size(), 22u);
    for (const auto& command : linux_) EXPECT_NE(command.command, FormatCommand::dictate);
    // Without dictation everything after it moves up by one, so find and replace goes from 12 to
    // 11.
    EXPECT_EQ(linux_[11].command, FormatCommand::findReplace);
}

TEST(FormatCommandsTest, LabelsShortcutsAndTooltipsByPlatform) {
    struct Case {
        // Position in the full macOS list, dictation included.
        size_t index;
        std::string label;
        // First shortcut in the list. An empty key marks a command without one.
        Shortcut first;
        std::string mac, linux_;
    };
    // A tooltip does not always show the keys: Highlight has a shortcut but a bare label, and
    // Chapter title shows H1 instead. Where keys appear, macOS writes symbols with Shift first,
    // and the others write Ctrl+Shift.
    const std::vector<Case> cases{
        {0, "Bold", {"b", true, false, false}, "Bold (\u2318B)", "Bold (Ctrl+B)"},
        {3, "Highlight", {"h", true, true, false}, "Highlight", "Highlight"},
        {4, "Chapter title", {"1", true, false, true}, "Chapter title (H1)", "Chapter title (H1)"},
        {8, "Scene break", {}, "Scene break (inserts * * *)", "Scene break (inserts * * *)"},
        {10, "Redo", {"z", true, true, false}, "Redo (\u21E7\u2318Z)", "Redo (Ctrl+Shift+Z)"},
        {12, "Find & replace", {"f", true, true, false}, "Find & replace (\u21E7\u2318F)", "Find & replace (Ctrl+Shift+F)"},
        {18, "Paragraph", {"0", true, false, true}, "Paragraph", "Paragraph"},
        {22, "Line break", {"enter", false, true, false}, "Line break", "Line break"},
    };
    const auto mac = format_commands(Platform::mac);
    const auto linux_ = format_commands(Platform::windows);
    const auto windows = format_commands(Platform::windows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(mac[c.index].label, c.label);
        EXPECT_EQ(mac[c.index].tooltip, c.mac);
        EXPECT_EQ(linux_[c.index].tooltip, c.linux_);
        EXPECT_EQ(windows[c.index].tooltip, c.linux_);
        // Maps the index to the list without dictation: 12 becomes 11 and 22 becomes 21, while 10
        // stays.
        EXPECT_EQ(format_commands(Platform::linux_)[c.index > 11 ? c.index - 1 : c.index].tooltip, c.linux_);
        // Scene break has no shortcuts, and front() on its empty list would be undefined.
        if (!c.first.key.empty()) EXPECT_EQ(linux_[c.index].shortcuts.front(), c.first);
        // Only the tooltip's written keys differ between platforms.
        EXPECT_EQ(mac[c.index].shortcuts, linux_[c.index].shortcuts);
    }
    // The alternative key comes last, and the tooltip quotes only the first one, so Redo shows Z
    // and not Y.
    EXPECT_EQ(linux_[10].shortcuts.back(), (Shortcut{"y", true, false, false}));
    EXPECT_EQ(linux_[22].shortcuts.back(), (Shortcut{"enter", true, false, false}));
}

}  // namespace
}  // namespace quenbar::help
