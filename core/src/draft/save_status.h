#pragma once
// The editor's save line: how long ago the open chapter was stored.

#include <cstdint>
#include <optional>
#include <string>

#include <quenbar/records.h>

namespace quenbar::stats {

// English on purpose: the line is short-lived and never translated.
std::string save_status_text(SaveStatus status, std::optional<int64_t> last_saved_ms, int64_t now_ms);

}  // namespace quenbar::stats
