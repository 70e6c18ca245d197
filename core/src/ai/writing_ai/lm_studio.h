#pragma once
// The structured-output object LM Studio is sent in place of a bare request for JSON.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "shared/safe_json.h"

namespace quenbar::writing_ai::lm_studio {

// The continuity report's issues schema, compared character for character.
extern const std::string continuity_issues_schema;

// {"json_schema":{"name":"quenbar_response","schema":S},"type":"json_schema"} for the task.
safe_json::Value response_format(const std::string& task, const std::optional<std::string>& report_schema,
                                 const WritingPrompt& prompt, bool tighten);

}  // namespace quenbar::writing_ai::lm_studio
