/*
 * Builds command descriptions and checks that the tooltip combines the label with a hint: the
 * platform's shortcut label for "key", the hint text itself for "H1", and nothing extra for an
 * empty hint.
 */
#include <gtest/gtest.h>

#include "text/formatting.h"

namespace quenbar::formatting {
namespace {

TEST(FormatCommandInfoTest, TooltipsByHint) {
    // Two shortcuts are given, but the tooltip shows just the first, Ctrl+B; the whole list must
    // still come back in the shortcuts field.
    const std::vector<Shortcut> bold{{"b", true, false, false}, {"x", true, true, false}};
    const auto key = format_command_info(Platform::windows, FormatCommand::bold, "Bold", "key", bold, 0);
    EXPECT_EQ(key.tooltip, "Bold (Ctrl+B)");
    EXPECT_EQ(key.shortcuts, bold);
    EXPECT_EQ(key.toolbarGroup, 0);
    EXPECT_EQ(format_command_info(Platform::mac, FormatCommand::bold, "Bold", "key", bold, 0).tooltip, "Bold (\u2318B)");
    EXPECT_EQ(format_command_info(Platform::mac, FormatCommand::heading1, "Chapter title", "H1", {}, 1).tooltip,
              "Chapter title (H1)");
    const auto plain = format_command_info(Platform::mac, FormatCommand::highlight, "Highlight", "", {}, std::nullopt);
    EXPECT_EQ(plain.tooltip, "Highlight");
    EXPECT_EQ(plain.command, FormatCommand::highlight);
    EXPECT_EQ(plain.toolbarGroup, std::nullopt);
    // A "key" hint without a shortcut shows the label alone rather than reading past the list.
    EXPECT_EQ(format_command_info(Platform::mac, FormatCommand::search, "Search", "key", {}, std::nullopt).tooltip,
              "Search");
}

}  // namespace
}  // namespace quenbar::formatting
