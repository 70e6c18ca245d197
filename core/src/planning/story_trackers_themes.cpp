// The themes and motifs of a book, oldest first, in its "__themes__" document.

#include "localization/localization.h"
#include "planning/story_trackers.h"

#include "store/chapter_titles.h"
#include "store/ids.h"

namespace quenbar::story_trackers {
namespace {

using json = nlohmann::json;

constexpr const char* document_name = "__themes__";

// The tone colours the listed theme, while class_name is what add_theme writes into the stored
// "color".
struct PaletteEntry {
    Tone tone;
    const char* class_name;
};

// Themes take entries by position and wrap round, so the tenth theme, at position 9, gets entry 0
// again. The 9 is repeated in both modulo expressions below and must change with the array length.
constexpr PaletteEntry palette[9] = {
    {Tone::info, "text-info"},       {Tone::ai, "text-ai"},     {Tone::success, "text-success"},
    {Tone::warning, "text-warning"}, {Tone::ai, "text-ai"},     {Tone::success, "text-success"},
    {Tone::info, "text-info"},       {Tone::danger, "text-danger"}, {Tone::warning, "text-warning"},
};

// Leaves the third slot of the change empty, since no theme edit needs a database lookup before it
// runs.
void change(store::Library& library, const std::string& book_id, std::function<void(json&)> edit) {
    change_tracker(library, book_id, {document_name, store::Transaction::Kind::Immediate, {}, std::move(edit)});
}

}  // namespace

// The tone comes from the position in the list, not from the stored "color". Deleting the first
// theme therefore moves the second from position 1 to 0 and its tone from ai to info.
ThemeItem theme_item(const json& theme, size_t position) {
    ThemeItem item{.id = text_member(theme, "id"), .name = text_member(theme, "name"),
                   .description = text_member(theme, "description")};
    const auto motifs = text_elements(theme, "motifs");
    for (const auto& motif : motifs) item.motifsText += (item.motifsText.empty() ? "" : ", ") + motif;
    // One motif gives "1 motif", three give "3 motifs"; with none, motifCount keeps its default
    // instead of showing a zero.
    if (!motifs.empty())
        item.motifCount = localization::format_count(motifs.size()) + (motifs.size() == 1 ? " motif" : " motifs");
    item.chapters = text_elements(theme, "chapters");
    item.resolution = text_member(theme, "resolution");
    item.tone = palette[position % 9].tone;
    return item;
}

// Reads the themes and the chapter titles under one lock. A document that is no object, or has no
// "themes" array, gives a board with no themes but still with its chapter titles.
ThemeBoard themes_view(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const json document = load_tracker_entry(connection, book_id, document_name);
    ThemeBoard board;
    if (document.is_object())
        if (const auto themes = document.find("themes"); themes != document.end() && themes->is_array())
            for (size_t i = 0; i < themes->size(); ++i) board.themes.push_back(theme_item((*themes)[i], i));
    board.chapterTitles = store::chapter_title_list(connection, book_id);
    return board;
}

// Appending keeps the list oldest first. The colour is worked out before push_back grows the
// array, so size() is the index the new theme will have: with 9 themes stored, 9 % 9 picks entry
// 0, "text-info". theme_item uses the same index, so colour and tone agree until an earlier theme
// is deleted.
std::string add_theme(store::Library& library, const std::string& book_id) {
    const std::string id = store::new_id();
    change(library, book_id, [&](json& document) {
        auto& themes = array_member(document, "themes");
        themes.push_back(json{{"id", id},
                              {"name", ""},
                              {"description", ""},
                              {"motifs", json::array()},
                              {"chapters", json::array()},
                              {"resolution", ""},
                              {"color", palette[themes.size() % 9].class_name}});
    });
    return id;
}

// Changes the one field whose case the variant holds. Four cases replace their field, motifs after
// being split from text; the last one, a chapter title, toggles that title in the theme's list.
void edit_theme(store::Library& library, const std::string& book_id, const std::string& theme_id,
                const ThemeEdit& edit) {
    change(library, book_id, [&](json& document) {
        json& theme = find_item_by_id(document["themes"], theme_id);
        std::visit(
            [&](const auto& value) {
                using Case = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Case, ThemeEdit::name>) theme["name"] = value.value;
                else if constexpr (std::is_same_v<Case, ThemeEdit::description>) theme["description"] = value.value;
                else if constexpr (std::is_same_v<Case, ThemeEdit::motifs>) theme["motifs"] = tags_from_text(value.text);
                else if constexpr (std::is_same_v<Case, ThemeEdit::resolution>) theme["resolution"] = value.value;
                else {
                    // With chapters [A, B], the title B leaves [A] and the title C gives [A, B,
                    // C]. If a title is stored twice, one toggle removes both.
                    auto& chapters = array_member(theme, "chapters");
                    json kept = json::array();
                    bool found = false;
                    for (auto& chapter : chapters) {
                        // The is_string test must come first, because get_ref to a string throws
                        // on any other JSON type. Entries that are not strings are kept as they
                        // are.
                        if (chapter.is_string() && chapter.get_ref<const std::string&>() == value.title) found = true;
                        else kept.push_back(std::move(chapter));
                    }
                    if (!found) kept.push_back(value.title);
                    chapters = std::move(kept);
                }
            },
            edit.value);
    });
}

// Rebuilds the list without the matching themes and assigns it back, which the moved-out entries
// make necessary. Later themes move up one position and so change tone.
void delete_theme(store::Library& library, const std::string& book_id, const std::string& theme_id) {
    change(library, book_id, [&](json& document) {
        auto& themes = array_member(document, "themes");
        json kept = json::array();
        for (auto& theme : themes)
            if (!has_id(theme, theme_id)) kept.push_back(std::move(theme));
        themes = std::move(kept);
    });
}

}  // namespace quenbar::story_trackers
