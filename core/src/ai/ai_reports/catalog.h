#pragma once
// The catalogue of AI manuscript reports: one embedded document, parsed once, keyed by id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "shared/safe_json.h"

namespace quenbar::ai_reports {

// The entry of a report id, or of "id#variant"; refused when either is unknown.
const safe_json::Value& catalog_entry(const std::string& id);

// Refuses, as catalog_entry does, an id the catalogue does not hold.
void require_entry(const std::string& id);

// The report as a screen row, for an exact catalogue id.
std::optional<Screen> report_label(const std::string& id);

// Every report of one family, in byte order of their ids.
std::vector<Screen> report_catalog(const std::string& surface);

// The report's structured-output schema text.
std::optional<std::string> generation_schema(const std::string& id);

AnalysisFeedback feedback_reasons(const std::string& id, bool useful, uint32_t reason);

// The text under `key` of an object, or empty text.
std::string string_field(const safe_json::Value& value, const std::string& key);

// Whether the report reads the whole manuscript in passes.
bool is_continuity(const std::string& id);

}  // namespace quenbar::ai_reports
