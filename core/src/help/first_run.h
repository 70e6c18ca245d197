#pragma once
// The first run: the vocabulary of its pages, the writer's stored profile, the
// getting-started checklist, and what storing the answers does to the library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::first_run {

std::string writer_type_value(WriterType type);
std::string writing_process_value(WritingProcess process);
std::string support_value(SupportWanted support);
std::string checklist_step_key(ChecklistStepId step);
std::string book_phase_key(BookPhase phase);
// Exact keys only; any other text fails, naming the four keys.
SupportWanted support_from_key(std::string_view key);
// Any stored goal other than the default "1000" counts as the writer's own.
bool goal_is_custom(std::string_view stored);
// An optional "+" and decimal digits within 32 bits; none otherwise.
std::optional<uint32_t> parse_daily_goal(std::string_view text);

// The pages' texts, in the interface language; ids and genre presets stay as they are.
std::vector<FirstRunChoice> writer_type_choices();
std::vector<FirstRunChoice> process_choices();
std::vector<FirstRunChoice> phase_choices();
std::vector<FirstRunChoice> support_choices();
std::vector<std::string> genre_presets();
std::vector<FirstRunStepInfo> step_labels();
std::vector<AidRow> aid_rows(const WritingAids& aids);
StarterBible starter_bible();
std::vector<SetupRow> summary_rows(std::optional<WriterType> writer_type, std::optional<WritingProcess> process,
                                   const std::vector<SupportWanted>& supports, uint32_t daily_goal);
ReadyStep ready_step(const FirstRunAnswers& answers);
// The aids the help page starts with, from the earlier answers.
WritingAids suggested_aids(const std::vector<SupportWanted>& supports, std::optional<WritingProcess> process);

// The caller holds the lock and the transaction; a goal of none or 0 keeps the stored one.
void store_profile_settings(store::Connection& connection, std::optional<WriterType> writer_type,
                            std::optional<WritingProcess> process, const std::vector<SupportWanted>& supports,
                            std::optional<uint32_t> daily_goal);
WritingProfile writing_profile(store::Library& library);
WritingProfile update_writing_profile(store::Library& library, std::optional<WriterType> writer_type,
                                      std::optional<WritingProcess> process,
                                      const std::vector<SupportWanted>& supports, uint32_t daily_goal);

GettingStarted getting_started(store::Library& library);
GettingStarted set_checklist_step(store::Library& library, ChecklistStepId step, bool done);
void dismiss_checklist(store::Library& library);

// Inside the caller's transaction.
void apply_settings(store::Connection& connection, const FirstRunAnswers& answers);
bool first_run_needed(store::Library& library);
void finish_first_run(store::Library& library, const FirstRunAnswers& answers);
FirstBook create_first_book(store::Library& library, const FirstRunAnswers& answers, const StarterBible& starter);
ProjectSummary apply_first_run(store::Library& library, const std::string& book_id, const FirstRunAnswers& answers);

}  // namespace quenbar::first_run
