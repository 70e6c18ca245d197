/*
 * Serves the release notes built into the program, tracks whether they were seen, and lists the
 * basic keyboard shortcuts. The seen state is one library setting holding a version string:
 * whats_new compares it with release_version, and mark_whats_new_seen overwrites it.
 */
#include "help/help.h"
#include "help_data.h"
#include "localization/localization.h"
#include "store/settings.h"
#include "shared/text_helpers.h"

namespace quenbar::help {

std::optional<ReleaseNotes> release_notes() {
    const std::string_view text = text_helpers::trim_white_space(embedded::release_notes());
    const size_t line_end = text.find('\n');
    // Notes need a title line and a body; a single line or an empty text counts as having no
    // notes.
    if (line_end == std::string_view::npos) return std::nullopt;
    // Heading marks are stripped while the title starts with "# ", so "# # News" gives "News" but
    // "## News" stays as it is.
    std::string_view title = text.substr(0, line_end);
    while (title.substr(0, 2) == "# ") title.remove_prefix(2);
    return ReleaseNotes{release_version, std::string(title),
                        std::string(text_helpers::trim_white_space(text.substr(line_end + 1)))};
}

// Asking can also write: the first call on a library stores the current version and answers false.
// A true answer stores nothing, so it repeats until mark_whats_new_seen is called.
bool whats_new(store::Library& library) {
    // One lock covers both the read and the first write.
    auto lock = library.lock();
    const auto seen = store::get_setting(lock.connection(), "whats_new.seen");
    if (!seen) {
        store::set_setting(lock.connection(), "whats_new.seen", release_version);
        return false;
    }
    return *seen != release_version && release_notes().has_value();
}

void mark_whats_new_seen(store::Library& library) {
    auto lock = library.lock();
    store::set_setting(lock.connection(), "whats_new.seen", release_version);
}

std::vector<ShortcutRow> shortcut_rows(Platform platform) {
    static constexpr std::pair<const char*, const char*> rows[] = {
        {QB_TEXT("New project"), "N"}, {QB_TEXT("Open"), "O"}, {QB_TEXT("Find"), "F"},  {QB_TEXT("Bold"), "B"},   {QB_TEXT("Italic"), "I"},
        {QB_TEXT("Underline"), "U"},   {QB_TEXT("Undo"), "Z"}, {QB_TEXT("Select all"), "A"}, {QB_TEXT("Copy"), "C"}, {QB_TEXT("Paste"), "V"},
    };
    const std::string prefix = platform == Platform::mac ? "\u2318" : QB_TEXT("Ctrl+");
    std::vector<ShortcutRow> out;
    for (const auto& [action, key] : rows) out.push_back({localization::text(action), prefix + key});
    return out;
}

}  // namespace quenbar::help
