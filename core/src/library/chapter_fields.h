#pragma once
// The fields of a chapter besides its text: status, act, word target, notes and
// summary, and the status change that celebrates a chapter finished.

#include <cstdint>
#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

// "Draft", "Writing", "Revised" or "Final".
std::string status_label(ChapterStatus status);
// The cycle draft, writing, revised, final and back to draft.
ChapterStatus next_status(ChapterStatus status);

StatusChange set_chapter_status(Library& library, const std::string& chapter_id, ChapterStatus status);
StatusChange cycle_chapter_status(Library& library, const std::string& chapter_id);
// An act of 0 is stored as 1.
ChapterSummary set_chapter_act(Library& library, const std::string& chapter_id, uint32_t act);
// No target or 0 clears it.
ChapterSummary set_chapter_target(Library& library, const std::string& chapter_id,
                                  const std::optional<uint64_t>& target);
void set_chapter_notes(Library& library, const std::string& chapter_id, const std::string& notes);
// Keeps the first 4000 characters; a blank summary is stored as none.
void set_chapter_summary(Library& library, const std::string& chapter_id, const std::string& summary);
ChapterDetails chapter_details(Library& library, const std::string& chapter_id);

}  // namespace quenbar::store
