#pragma once
// The trackers that follow a book chapter by chapter: the mood board, the tension
// arc and the scene planner, each one document of the book saved through the story
// trackers' shared path.

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::chapter_trackers {

// The mood's label and emoji from the options catalogue and its fixed tone.
MoodInfo mood_config(Mood mood);
// Sets the record's "mood" to the mood key; a null record becomes an object first.
void set_mood_key(Mood mood, nlohmann::json& record);

MoodBoard mood_view(store::Library& library, const std::string& book_id);
void set_mood(store::Library& library, const std::string& book_id, const std::string& chapter_id, Mood mood);
void set_mood_intensity(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                        uint8_t level);
void set_mood_note(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                   const std::string& note);
void clear_mood(store::Library& library, const std::string& book_id);

TensionArc tension_arc_view(store::Library& library, const std::string& book_id);
void set_tension(store::Library& library, const std::string& book_id, const std::string& chapter_id, uint8_t level);
void set_tension_note(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                      const std::string& note);
void set_tension_field(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                       const std::string& key, const nlohmann::json& value);

ScenePlanner scene_planner_view(store::Library& library, const std::string& book_id);
void edit_scene_plan(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                     const ScenePlanEdit& edit);

// Runs a change of the named document for one chapter of the book.
void change_for_chapter(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                        const char* name, std::function<void(nlohmann::json&)> change);
// The first object element of the list whose `key` is the chapter id; none else.
const nlohmann::json* chapter_element(const nlohmann::json& document, const char* list, const char* key,
                                      const std::string& chapter_id);
nlohmann::json* chapter_element(nlohmann::json& list, const char* key, const std::string& chapter_id);

}  // namespace quenbar::chapter_trackers
