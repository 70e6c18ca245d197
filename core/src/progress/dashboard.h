#pragma once
// Each book's writing dashboard: phase and advice, today against the goal, the
// streak, a finish estimate, the deadline's pace, the last 30 days and the chapters
// ranked by how much revision they look to need.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::dashboard {

// Read by the system clock of time_util.
ProgressDashboard load_dashboard(store::Library& library, const std::string& book_id);
std::vector<RiskRow> load_signals(store::Library& library, const std::string& book_id);
// Under the caller's lock: every chapter scored, highest first, ties in chapter order.
std::vector<RiskRow> collect_signals(store::Connection& connection, const std::string& book_id);

// Stores the date as "YYYY-MM-DD", or the empty text (no deadline) for anything
// that is no calendar day.
void set_deadline(store::Library& library, const std::string& book_id, const std::optional<std::string>& date);

}  // namespace quenbar::dashboard
