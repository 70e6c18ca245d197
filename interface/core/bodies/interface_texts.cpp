#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// The caller's title goes in as given: an empty title still names "Back to ".
std::string fn_back_label(std::optional<std::string> title) {
    if (!title) return localization::translate("Back to your library");
    return localization::format("Back to {title}", {{"title", *title}});
}

// English by design: the prompt is not passed through the translation.
std::string fn_chapter_delete_prompt(std::string title) {
    return "Delete \"" + title + "\"? This permanently removes its text.";
}

std::string fn_restart_language_notice(std::string language) {
    return localization::format("Quenbar will use {language} after it restarts.", {{"language", language}});
}

std::string fn_rail_panel_title(RailPanel panel) {
    switch (panel) {
        case RailPanel::outline: return "Outline";
        case RailPanel::bible: return "Story bible";
        case RailPanel::research: return "Research";
        case RailPanel::comments: return "Comments";
        case RailPanel::history: return "History";
        case RailPanel::copilot: return "Copilot";
        case RailPanel::continuity: return "Continuity";
        case RailPanel::tools: return "Tools";
    }
    return {};
}

bool fn_rail_panel_uses_ai(RailPanel panel) { return panel == RailPanel::copilot || panel == RailPanel::continuity; }

TensionShade fn_tension_shade(uint8_t level) {
    if (level <= 3) return {Tone::success, Shade::border};
    if (level >= 8) return {Tone::danger, Shade::solid};
    // 5 and 7 stand out from 4 and 6 so adjacent levels stay distinguishable.
    return {Tone::warning, level % 2 == 1 ? Shade::solid : Shade::border};
}

}  // namespace quenbar::entries
