// Model replies to report requests, and schema texts, are outside input: the checks must
// take any bytes and fail only with the core's own refusal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_reports/reply_checks.h"
#include "ai/ai_reports/schema.h"
#include "store/core_error.h"

namespace {

const char* const report_ids[] = {"outline:opening-variety", "publishing:cover-copy", "publishing:query-letter",
                                  "analysis:ai-voice-dna"};

template <typename Check>
void refused_or_done(Check check) {
    try {
        check();
    } catch (const quenbar::CoreError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace reports = quenbar::ai_reports;
    if (size == 0) return 0;
    const std::string id = report_ids[data[0] % 4];
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> chapters{"a", "b"};
    refused_or_done([&] { reports::parse_reply_json(reply); });
    refused_or_done([&] { reports::parse_report_reply(id, reply); });
    refused_or_done([&] { reports::validate_analysis_report(id, reply); });
    refused_or_done([&] { reports::check_chapter_assessments(id, reply, chapters); });
    refused_or_done([&] { reports::schema_object(reply); });
    // The same bytes as a schema, tested against themselves read as a reply.
    if (const auto field = reports::parse_field(reply))
        if (const auto value = quenbar::safe_json::parse_object(reply)) reports::validate_schema(*field, *value, "report");
    return 0;
}
