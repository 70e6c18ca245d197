#pragma once
// The language a report is written in: the manuscript's own, or one detected from its
// excerpts; the instruction that asks the model for it; and, for Spanish manuscripts, the
// check that the reply's explanations really are Spanish.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "shared/safe_json.h"

namespace quenbar::ai_reports::language {

struct Detection {
    // A language code such as "es" or "en".
    std::string language;
    // From 0 to 1.
    double confidence = 0;
};

// Names the natural language of a text; tests put a fake in its place.
class Detector {
public:
    virtual ~Detector() = default;
    // Nothing when no language can be named.
    virtual std::optional<Detection> detect(std::string_view text) const = 0;
};

// The detector of the shipped core.
const Detector& default_detector();

// The book's tag unless it is empty or "und"; else "es" for excerpts detected as Spanish
// with confidence above 0.9, and "und" otherwise.
std::string output_language(const std::string& tag, const std::vector<ReportChapterExcerpt>& excerpts,
                            const Detector& detector = default_detector());

bool is_spanish(std::string_view tag);

// Adds the instruction for `tag` to a system text and, for Spanish, to its user text.
void spanish_instructions(std::string_view tag, std::string& system, std::string& passage);

// The model's own prose in a reply: strings under the explanation keys, depth first.
std::vector<std::string> explanation_texts(const safe_json::Value& value);

// Whether the text, its quotations left out, is confidently in a language other than Spanish.
bool not_spanish(std::string_view text, const Detector& detector = default_detector());

// True when a Spanish report's reply is in another language and the step should be sent
// again; refused when that already happened once in this run.
bool check_spanish(std::string_view tag, bool& retry_used, const std::vector<safe_json::Value>& values,
                   const Detector& detector = default_detector());

}  // namespace quenbar::ai_reports::language
