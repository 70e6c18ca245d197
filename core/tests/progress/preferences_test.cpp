/*
 * Checks how app, editor, starter and typewriter preferences are read from and written to the
 * app_setting table, and how launch settings are read straight from a library file. The fixture's
 * tests use an in-memory library: they put raw text in with store_setting or call a setter, then
 * compare the typed result and often the stored text too. The launch tests work on files in a
 * temporary folder instead. A value that is missing or not understood gives the default, and a
 * failed write must leave the old value.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "progress/preferences.h"
#include "localization/localization.h"
#include "store/library.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace quenbar::preferences {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    // Reads the raw stored text, with nullopt for a key that has no row, so tests can tell a
    // default from a stored value.
    std::optional<std::string> setting(const std::string& key) {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), key);
    }
    void store_setting(const std::string& key, const std::string& value) {
        auto lock = library->lock();
        store::set_setting(lock.connection(), key, value);
    }
};

// EditorSettings holds spelling first, then grammar. The starter row shows on because it is the
// reverse of stuck.off, which has no row yet.
TEST_F(PreferencesTest, DefaultsWithNothingStored) {
    EXPECT_EQ(app_preferences(*library), (AppPreferences{"system", AppTheme::system, true}));
    EXPECT_EQ(editor_settings(*library), (EditorSettings{true, false}));
    const auto rows = editor_preference_rows(*library, Platform::mac);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (PreferenceRow{EditorPreference::smartTypography, "Smart quotes and dashes while typing", true}));
    EXPECT_EQ(rows[1], (PreferenceRow{EditorPreference::stuckNudge, "Offer starters when I stall", true}));
    EXPECT_EQ(rows[2], (PreferenceRow{EditorPreference::spellingWhileTyping, "Check spelling while typing", true}));
    EXPECT_EQ(rows[3], (PreferenceRow{EditorPreference::grammarWithSpelling, "Check grammar with spelling", false}));
}

// The theme passed in counts only while ui.theme has no row. "Dark" is accepted despite its
// capital and stored as "dark"; the later "light" is then ignored.
TEST_F(PreferencesTest, TheFirstStartAdoptsTheAppsTheme) {
    EXPECT_EQ(launch_settings(*library, "Dark"), AppTheme::dark);
    EXPECT_EQ(setting("ui.theme"), "dark");
    EXPECT_EQ(launch_settings(*library, "light"), AppTheme::dark);
    EXPECT_EQ(setting("ui.theme"), "dark");
}

// Storing the fallback would block a valid theme on a later start, so the key must stay without a
// row.
TEST_F(PreferencesTest, AnUnknownAppThemeIsNotStored) {
    EXPECT_EQ(launch_settings(*library, "midnight"), AppTheme::system);
    EXPECT_EQ(setting("ui.theme"), std::nullopt);
}

TEST_F(PreferencesTest, StoredValuesReadByTheirExactRules) {
    // Stored text is matched more strictly than the launch argument: "Dark" falls back to system
    // here. Typography is off for "0", while "no" leaves it on. Each check looks at one field, so
    // values left by earlier cases do not matter.
    const std::vector<std::tuple<std::string, std::string, std::function<bool(const AppPreferences&)>>> cases{
        {"ui.theme", "Dark", [](const AppPreferences& p) { return p.theme == AppTheme::system; }},
        {"ui.theme", "sepia", [](const AppPreferences& p) { return p.theme == AppTheme::sepia; }},
        {"ui.language", "FR", [](const AppPreferences& p) { return p.interfaceLanguage == "system"; }},
        {"ui.language", "klingon", [](const AppPreferences& p) { return p.interfaceLanguage == "system"; }},
        {"editor.typography", "no", [](const AppPreferences& p) { return p.smartTypography; }},
        {"editor.typography", "0", [](const AppPreferences& p) { return !p.smartTypography; }},
    };
    for (const auto& [key, value, holds] : cases) {
        store_setting(key, value);
        EXPECT_TRUE(holds(app_preferences(*library))) << key << "=" << value;
    }
    // Neither word is understood, so both settings keep their defaults: grammar stays off despite
    // "true" and spelling stays on despite "false".
    store_setting("editor.grammar", "true");
    store_setting("editor.spelling", "false");
    EXPECT_EQ(editor_settings(*library), (EditorSettings{true, false}));
}

TEST_F(PreferencesTest, TheRowsOfEachPlatform) {
    EXPECT_EQ(editor_preference_rows(*library, Platform::windows).size(), 3u);
    EXPECT_EQ(editor_preference_rows(*library, Platform::linux_).size(), 3u);
    const auto rows = set_editor_preference(*library, EditorPreference::grammarWithSpelling, true);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[3].on);
    EXPECT_EQ(setting("editor.grammar"), "1");
    EXPECT_FALSE(set_editor_preference(*library, EditorPreference::smartTypography, false)[0].on);
    EXPECT_EQ(setting("editor.typography"), "0");
    EXPECT_FALSE(set_editor_preference(*library, EditorPreference::spellingWhileTyping, false)[2].on);
    EXPECT_EQ(setting("editor.spelling"), "0");
}

// Switching off leaves the snooze row alone. Switching on writes "0" and deletes the snooze, so no
// old waiting time stays stored.
TEST_F(PreferencesTest, SwitchingTheStartersOnForgetsTheSnooze) {
    store_setting("stuck.snoozed_until", "123");
    EXPECT_FALSE(set_editor_preference(*library, EditorPreference::stuckNudge, false)[1].on);
    EXPECT_EQ(setting("stuck.off"), "1");
    EXPECT_EQ(setting("stuck.snoozed_until"), "123");
    EXPECT_TRUE(set_editor_preference(*library, EditorPreference::stuckNudge, true)[1].on);
    EXPECT_EQ(setting("stuck.off"), "0");
    EXPECT_EQ(setting("stuck.snoozed_until"), std::nullopt);
}

TEST_F(PreferencesTest, AFailedStarterSwitchLeavesBothSettings) {
    store_setting("stuck.off", "1");
    store_setting("stuck.snoozed_until", "123");
    {
        auto lock = library->lock();
        // Switching the starters on deletes the snooze row, and this trigger makes that step fail.
        // RAISE(ABORT) undoes only the statement that hit it, so stuck.off keeping its "1" shows
        // that the switch as a whole is not left half done.
        lock.connection().execute_batch(
            "CREATE TRIGGER fault BEFORE DELETE ON app_setting BEGIN SELECT RAISE(ABORT, 'injected'); END");
    }
    // The flag means disable, so false asks for the starters to be on.
    EXPECT_THROW(disable_stuck_nudge(*library, false), CoreError);
    EXPECT_EQ(setting("stuck.off"), "1");
    EXPECT_EQ(setting("stuck.snoozed_until"), "123");
}

TEST_F(PreferencesTest, StoredStarterSettingsReadByTheirExactRules) {
    EXPECT_EQ(stuck_settings(*library), (StuckNudgeSettings{false, 0}));
    // stuck.off is true only for exactly "1"; "1 " and "true" read as false. The time takes at
    // most one sign and then ASCII digits within the int64 range. 9223372036854775808 is one too
    // large and reads as 0, as do blanks, bare signs and exponents.
    const struct {
        const char* off;
        const char* until;
        StuckNudgeSettings read;
    } cases[] = {
        {"1", "1700000000000", {true, 1700000000000}},
        {"true", "+42", {false, 42}},
        {"0", "-42", {false, -42}},
        {"", "-9223372036854775808", {false, std::numeric_limits<int64_t>::min()}},
        {"1 ", "9223372036854775807", {false, std::numeric_limits<int64_t>::max()}},
        {"0", "9223372036854775808", {false, 0}},
        {"0", "", {false, 0}},
        {"0", "+", {false, 0}},
        {"0", "-", {false, 0}},
        {"0", "+-5", {false, 0}},
        {"0", "--5", {false, 0}},
        {"0", " 5", {false, 0}},
        {"0", "5 ", {false, 0}},
        {"0", "1e3", {false, 0}},
        {"0", "\xd9\xa5", {false, 0}},
    };
    for (const auto& c : cases) {
        store_setting("stuck.off", c.off);
        store_setting("stuck.snoozed_until", c.until);
        EXPECT_EQ(stuck_settings(*library), c.read) << c.off << " / " << c.until;
    }
}

TEST_F(PreferencesTest, ASnoozeLastsTwoHoursAndNeverWraps) {
    // Two hours are 7,200,000 ms, so max - 7200000 lands exactly on the maximum and max - 7199999
    // would pass it by one. From there the result is held at the maximum, because signed overflow
    // is undefined in C++.
    const struct {
        int64_t now;
        const char* stored;
    } cases[] = {
        {1700000000000, "1700007200000"},
        {-7200000, "0"},
        {std::numeric_limits<int64_t>::min(), "-9223372036847575808"},
        {std::numeric_limits<int64_t>::max() - 7200000, "9223372036854775807"},
        {std::numeric_limits<int64_t>::max() - 7199999, "9223372036854775807"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
    };
    for (const auto& c : cases) {
        snooze_stuck(*library, c.now);
        EXPECT_EQ(setting("stuck.snoozed_until"), c.stored) << c.now;
    }
    EXPECT_EQ(stuck_settings(*library).snoozedUntilMs, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(setting("stuck.off"), std::nullopt);  // snoozing leaves the offers on
}

TEST_F(PreferencesTest, TypewriterModeIsOnOnlyForExactlyOne) {
    EXPECT_FALSE(typewriter(*library));
    set_typewriter(*library, true);
    EXPECT_EQ(setting("writing.typewriter"), "1");
    EXPECT_TRUE(typewriter(*library));
    set_typewriter(*library, false);
    EXPECT_EQ(setting("writing.typewriter"), "0");
    EXPECT_FALSE(typewriter(*library));
    for (const char* stored : {"true", "01", "1 ", "yes"}) {
        store_setting("writing.typewriter", stored);
        EXPECT_FALSE(typewriter(*library)) << stored;
    }
}

TEST_F(PreferencesTest, AFailedWriteLeavesTheStoredValue) {
    // Both rows must exist first: the trigger below fires on UPDATE, and the first write of a key
    // would be an INSERT that it does not stop.
    store_setting("writing.typewriter", "1");
    store_setting("stuck.snoozed_until", "123");
    {
        auto lock = library->lock();
        lock.connection().execute_batch(
            "CREATE TRIGGER fault BEFORE UPDATE ON app_setting BEGIN SELECT RAISE(ABORT, 'injected'); END");
    }
    EXPECT_THROW(set_typewriter(*library, false), CoreError);
    EXPECT_THROW(snooze_stuck(*library, 1000), CoreError);
    EXPECT_EQ(setting("writing.typewriter"), "1");
    EXPECT_EQ(setting("stuck.snoozed_until"), "123");
}

TEST_F(PreferencesTest, OnlyInterfaceLanguagesAreStored) {
    EXPECT_EQ(set_interface_language(*library, "system").interfaceLanguage, "system");
    const std::string code = localization::interface_languages().back().code;
    EXPECT_EQ(set_interface_language(*library, code).interfaceLanguage, code);
    // The error is caught by hand because EXPECT_THROW checks the type alone, not the message.
    try {
        set_interface_language(*library, "xx");
        FAIL() << "no failure";
    } catch (const CoreError& error) {
        EXPECT_EQ(error, CoreError::refused("That language isn't available."));
    }
    EXPECT_EQ(setting("ui.language"), code);
}

TEST_F(PreferencesTest, ThemeAndEditorSettingsAreWritten) {
    EXPECT_EQ(theme(*library, AppTheme::sepia).theme, AppTheme::sepia);
    EXPECT_EQ(setting("ui.theme"), "sepia");
    save_editor_settings(*library, {false, true});
    EXPECT_EQ(setting("editor.spelling"), "0");
    EXPECT_EQ(setting("editor.grammar"), "1");
    EXPECT_EQ(editor_settings(*library), (EditorSettings{false, true}));
}

TEST(ReadLaunchSettingsTest, UnreadableFilesGiveTheDefaults) {
    testing::TempDir dir;
    testing::write_file(dir.file("notes.txt"), "not a database at all, just some words\n");
    testing::sqlite3_cli(dir.file("bare.sqlite"), "CREATE TABLE other (x);");
    // The three names cover a file that does not exist, a file that is not a database, and a
    // database without app_setting.
    const LaunchSettings defaults{"system", AppTheme::system};
    for (const char* name : {"missing.sqlite", "notes.txt", "bare.sqlite"})
        EXPECT_EQ(read_launch_settings(dir.file(name)), defaults) << name;
    // SQLite can create a database on open, so the reader must not leave a new file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.sqlite")));
}

TEST(ReadLaunchSettingsTest, ReadsAStoredLibraryWithoutChangingIt) {
    testing::TempDir dir;
    const std::string path = dir.file("library.sqlite");
    {
        auto library = store::open_library(path);
        theme(*library, AppTheme::dark);
        set_interface_language(*library, "system");
    }
    const auto before = testing::sqlite3_cli(path, "PRAGMA data_version; SELECT * FROM app_setting ORDER BY key;");
    EXPECT_EQ(read_launch_settings(path), (LaunchSettings{"system", AppTheme::dark}));
    EXPECT_EQ(testing::sqlite3_cli(path, "PRAGMA data_version; SELECT * FROM app_setting ORDER BY key;"), before);
}

TEST(ReadLaunchSettingsTest, ANameStartingWithFileIsAPathNotAUri) {
    testing::TempDir dir;
    {
        auto library = store::open_library(dir.file("file:lib.sqlite"));
        theme(*library, AppTheme::sepia);
    }
    const auto previous = std::filesystem::current_path();
    // The name has to be relative, since a full path would not begin with "file:". The working
    // directory belongs to the whole process, so it is put back before the checks and the end of
    // the test.
    std::filesystem::current_path(dir.path());
    const auto plain = read_launch_settings("file:lib.sqlite");
    // As a URI this name would create a new database.
    const auto created = read_launch_settings("file:new.sqlite?mode=rwc");
    std::filesystem::current_path(previous);
    EXPECT_EQ(plain.theme, AppTheme::sepia);
    EXPECT_EQ(created, (LaunchSettings{"system", AppTheme::system}));
    // Read as a URI, ?mode=rwc would be an option and the created file would be called new.sqlite,
    // so that is the name to look for.
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.sqlite")));
}

TEST(SettingsSectionsTest, FiveSectionsInOrder) {
    const auto sections = settings_sections();
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0], (SettingsSectionInfo{SettingsSection::backupAndSync, "Backup and sync"}));
    EXPECT_EQ(sections[4], (SettingsSectionInfo{SettingsSection::helpAndSupport, "Help and support"}));
}

}  // namespace
}  // namespace quenbar::preferences
