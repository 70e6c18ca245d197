#pragma once
// One-time offers for a book passing a milestone, each dismissed per book.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::milestones {

// The first milestone reached that is neither dismissed nor has its report stored.
std::optional<ManuscriptOffer> milestone_offer(store::Library& library, const std::string& book_id);
// Refuses an id that is no milestone.
void mark_milestone_seen(store::Library& library, const std::string& book_id, const std::string& milestone_id);

}  // namespace quenbar::milestones
