#pragma once
// The screen catalogue: every screen of the app with its mode, view, label, section, group
// and whether it needs the writing AI. Parsed once by the screens module.

#include <string_view>

namespace quenbar::screens {

std::string_view screen_catalog_text();

}  // namespace quenbar::screens
