/*
 * Supplies the fixed wording shown for series, plus a helper that turns an optional text into
 * JSON.
 */
#include "series/screen_texts.h"

namespace quenbar::series {

EmptySeries empty_series() {
    return EmptySeries{
        .title = "No series yet",
        .body = "Group your novels into series for continuity tracking",
        .create = "Create your first series",
    };
}

std::string genre_line(const std::string& genre) { return "Genre: " + genre; }

std::string no_books_text() { return "No books in this series yet."; }

nlohmann::json optional_json_text(const std::optional<std::string>& text) {
    // A text that is present but empty stays "", distinct from null.
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace quenbar::series
