#pragma once
// A book's revision plan: the built-in goals with their steps, the stored plan
// (project.revision_plan, compact JSON) with its validity rules, reading and saving
// it against the token its copy was read with, and its note for AI prompts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/core_error.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::revision_plan {

inline constexpr uint32_t note_limit = 1200;

// The goals in catalogue order, each with its steps in the goal's order.
std::vector<RevisionGoal> goal_catalogue();

// The plan's JSON form; the writer's error when a text is not UTF-8.
nlohmann::json plan_json(const RevisionPlan& plan);
// The refusal a save gives when its plan cannot be written; the cause is dropped.
CoreError plan_refusal(const std::exception& error);
CoreError note_error();
// No NUL and at most 1,200 UTF-16 code units.
bool note_fits(std::string_view text);
// The rules a stored plan, or one arriving in a book document, must meet.
bool is_valid_plan(const nlohmann::json& value);

// The stored plan, absent when the book has none; an unreadable one fails with note_error.
std::optional<RevisionPlan> load_plan(store::Connection& connection, const std::string& book_id);
std::optional<RevisionPlan> get_revision_plan(store::Library& library, const std::string& book_id);
// Stores the plan when its token is the stored one; returns it as stored.
RevisionPlan save_plan(store::Library& library, const std::string& book_id, const RevisionPlan& plan);
// The fenced note for AI prompts; empty without a readable plan with a note.
std::string intent_context(store::Connection& connection, const std::string& book_id);

}  // namespace quenbar::revision_plan
