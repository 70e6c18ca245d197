// Replies to the passes of a whole-manuscript scan are model output: every pass must take
// any bytes and either advance the scan or fail with the core's own refusal.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ai/ai_reports/full.h"
#include "store/core_error.h"

namespace {

using namespace quenbar::ai_reports::full;

// The scan holds its own lock, so it is filled in place.
void fill(FullAiReport& scan, uint8_t choice) {
    scan.book_id = "b";
    scan.report_id = choice & 1 ? dev_editor_id : continuity_id;
    scan.language = choice & 2 ? "es" : "en";
    scan.book_details = R"({"authorNote":"","genre":"","storyBible":"","title":"T"})";
    scan.passages = {{"Chapter 1", "Mara has grey eyes.\nShe lives in Rome.", "d1", 1},
                     {"Chapter 2", "Mara has blue eyes. \u00c9l dijo hola.", "d2", 1}};
    scan.state.facts = {{"Chapter 1", {"Mara", "eyes", "Mara has grey eyes."}},
                        {"Chapter 2", {"mara", "eyes", "Mara has blue eyes."}},
                        {"Chapter 2", {"Mara", "home", "She lives in Rome."}}};
    scan.state.notes = {{"One.", 0, 0}, {"Two.", 1, 1}, {"Three.", 1, 1}};
    scan.state.reported_pairs = {{0, 2}};
    ScanRequest request;
    switch ((choice >> 2) % 4) {
    case 0: request = {.kind = ScanRequest::Kind::ReadPassage, .passage = choice & 16 ? 1u : 0u}; break;
    case 1: request = {.kind = ScanRequest::Kind::Compare, .batch = {0, 1, 2}}; break;
    case 2: request = {.kind = ScanRequest::Kind::Combine, .first = 0, .end = 3}; break;
    default: request = {.kind = ScanRequest::Kind::Final}; break;
    }
    if (request.kind == ScanRequest::Kind::Compare) scan.report_id = continuity_id;
    if (request.kind == ScanRequest::Kind::Combine || request.kind == ScanRequest::Kind::Final) scan.report_id = dev_editor_id;
    scan.state.pending_request = request;
    scan.state.passages_read = request.passage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FullAiReport scan;
    fill(scan, data[0]);
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        accept_reply(scan, reply);
        next_step(scan);
    } catch (const quenbar::CoreError&) {
    }
    return 0;
}
