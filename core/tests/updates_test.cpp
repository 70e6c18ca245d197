/*
 * Holds the warning about unsaved changes to its exact wording: a table pairs each listed platform
 * with its four texts, and a loop compares them with what unsaved_on_quit returns.
 */
#include <gtest/gtest.h>

#include "updates.h"

namespace quenbar::updates {
namespace {

TEST(UnsavedOnQuit, WordsTheWarningForEachPlatform) {
    const std::string title = "Your latest changes couldn't be saved";
    const std::string quitBody =
        "If you quit now, they'll be lost. Free up some disk space or copy your text somewhere safe, then try again.";
    const std::string closeBody =
        "If you close Quenbar now, they'll be lost. Free up some disk space or copy your text somewhere safe, then "
        "try again.";
    // Only the body and the confirm button vary: the mac texts speak of quitting, the Linux and
    // Windows ones of closing.
    const struct {
        Platform platform;
        UnsavedOnQuit texts;
    } cases[] = {
        {Platform::mac, {title, quitBody, "Quit Anyway", "Cancel"}},
        {Platform::linux_, {title, closeBody, "Close Anyway", "Cancel"}},
        {Platform::windows, {title, closeBody, "Close Anyway", "Cancel"}},
    };
    for (const auto& c : cases) {
        const UnsavedOnQuit texts = unsaved_on_quit(c.platform);
        // Comparing field by field makes a failure name the text that differs.
        EXPECT_EQ(texts.title, c.texts.title);
        EXPECT_EQ(texts.body, c.texts.body);
        EXPECT_EQ(texts.confirm, c.texts.confirm);
        EXPECT_EQ(texts.cancel, c.texts.cancel);
    }
}

}  // namespace
}  // namespace quenbar::updates
