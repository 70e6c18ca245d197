/*
 * Stores a finished scan, provided the book still matches what was scanned. The replies are turned
 * into JSON first; then one write transaction rechecks the book and saves the result, its input
 * and the replies together. If the check or the result is refused, that transaction is undone and
 * a second one keeps just the replies. The scan's own lock is taken before the library's and held
 * to the end.
 */
#include "ai/ai_reports/full.h"

#include "ai/ai_reports/stored.h"
#include "ai/ai_reports/stored_input.h"
#include "store/core_error.h"
#include "store/settings.h"
#include "localization/localization.h"

namespace quenbar::ai_reports::full {

namespace {

// The replies of this scan's passages only; replies of passages that no longer exist go.
std::string passage_replies_json(const FullAiReport& scan) {
    // Walking the passages rather than the saved map is what drops stale replies. A passage
    // without a reply is left out, so it can be asked for in a later scan.
    safe_json::Value replies = safe_json::Value::object();
    for (const ScanPassage& passage : scan.passages) {
        const auto reply = scan.state.passage_replies.find(passage.digest);
        if (reply != scan.state.passage_replies.end()) replies[passage.digest] = reply->second;
    }
    try {
        return safe_json::write(replies);
    } catch (const std::exception&) {
        throw CoreError::refused(localization::text("Could not record scan notes."));
    }
}

// Rebuilds the context with the same function that prepared the scan, so equal books give equal
// values. The revision covers the author's intentions and each chapter's id, title, summary and
// HTML. Call it inside the transaction that writes, or the book could change between check and
// save.
void check_unchanged(store::Connection& connection, const FullAiReport& scan) {
    const ScanContext now = scan_context(connection, scan.book_id);
    if (now.input.revision != scan.input.revision || now.book_details != scan.book_details ||
        now.stored_language != scan.stored_language)
        throw CoreError::refused(localization::text("The manuscript changed during generation. Run the report again."));
}

}  // namespace

SavedFullAiReport save_scan_state(store::Library& library, std::shared_ptr<FullAiReport> scan) {
    // Code that needs both locks must take them in this order, scan first and library second, or
    // two threads could block each other.
    std::lock_guard guard(scan->lock);
    if (!scan->state.final_report) throw CoreError::refused(localization::text("Finish the full scan before saving it."));
    // Done before the library is locked, so a failure here leaves the store untouched.
    const std::string replies = passage_replies_json(*scan);

    auto lock = library.lock();
    store::Connection& connection = lock.connection();
    std::string stored;
    {
        // Immediate claims the write lock at the start, so no other writer can slip in between the
        // check and the save.
        store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
        try {
            check_unchanged(connection, *scan);
            stored = check_required_field(connection, scan->book_id, scan->report_id, *scan->state.final_report);
        } catch (const CoreError& refusal) {
            // Only a refusal saves the replies separately; other errors pass on unchanged.
            if (refusal.kind() != CoreError::Kind::Refused) throw;
            // The first transaction has to end before the next can begin on the same connection.
            transaction.rollback();
            // The passage replies were paid for and their digests bind them to their text, so a
            // refused result still leaves them for the next scan.
            store::Transaction replies_only(connection, store::Transaction::Kind::Immediate);
            store::set_setting(connection, report_key(scan->book_id, scan->report_id), replies);
            replies_only.commit();
            // The caller still gets the original refusal, although the replies have been saved.
            throw;
        }
        std::string input;
        try {
            input = report_input_json(scan->input);
        } catch (const std::exception&) {
            throw CoreError::refused(localization::text("Could not record the report input."));
        }
        store::set_setting(connection, "ai.input." + scan->report_id + ":" + scan->book_id, input);
        // Keyed by book alone, so it names whichever report was saved last, while the other two
        // keys are separate for each report.
        store::set_setting(connection, "ai.last.analysis:" + scan->book_id, scan->report_id);
        store::set_setting(connection, report_key(scan->book_id, scan->report_id), replies);
        transaction.commit();
    }
    return SavedFullAiReport{stored, scan->input};
}

}  // namespace quenbar::ai_reports::full
