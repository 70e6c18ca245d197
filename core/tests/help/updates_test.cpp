/*
 * These tests fix the wording around quitting and updating: the warning about unsaved changes, the
 * update texts and the one-line update status. The texts are chosen by platform or by the state of
 * the check, and the version is passed in as a string. The interface language is shared state that
 * the last test switches and has to put back.
 */
#include <gtest/gtest.h>

#include "localization/localization.h"
#include "help/updates.h"

namespace quenbar::updates {
namespace {

TEST(UnsavedOnQuit, WordsTheWarningForEachPlatform) {
    const std::string title = "Your latest changes couldn't be saved";
    // Only macOS speaks of quitting. Linux and Windows share the closing text, and the confirm
    // button follows the same split.
    const std::string quitBody =
        "If you quit now, they'll be lost. Free up some disk space or copy your text somewhere safe, then try again.";
    const std::string closeBody =
        "If you close Quenbar now, they'll be lost. Free up some disk space or copy your text somewhere safe, then "
        "try again.";
    const struct {
        Platform platform;
        UnsavedOnQuit texts;
    } cases[] = {
        {Platform::mac, {title, quitBody, "Quit Anyway", "Cancel"}},
        {Platform::linux_, {title, closeBody, "Close Anyway", "Cancel"}},
        {Platform::windows, {title, closeBody, "Close Anyway", "Cancel"}},
    };
    // Fields are compared one by one, so a failure shows which text is wrong.
    for (const auto& c : cases) {
        const UnsavedOnQuit texts = unsaved_on_quit(c.platform);
        EXPECT_EQ(texts.title, c.texts.title);
        EXPECT_EQ(texts.body, c.texts.body);
        EXPECT_EQ(texts.confirm, c.texts.confirm);
        EXPECT_EQ(texts.cancel, c.texts.cancel);
    }
}

TEST(UpdateCopy, LinuxTakesTheSelfUpdatingTextsAndWindowsHasNoMenuItem) {
    for (const Platform platform : {Platform::mac, Platform::linux_}) {
        const UpdateCopy copy = update_copy(platform);
        EXPECT_EQ(copy.heading, "Updates");
        EXPECT_EQ(copy.note, "Updates install when you quit.");
        EXPECT_EQ(copy.button, "Check for updates");
        // The menu text is optional, and Windows leaves it absent rather than empty, so callers
        // must test for it before use.
        EXPECT_EQ(copy.menuItem, std::optional<std::string>("Check for Updates\u2026"));
    }
    const UpdateCopy windows = update_copy(Platform::windows);
    EXPECT_EQ(windows.note, "Updates come from the Microsoft Store.");
    EXPECT_EQ(windows.button, "Open in Microsoft Store");
    EXPECT_FALSE(windows.menuItem.has_value());
}

TEST(UpdateStatusLine, NamesTheVersionAndTheStateOfTheCheck) {
    // Each state is wrapped in UpdateState. Only the downloaded state here carries a version:
    // "2.1" goes into the line beside the running "2.0". The available state has none, so its line
    // names the store instead.
    const struct {
        UpdateState state;
        std::string line;
    } cases[] = {
        {UpdateState{UpdateState::unknown{}}, "Quenbar 2.0"},
        {UpdateState{UpdateState::checking{}}, "Quenbar 2.0 \u00b7 checking for updates\u2026"},
        {UpdateState{UpdateState::upToDate{}}, "Quenbar 2.0 \u00b7 up to date"},
        {UpdateState{UpdateState::downloaded{"2.1"}}, "Quenbar 2.0 \u00b7 2.1 installs when you quit"},
        {UpdateState{UpdateState::available{}}, "Quenbar 2.0 \u00b7 an update is ready in the Microsoft Store"},
        {UpdateState{UpdateState::failed{}}, "Quenbar 2.0 \u00b7 couldn't check for updates"},
    };
    for (const auto& c : cases) EXPECT_EQ(status_line("2.0", c.state), c.line);
    // The bare version takes no translation.
    localization::set_language("de");
    // Only the part after the middle dot is a sentence. An unknown state has no such part, so
    // German gives the same line.
    EXPECT_EQ(status_line("2.0", UpdateState{UpdateState::unknown{}}), "Quenbar 2.0");
    // The language outlives this test, and the other tests compare English texts.
    localization::set_language("en");
}

}  // namespace
}  // namespace quenbar::updates
