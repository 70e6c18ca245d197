// Labels the entries put together themselves, through the real shared library.

#include <gtest/gtest.h>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Pins the exact wording, flags and shades that free binding functions return for given values. No
// library is opened and nothing is shared, so each test stands alone, with inputs chosen at the
// edges.
TEST(InterfaceTexts, BackLabelsAndPrompts) {
    EXPECT_EQ(bindings::backLabel(std::nullopt), "Back to your library");
    // An empty title isn't the same as none: nullopt names the library, while an empty string
    // still gets the prefix with nothing after it.
    EXPECT_EQ(bindings::backLabel(std::string()), "Back to ");
    // The title goes in untouched, so its own two leading spaces follow the prefix's one, and the
    // quotes and trailing space stay.
    EXPECT_EQ(bindings::backLabel(std::string("  A \"Study\" ")), "Back to   A \"Study\" ");
    EXPECT_EQ(bindings::chapterDeletePrompt("The \"Lauriston\" Mystery"),
              "Delete \"The \"Lauriston\" Mystery\"? This permanently removes its text.");
    EXPECT_EQ(bindings::restartLanguageNotice("Deutsch"), "Quenbar will use Deutsch after it restarts.");
}

TEST(InterfaceTexts, RailPanels) {
    // Nothing here walks the enum, so a new panel is checked once it gets a row of its own.
    const struct {
        RailPanel panel;
        const char* title;
        bool ai;
    } cases[] = {
        {RailPanel::outline, "Outline", false},   {RailPanel::bible, "Story bible", false},
        {RailPanel::research, "Research", false}, {RailPanel::comments, "Comments", false},
        {RailPanel::history, "History", false},   {RailPanel::copilot, "Copilot", true},
        {RailPanel::continuity, "Continuity", true}, {RailPanel::tools, "Tools", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindings::railPanelTitle(c.panel), c.title);
        EXPECT_EQ(bindings::railPanelUsesAi(c.panel), c.ai) << c.title;
    }
}

TEST(InterfaceTexts, TensionShades) {
    // The rows sit at the edges of the tone bands, 3 to 4 and 7 to 8, with 255 as the top of
    // uint8_t. The shade doesn't follow one threshold: it is solid at 5, border again at 6 and
    // solid at 7.
    const struct {
        uint8_t level;
        Tone tone;
        Shade shade;
    } cases[] = {
        {0, Tone::success, Shade::border},   {3, Tone::success, Shade::border}, {4, Tone::warning, Shade::border},
        {5, Tone::warning, Shade::solid},    {6, Tone::warning, Shade::border}, {7, Tone::warning, Shade::solid},
        {8, Tone::danger, Shade::solid},     {255, Tone::danger, Shade::solid},
    };
    // The unary plus makes the uint8_t an int, so a failure prints a number and not a character.
    for (const auto& c : cases) EXPECT_EQ(bindings::tensionShade(c.level), (TensionShade{c.tone, c.shade})) << +c.level;
}

TEST(InterfaceTexts, SaveLineAndShortcutsCrossTheInterface) {
    // Both times are in milliseconds: 61000 less 0 is 61 seconds, shown in whole minutes.
    EXPECT_EQ(bindings::saveStatusText(SaveStatus::saved, 0, 61000), "Saved 1m ago");
    EXPECT_EQ(bindings::shortcutLabel(Shortcut{.key = "s", .primary = true, .shift = true, .alt = false}, Platform::linux_),
              "Ctrl+Shift+S");
}

}  // namespace
}  // namespace quenbar
