#pragma once
// The full-manuscript report: the manuscript cut into passages, each read by the model in
// a request of its own, then compared or combined into one report. The app drives the run
// step by step; the core builds every request and reads every reply.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <quenbar/records.h>

#include "shared/safe_json.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::ai_reports::language {
class Detector;
const Detector& default_detector();
}  // namespace quenbar::ai_reports::language

namespace quenbar::ai_reports::full {

inline constexpr const char* continuity_id = "analysis:ai-continuity";
inline constexpr const char* dev_editor_id = "analysis:ai-dev-editor";

struct ScanPassage {
    // "Chapter " and the chapter's 1-based index.
    std::string label;
    // As cut, white space at its ends included.
    std::string text;
    std::string digest;
    // 1-based position of the passage's chunk within its chapter.
    uint64_t number = 0;
};

struct ScanNote {
    std::string text;
    std::size_t first = 0;
    std::size_t last = 0;
};

struct QuotedFact {
    std::string subject;
    std::string aspect;
    std::string quote;
};

struct ScanFact {
    // The label of the passage the fact was read from.
    std::string chapter;
    QuotedFact fact;
};

struct ScanRequest {
    enum class Kind { ReadPassage, Compare, Combine, Final };
    Kind kind = Kind::Final;
    std::size_t passage = 0;
    std::vector<std::size_t> batch;
    // Notes first to end, the end excluded.
    std::size_t first = 0;
    std::size_t end = 0;
};

struct FullReportScanState {
    std::vector<ScanNote> notes;
    std::vector<ScanFact> facts;
    std::deque<std::vector<std::size_t>> comparison_queue;
    std::vector<safe_json::Value> issues;
    std::optional<std::string> final_report;
    std::optional<ScanRequest> pending_request;
    std::unordered_map<std::string, std::string> passage_replies;
    std::set<std::pair<std::size_t, std::size_t>> reported_pairs;
    uint64_t passages_read = 0;
    bool language_retry_asked = false;
    bool comparisons_planned = false;
};

// The empty state every scan starts from.
FullReportScanState new_scan_state();

// One run; fixed at preparation apart from its state, which sits behind the run's own lock.
struct FullAiReport {
    std::string book_id;
    std::string report_id;
    ReportInput input;
    std::string book_details;
    std::string stored_language;
    std::string language;
    std::vector<ScanPassage> passages;

    std::mutex lock;
    FullReportScanState state;
};

struct ScanContext {
    ReportInput input;
    std::string book_details;
    std::string stored_language;
};

// Replaces the input's coverage line with one made from its chapters, in the
// interface language.
void refresh_coverage(ReportInput& input);

// SHA-256 over each part's 64-bit little-endian length and bytes, in URL-safe Base64
// without padding.
std::string parts_digest(const std::vector<std::string>& parts);

// "ai.full-report.v1.<report>:<book>": the saved passage replies.
std::string report_key(const std::string& book_id, const std::string& report_id);

// What a scan reads of the book besides its passages; a change of it makes a save stale.
ScanContext scan_context(store::Connection& connection, const std::string& book_id);

std::shared_ptr<FullAiReport> prepare_scan(store::Library& library, const std::string& book_id,
                                           const std::string& report_id, const std::string& context,
                                           bool wide_context,
                                           const language::Detector& detector = language::default_detector());

// The request to send next, the same one until its reply is accepted; nothing once the
// scan holds its result.
std::optional<FullAiReportStep> next_step(FullAiReport& scan);
void accept_reply(FullAiReport& scan, const std::string& reply);

SavedFullAiReport save_scan_state(store::Library& library, std::shared_ptr<FullAiReport> scan);

}  // namespace quenbar::ai_reports::full
