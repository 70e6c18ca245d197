#pragma once
// The files of a restore beside the library, and the intent file that lets the
// next open finish or undo a restore that was cut short.

#include <cstdint>
#include <optional>
#include <string>

namespace quenbar::backup {

struct RestoreIntent {
    int64_t ms = 0;
    std::string id;
};

std::string intent_path(const std::string& library);
std::string partial_copy_path(const std::string& library, const std::string& id);
// "{stem}.before-restore-{ms}.sqlite" beside the library.
std::string set_aside_path(const std::string& library, int64_t ms);

std::string format_intent(const RestoreIntent& intent);
// Refuses anything but an array of one integer and one canonical UUID text, so the
// id can never name another file.
RestoreIntent parse_intent(const std::string& text);

}  // namespace quenbar::backup
