#include "series/screen_texts.h"

#include "localization.h"

namespace quenbar::series {

EmptySeries empty_series() {
    return EmptySeries{
        .title = localization::text("No series yet"),
        .body = localization::text("Group your novels into series for continuity tracking"),
        .create = localization::text("Create your first series"),
    };
}

std::string genre_line(const std::string& genre) { return localization::format("Genre: {genre}", {{"genre", genre}}); }

std::string no_books_text() { return localization::text("No books in this series yet."); }

nlohmann::json optional_json_text(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace quenbar::series
