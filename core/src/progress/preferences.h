#pragma once
// The interface theme, the interface language, the editor's typing aids, the
// starter offers and typewriter mode: core settings kept in the library, so they
// travel with it.

#include <cstdint>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::preferences {

// Shared readers: no lock, no transaction; the caller holds the connection.
LaunchSettings read_launch_settings_row(store::Connection& connection);
AppPreferences read_app_preferences(store::Connection& connection);

// Starter offers off ("1") or on ("0"); switching them on also forgets the snooze.
void disable_stuck_nudge(store::Library& library, bool off);
// Whether the starter offers are off and until when they are snoozed (0: no snooze).
StuckNudgeSettings stuck_settings(store::Library& library);
// Two hours from the given time, held at the largest time rather than wrapping.
void snooze_stuck(store::Library& library, int64_t now_ms);
// Today's words against the daily goal.
DailyProgress today_goal(store::Library& library);
// Stores a goal other than 0; 0 changes nothing.
DailyProgress set_daily_goal(store::Library& library, uint32_t goal);
bool typewriter(store::Library& library);
void set_typewriter(store::Library& library, bool on);

// The first start on a library adopts the app's theme; afterwards the library's wins.
AppTheme launch_settings(store::Library& library, const std::string& app_theme_name);
AppPreferences app_preferences(store::Library& library);
std::vector<PreferenceRow> editor_preference_rows(store::Library& library, Platform platform);
std::vector<PreferenceRow> set_editor_preference(store::Library& library, EditorPreference preference, bool on);
// The stored language applies from the next start; the running core keeps its own.
AppPreferences set_interface_language(store::Library& library, const std::string& code);
AppPreferences theme(store::Library& library, AppTheme theme);
EditorSettings editor_settings(store::Library& library);
void save_editor_settings(store::Library& library, const EditorSettings& settings);

// Read straight from a library file before the app opens it; the defaults when the
// file or its settings cannot be read.
LaunchSettings read_launch_settings(const std::string& path);

std::vector<SettingsSectionInfo> settings_sections();

}  // namespace quenbar::preferences
