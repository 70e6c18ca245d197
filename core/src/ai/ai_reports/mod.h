#pragma once
// The model request of one AI report: the catalogue entry's templates filled from the
// manuscript, with its limits, the excerpts it quotes and the record of what it sent.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "ai/ai_reports/language.h"
#include "shared/safe_json.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::ai_reports {

// The trimmed genre a request may carry: only Genre Intelligence takes one, of up to 120
// characters; a blank genre is none.
std::optional<std::string> check_genre(const std::string& report_id, const std::optional<std::string>& genre);

// On a locked connection; reads only.
ManuscriptAiRequest build_prompt(store::Connection& connection, const std::string& book_id,
                                 const safe_json::Value& entry, const std::optional<std::string>& genre,
                                 const language::Detector& detector = language::default_detector());

ManuscriptAiRequest build_report_request(store::Library& library, const std::string& book_id,
                                         const std::string& report_id, const std::optional<std::string>& genre);

// The request with the book's own genre, under the library lock.
ManuscriptAiRequest prompt_locked(store::Library& library, const std::string& book_id, const safe_json::Value& entry);

}  // namespace quenbar::ai_reports
