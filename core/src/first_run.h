#pragma once
// The stored keys of the writer-profile and first-run answers, and the reading of
// the stored daily goal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <quenbar/records.h>

namespace quenbar::first_run {

std::string writer_type_value(WriterType type);
std::string writing_process_value(WritingProcess process);
std::string checklist_step_key(ChecklistStepId step);
std::string book_phase_key(BookPhase phase);
// Exact keys only; any other text fails, naming the four keys.
SupportWanted support_from_key(std::string_view key);
// Any stored goal other than the default "1000" counts as the writer's own.
bool goal_is_custom(std::string_view stored);
// An optional "+" and decimal digits within 32 bits; none otherwise.
std::optional<uint32_t> parse_daily_goal(std::string_view text);

}  // namespace quenbar::first_run
