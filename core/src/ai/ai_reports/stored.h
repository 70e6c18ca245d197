#pragma once
// The last accepted result of each report for a book, the input it was built from, and the
// report saved last in each family; all kept in the library's settings.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::ai_reports {

// Checks the reply's required member and stores it as the report's result, dropping the
// stored input; inside the caller's transaction. Returns the stored text.
std::string check_required_field(store::Connection& connection, const std::string& book_id,
                                 const std::string& report_id, const std::string& reply);

std::string save_report_result(store::Library& library, const std::string& book_id, const std::string& report_id,
                               const std::string& reply);

// Stores result, input and the family's last report at once, only when the request still
// matches the manuscript it was built from.
std::string save_report_input(store::Library& library, const std::string& book_id, const std::string& report_id,
                              const std::optional<std::string>& genre, const ManuscriptAiRequest& source,
                              const std::string& reply);

std::optional<std::string> cached_report(store::Library& library, const std::string& book_id,
                                         const std::string& report_id);

// The stored input with a fresh coverage line; nothing when none is stored or it is unreadable.
std::optional<ReportInput> report_input(store::Library& library, const std::string& book_id,
                                        const std::string& report_id);

// The report of the family saved last with its input, while the catalogue still has it.
std::optional<std::string> last_report(store::Library& library, const std::string& book_id, const std::string& family);

ManuscriptAiRequest report_info(store::Library& library, const std::string& book_id, const std::string& report_id);

}  // namespace quenbar::ai_reports
