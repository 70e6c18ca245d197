/*
 * Reads and writes the app's preferences, which are kept as short texts under fixed keys: flags as
 * "1" or "0", themes and languages by name, numbers in decimal. Defaults are not stored but
 * applied on reading, so each reader decides what a missing value means. The functions given a
 * library take its lock and pass the connection to helpers that do not lock. read_launch_settings
 * needs no library: it opens the database file itself and falls back to the defaults if anything
 * fails.
 */
#include "progress/preferences.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <sqlite3.h>

#include "localization/localization.h"
#include "progress/stats.h"
#include "store/settings.h"

namespace quenbar::preferences {
namespace {

// The match is exact, including case. An unknown name gives no value rather than system, so that a
// caller can tell the two apart.
std::optional<AppTheme> theme_named(const std::string& name) {
    if (name == "system") return AppTheme::system;
    if (name == "light") return AppTheme::light;
    if (name == "sepia") return AppTheme::sepia;
    if (name == "dark") return AppTheme::dark;
    return std::nullopt;
}

// The reverse of theme_named; what is written here must be readable there. The system theme leaves
// the switch and shares the final return.
const char* theme_name(AppTheme theme) {
    switch (theme) {
        case AppTheme::light: return "light";
        case AppTheme::sepia: return "sepia";
        case AppTheme::dark: return "dark";
        case AppTheme::system: break;
    }
    return "system";
}

// Used both when a language is saved and when it is read, so a stored code that is no longer in
// the list reads as "system".
bool is_interface_language(const std::string& code) {
    if (code == "system") return true;
    for (const auto& language : localization::interface_languages())
        if (language.code == code) return true;
    return false;
}

const char* flag_text(bool on) { return on ? "1" : "0"; }

// Two hours: 2 × 60 × 60 × 1000.
constexpr int64_t snooze_ms = 7'200'000;

// Decimal digits with at most one leading sign; anything else, or a value out of
// range, counts as no snooze.
int64_t stored_time(const std::optional<std::string>& stored) {
    if (!stored) return 0;
    std::string_view digits = *stored;
    const bool negative = !digits.empty() && digits.front() == '-';
    // The sign is taken off by hand because from_chars accepts a minus but no plus.
    if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
    // Rejects a lone sign, a second sign, spaces and trailing letters, so "--5" and "5x" both
    // count as no snooze.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    // Read with its minus, so the smallest time still fits.
    const std::string text = (negative ? "-" : "") + std::string(digits);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value too large for int64_t sets the error and gives 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// For a single setting, with the caller holding the lock. If the write throws, the commit is not
// reached.
void write_in_transaction(store::Connection& connection, const std::string& key, const std::string& value) {
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    store::set_setting(connection, key, value);
    transaction.commit();
}

// The defaults differ by row. Typography and spelling are on when nothing is stored, while grammar
// is on only when "1" is stored. The nudge is stored the other way round, as "stuck.off", so a
// missing value shows it as on.
std::vector<PreferenceRow> rows(store::Connection& connection, Platform platform) {
    std::vector<PreferenceRow> rows{
        {EditorPreference::smartTypography, localization::translate("Smart quotes and dashes while typing"),
         store::get_flag(connection, "editor.typography", true)},
        {EditorPreference::stuckNudge, localization::translate("Offer starters when I stall"),
         store::get_setting(connection, "stuck.off") != "1"},
        {EditorPreference::spellingWhileTyping, localization::translate("Check spelling while typing"),
         store::get_flag(connection, "editor.spelling", true)},
    };
    // There is no system grammar checker off the Mac.
    if (platform == Platform::mac)
        rows.push_back({EditorPreference::grammarWithSpelling, localization::translate("Check grammar with spelling"),
                        store::get_setting(connection, "editor.grammar") == "1"});
    return rows;
}

}  // namespace

// Starts from the defaults and replaces each field only with a stored value that is recognised, so
// a bad language does not cost the theme. It takes no lock, as it also serves the separate
// connection of read_launch_settings.
LaunchSettings read_launch_settings_row(store::Connection& connection) {
    LaunchSettings settings{.interfaceLanguage = "system", .theme = AppTheme::system};
    if (auto language = store::get_setting(connection, "ui.language"); language && is_interface_language(*language))
        settings.interfaceLanguage = *language;
    if (auto stored = store::get_setting(connection, "ui.theme"))
        settings.theme = theme_named(*stored).value_or(AppTheme::system);
    return settings;
}

AppPreferences read_app_preferences(store::Connection& connection) {
    const LaunchSettings launch = read_launch_settings_row(connection);
    return AppPreferences{
        .interfaceLanguage = launch.interfaceLanguage,
        .theme = launch.theme,
        .smartTypography = store::get_setting(connection, "editor.typography") != "0",
    };
}

// Switching the nudge back on also deletes any running snooze, which would otherwise still be
// stored afterwards. Both changes share one transaction, so neither is committed without the
// other.
void disable_stuck_nudge(store::Library& library, bool off) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    store::set_setting(connection, "stuck.off", flag_text(off));
    if (!off) store::delete_setting(connection, "stuck.snoozed_until");
    transaction.commit();
}

// A snooze time that is missing or unreadable comes back as 0.
StuckNudgeSettings stuck_settings(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    return StuckNudgeSettings{
        .off = store::get_setting(connection, "stuck.off") == "1",
        .snoozedUntilMs = stored_time(store::get_setting(connection, "stuck.snoozed_until")),
    };
}

void snooze_stuck(store::Library& library, int64_t now_ms) {
    // The limit is tested by subtraction because overflow in the signed addition would be
    // undefined. A time too close to the maximum gives the maximum itself.
    const int64_t until =
        now_ms > std::numeric_limits<int64_t>::max() - snooze_ms ? std::numeric_limits<int64_t>::max() : now_ms + snooze_ms;
    auto lock = library.lock();
    write_in_transaction(lock.connection(), "stuck.snoozed_until", std::to_string(until));
}

DailyProgress today_goal(store::Library& library) {
    auto lock = library.lock();
    return stats::daily_progress(lock.connection());
}

DailyProgress set_daily_goal(store::Library& library, uint32_t goal) {
    auto lock = library.lock();
    // A goal of 0 is ignored, and the progress returned is then measured against the goal already
    // in force.
    if (goal > 0) write_in_transaction(lock.connection(), "writing.daily_goal", std::to_string(goal));
    return stats::daily_progress(lock.connection());
}

bool typewriter(store::Library& library) {
    auto lock = library.lock();
    return store::get_setting(lock.connection(), "writing.typewriter") == "1";
}

void set_typewriter(store::Library& library, bool on) {
    auto lock = library.lock();
    write_in_transaction(lock.connection(), "writing.typewriter", flag_text(on));
}

// The app's theme is adopted only while none is stored, so it cannot replace a choice made
// earlier. "Dark" is stored as "dark". A name that is not recognised is not stored, and the next
// call tries again. A stored but unknown theme still counts as stored and reads as system.
AppTheme launch_settings(store::Library& library, const std::string& app_theme_name) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    if (!store::get_setting(connection, "ui.theme")) {
        // Lowered because theme_named matches case exactly. Only ASCII letters change, whatever
        // the locale.
        std::string lowered = app_theme_name;
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (auto adopted = theme_named(lowered)) {
            write_in_transaction(connection, "ui.theme", lowered);
            return *adopted;
        }
    }
    return read_launch_settings_row(connection).theme;
}

AppPreferences app_preferences(store::Library& library) {
    auto lock = library.lock();
    return read_app_preferences(lock.connection());
}

std::vector<PreferenceRow> editor_preference_rows(store::Library& library, Platform platform) {
    auto lock = library.lock();
    return rows(lock.connection(), platform);
}

// disable_stuck_nudge and editor_preference_rows each take the lock themselves, so this function
// must not hold it around either call.
std::vector<PreferenceRow> set_editor_preference(store::Library& library, EditorPreference preference, bool on) {
    if (preference == EditorPreference::stuckNudge) {
        // Inverted, since the row says whether the nudge is on and the setting whether it is off.
        disable_stuck_nudge(library, !on);
    } else {
        // Whatever is neither typography nor spelling falls through to the grammar key, so a new
        // preference needs a branch of its own.
        const char* key = preference == EditorPreference::smartTypography  ? "editor.typography"
                          : preference == EditorPreference::spellingWhileTyping ? "editor.spelling"
                                                                                : "editor.grammar";
        // Lives only to the end of this block and is released before the rows are read back.
        auto lock = library.lock();
        write_in_transaction(lock.connection(), key, flag_text(on));
    }
    return editor_preference_rows(library, Platform::mac);
}

AppPreferences set_interface_language(store::Library& library, const std::string& code) {
    // Refused before anything is written, so the stored language stays as it was.
    if (!is_interface_language(code)) throw CoreError::refused("That language isn't available.");
    auto lock = library.lock();
    write_in_transaction(lock.connection(), "ui.language", code);
    return read_app_preferences(lock.connection());
}

AppPreferences theme(store::Library& library, AppTheme theme) {
    auto lock = library.lock();
    write_in_transaction(lock.connection(), "ui.theme", theme_name(theme));
    // Read back under the same lock as the write, so the result already has the new theme.
    return read_app_preferences(lock.connection());
}

EditorSettings editor_settings(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The same defaults as in rows(): spelling is on unless "0" is stored, grammar off unless "1"
    // is.
    return EditorSettings{
        .spellingWhileTyping = store::get_setting(connection, "editor.spelling") != "0",
        .grammarWithSpelling = store::get_setting(connection, "editor.grammar") == "1",
    };
}

void save_editor_settings(store::Library& library, const EditorSettings& settings) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // One transaction for both flags, so a failure at the second write does not commit the first
    // alone.
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    store::set_setting(connection, "editor.spelling", flag_text(settings.spellingWhileTyping));
    store::set_setting(connection, "editor.grammar", flag_text(settings.grammarWithSpelling));
    transaction.commit();
}

LaunchSettings read_launch_settings(const std::string& path) {
    try {
        // This SQLite reads any name starting "file:" as a URI whatever the flags;
        // "./" keeps such a name a plain path to the same file.
        const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
        // Opened read-only, so SQLite does not create a database where there is none; the failure
        // ends in the defaults below.
        store::Connection connection(name, SQLITE_OPEN_READONLY);
        return read_launch_settings_row(connection);
    } catch (...) {
        return LaunchSettings{.interfaceLanguage = "system", .theme = AppTheme::system};
    }
}

// The sections come back in this fixed order, each with its title in the interface language.
std::vector<SettingsSectionInfo> settings_sections() {
    return {
        {SettingsSection::backupAndSync, localization::text("Backup and sync")},
        {SettingsSection::appearanceAndLanguage, localization::text("Appearance and language")},
        {SettingsSection::accountAndPrivacy, localization::text("Account and privacy")},
        {SettingsSection::updatesAndShortcuts, localization::text("Updates and shortcuts")},
        {SettingsSection::helpAndSupport, localization::text("Help and support")},
    };
}

}  // namespace quenbar::preferences
