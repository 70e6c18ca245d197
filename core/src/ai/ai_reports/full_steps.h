#pragma once
// What the passage, comparison and note stages of a full scan share.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_reports/full.h"
#include "localization/localization.h"
#include "shared/safe_json.h"

namespace quenbar::ai_reports {

// The note of a developmental reply, cut at a natural break near 490 weight.
std::string check_editorial_note(const safe_json::Value& reply);

}  // namespace quenbar::ai_reports

namespace quenbar::ai_reports::full {

inline constexpr const char* incomplete_report =
    QB_TEXT("The model returned an incomplete report. Try again or choose another model.");

// Trims the fact in place; kept when its lengths fit and its quote is in the passage.
bool check_fact(QuotedFact& fact, std::string_view passage);

// Reads a passage reply into the run state; returns the reply reduced to what was kept.
std::string take_passage_reply(FullAiReport& scan, std::size_t passage, const std::string& reply);

// "Chapter 3: note\n", or "Chapter 3–Chapter 5: note\n" for a note over several chapters.
std::string note_line(const FullAiReport& scan, const ScanNote& note);
std::string notes_text(const FullAiReport& scan, std::size_t first, std::size_t end);

// [k + 1, chapter, subject, aspect, quote] and a line feed.
std::string fact_row(std::size_t index, const ScanFact& fact);

// The comparison stage: makes the next Compare pending and returns true, or writes the
// result and returns false.
bool next_comparison(FullAiReport& scan);
// Reads the reply to the pending Compare; false when the batch is to be asked again in Spanish.
bool accept_comparison(FullAiReport& scan, const std::string& reply);

// The system text, user text, schema and token limit of the pending request.
FullAiReportStep build_step(const FullAiReport& scan);

}  // namespace quenbar::ai_reports::full
