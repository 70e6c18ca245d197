// A stored report input is read back from the library file, and a model's reply is judged
// for its language; both take any bytes and fail only with the core's own refusal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ai_reports/language.h"
#include "shared/placeholders.h"
#include "ai/ai_reports/stored_input.h"
#include "store/core_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace reports = quenbar::ai_reports;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto input = reports::read_report_input(text)) reports::report_input_json(*input);
    reports::fill_placeholders(text, {{"title", "{{title}}"}, {"genre", ""}});
    reports::language::not_spanish(text);
    if (const auto value = quenbar::safe_json::parse_object(text)) {
        bool retry_used = size % 2 == 0;
        try {
            reports::language::check_spanish("es", retry_used, {*value});
        } catch (const quenbar::CoreError&) {
        }
    }
    return 0;
}
