/*
 * Extends a genre list without creating duplicates.
 */
#include "library/project.h"

#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::project {

std::vector<std::string> add_genre(std::vector<std::string> genres, const std::string& genre) {
    const std::string trimmed(text_helpers::trim_white_space(genre));
    if (trimmed.empty()) return genres;
    // Case is folded only for the comparison: "fantasy" is dropped when "Fantasy" is listed, but a
    // new genre keeps its typed capitals.
    const std::string lowered = text::to_lower(trimmed);
    for (const auto& listed : genres)
        if (text::to_lower(listed) == lowered) return genres;
    genres.push_back(trimmed);
    return genres;
}

}  // namespace quenbar::project
