/*
 * Fills the texts of a quit warning with translations, choosing between two wordings by platform.
 */
#include "updates.h"

#include "localization.h"

namespace quenbar::updates {

UnsavedOnQuit unsaved_on_quit(Platform platform) {
    // Linux closes from the window, as Windows does, so it takes the Windows wording.
    const bool windows = platform != Platform::mac;
    // The texts are given by position, so their order has to match the fields of UnsavedOnQuit.
    // The wording is chosen before `translate` is called, so each variant reaches it as one whole
    // text.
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

}  // namespace quenbar::updates
