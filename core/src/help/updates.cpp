/*
 * Chooses the wording for quitting with unsaved changes, for the updates section and for the
 * version line. The first two pick their texts by platform, the last by the state of the update
 * check. The functions keep no state and translate on each call, so a text follows the language in
 * force when it is asked for.
 */
#include "help/updates.h"

#include <type_traits>

#include "localization/localization.h"

namespace quenbar::updates {

UnsavedOnQuit unsaved_on_quit(Platform platform) {
    // Linux closes from the window, as Windows does, so it takes the Windows wording.
    const bool windows = platform != Platform::mac;
    return UnsavedOnQuit{
        localization::translate("Your latest changes couldn't be saved"),
        localization::translate(windows ? "If you close Quenbar now, they'll be lost. Free up some disk space or copy "
                                          "your text somewhere safe, then try again."
                                        : "If you quit now, they'll be lost. Free up some disk space or copy your text "
                                          "somewhere safe, then try again."),
        localization::translate(windows ? "Close Anyway" : "Quit Anyway"),
        localization::translate("Cancel"),
    };
}

// On Windows the last field stays empty, so callers must allow for its absence.
UpdateCopy update_copy(Platform platform) {
    if (platform == Platform::windows)
        return UpdateCopy{localization::translate("Updates"),
                          localization::translate("Updates come from the Microsoft Store."),
                          localization::translate("Open in Microsoft Store"), std::nullopt};
    return UpdateCopy{localization::translate("Updates"), localization::translate("Updates install when you quit."),
                      localization::translate("Check for updates"),
                      localization::translate("Check for Updates\u2026")};
}

std::string status_line(const std::string& version, const UpdateState& state) {
    // Before any result is known the line is the bare version, without a middle dot.
    if (std::holds_alternative<UpdateState::unknown>(state.value)) return "Quenbar " + version;
    // The lambda is compiled once for each state type, so the return type is spelled out to keep
    // the branches alike. The final else takes whichever types are not named above it.
    const std::string status = std::visit(
        [](const auto& s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, UpdateState::downloaded>)
                return localization::format("{version} installs when you quit", {{"version", s.version}});
            else if constexpr (std::is_same_v<S, UpdateState::checking>)
                return localization::translate("checking for updates\u2026");
            else if constexpr (std::is_same_v<S, UpdateState::upToDate>)
                return localization::translate("up to date");
            else if constexpr (std::is_same_v<S, UpdateState::available>)
                return localization::translate("an update is ready in the Microsoft Store");
            else
                return localization::translate("couldn't check for updates");
        },
        state.value);
    return localization::format("Quenbar {version} \u00b7 {status}", {{"version", version}, {"status", status}});
}

}  // namespace quenbar::updates
