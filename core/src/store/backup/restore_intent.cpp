/*
 * Derives the names of a restore's files from the library path, and turns the intent into JSON
 * text and back. The names depend only on the path, the time and the id, so a later run can
 * rebuild them from the intent alone. Parsing is strict because the id becomes part of a file
 * name.
 */
#include "store/backup/restore_intent.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "store/backup/checks.h"
#include "store/location.h"

namespace quenbar::backup {
namespace {

namespace fs = std::filesystem;

// Accepts lowercase hex digits with hyphens at the four fixed places. Uppercase is refused, and no
// path separator can pass.
bool is_canonical_uuid(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string intent_path(const std::string& library) { return location::with_suffix(library, ".restore-intent"); }

std::string partial_copy_path(const std::string& library, const std::string& id) {
    return location::with_suffix(library, ".restore-" + id + ".partial");
}

std::string set_aside_path(const std::string& library, int64_t ms) {
    const fs::path path(library);
    // For "/books/main.sqlite" and 1700 this gives "/books/main.before-restore-1700.sqlite".
    return (path.parent_path() / (path.stem().string() + ".before-restore-" + std::to_string(ms) + ".sqlite"))
        .string();
}

std::string format_intent(const RestoreIntent& intent) {
    return nlohmann::json::array({intent.ms, intent.id}).dump();
}

RestoreIntent parse_intent(const std::string& text) {
    // With exceptions off, malformed text comes back as a discarded value and is refused like a
    // wrong shape.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.size() != 2 || !json[1].is_string()) throw not_a_backup();
    const auto& ms = json[0];
    RestoreIntent intent;
    // The parser stores non-negative integers as unsigned, so this branch takes negative ones. The
    // next rejects values above INT64_MAX, such as 9223372036854775808; fractions reach the final
    // throw.
    if (ms.is_number_integer() && !ms.is_number_unsigned()) {
        intent.ms = ms.get<int64_t>();
    } else if (ms.is_number_unsigned() && ms.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
        intent.ms = static_cast<int64_t>(ms.get<uint64_t>());
    } else {
        throw not_a_backup();
    }
    intent.id = json[1].get<std::string>();
    if (!is_canonical_uuid(intent.id)) throw not_a_backup();
    return intent;
}

}  // namespace quenbar::backup
