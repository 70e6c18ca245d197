// The scene planner: one plan per chapter in the book's "__scene_planner__"
// document, with the planned count and the type choices of the options catalogue.

#include "planning/chapter_trackers.h"

#include <cmath>

#include "localization/localization.h"
#include "store/queries.h"
#include "planning/story_trackers.h"
#include "shared/text_helpers.h"
#include "planning/tracker_options.h"

namespace quenbar::chapter_trackers {
namespace {

using json = nlohmann::json;

constexpr const char* document_name = "__scene_planner__";

// Text made only of white space counts as blank, so it does not make a scene planned.
bool blank(const std::string& text) { return text_helpers::trim_white_space(text).empty(); }

}  // namespace

// Builds one row per chapter of the book, in the order of the chapter list, and looks up each plan
// by chapter id. Plans of chapters that are no longer listed are neither shown nor counted.
ScenePlanner scene_planner_view(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const json document = story_trackers::load_tracker_entry(connection, book_id, document_name);
    const json* plans = nullptr;
    // A document that is not an object, or whose "plans" is not one, leaves the pointer null, and
    // every chapter then reads as having an empty plan.
    if (document.is_object())
        if (const auto found = document.find("plans"); found != document.end() && found->is_object()) plans = &*found;
    ScenePlanner planner;
    size_t planned = 0;
    const auto chapters = store::list_chapter_summaries(connection, book_id);
    for (const auto& chapter : chapters) {
        json plan = json::object();
        if (plans)
            if (const auto found = plans->find(chapter.id); found != plans->end()) plan = *found;
        const auto text = [&](const char* key) { return story_trackers::text_member(plan, key); };
        // The position counts from zero, so position 0 is shown as chapter 1.
        ScenePlanRow row{.chapterId = chapter.id,
                         .number = localization::format_count(chapter.position + 1),
                         .title = chapter.title};
        // Only the boolean true counts as done; 1 or "true" does not. The contains() check comes
        // first because reading a missing key from this non-const object would insert a null.
        row.done = plan.is_object() && plan.contains("done") && plan["done"] == json(true);
        row.sceneType = text("sceneType");
        row.conflictType = text("conflictType");
        row.pov = text("povCharacter");
        row.location = text("location");
        row.objective = text("objective");
        row.hook = text("hook");
        row.exitPoint = text("exitPoint");
        // Objective, hook and exit point decide whether a scene is planned; one of them is enough.
        // A scene with only a type, a point of view or a location stays unplanned, and so does one
        // merely ticked as done. A planned scene is a draft until it is done.
        const bool is_planned = !blank(row.objective) || !blank(row.hook) || !blank(row.exitPoint);
        planned += is_planned ? 1 : 0;
        row.draft = is_planned && !row.done;
        if (!row.pov.empty()) row.povNote = "\u00b7 POV: " + row.pov;
        planner.rows.push_back(std::move(row));
    }
    planner.progressLabel =
        localization::format_count(planned) + "/" + localization::format_count(chapters.size()) + " planned";
    // A book without chapters would divide zero by zero, so it reports 0.0. With 3 of 12 chapters
    // planned the label counts 3 and 12 and the progress is 0.25.
    planner.progress = chapters.empty() ? 0.0 : double(planned) / double(chapters.size());
    planner.sceneTypes = tracker_options::texts_of("SCENE_TYPES");
    planner.conflictTypes = tracker_options::texts_of("CONFLICT_TYPES");
    return planner;
}

void edit_scene_plan(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                     const ScenePlanEdit& edit) {
    change_for_chapter(library, book_id, chapter_id, document_name, [&](json& document) {
        // Plans are keyed by chapter id inside "plans", the same place the view reads them from,
        // so an edit touches one chapter's plan only.
        json& plan = story_trackers::object_member(story_trackers::object_member(document, "plans"), chapter_id);
        // Each edit carries one alternative and writes one key, leaving the rest of the plan as it
        // was. The last branch takes whatever is not named above it, so a new alternative needs
        // its own branch or its value would land in "exitPoint". Texts are stored as given; blank
        // ones are sorted out when the view reads them.
        std::visit(
            [&](const auto& value) {
                using Case = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Case, ScenePlanEdit::done>) plan["done"] = value.done;
                else if constexpr (std::is_same_v<Case, ScenePlanEdit::sceneType>) plan["sceneType"] = value.value;
                else if constexpr (std::is_same_v<Case, ScenePlanEdit::conflictType>) plan["conflictType"] = value.value;
                else if constexpr (std::is_same_v<Case, ScenePlanEdit::pov>) plan["povCharacter"] = value.value;
                else if constexpr (std::is_same_v<Case, ScenePlanEdit::location>) plan["location"] = value.value;
                else if constexpr (std::is_same_v<Case, ScenePlanEdit::objective>) plan["objective"] = value.value;
                else if constexpr (std::is_same_v<Case, ScenePlanEdit::hook>) plan["hook"] = value.value;
                else plan["exitPoint"] = value.value;
            },
            edit.value);
    });
}

}  // namespace quenbar::chapter_trackers
