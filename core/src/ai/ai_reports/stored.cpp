/*
 * Keeps the latest result of each report per book in the app settings, together with a record of
 * the input it was made from. A save checks the reply, removes the old input record and writes the
 * new result in one transaction; save_report_input first proves that the manuscript still yields
 * the same request, then also writes the input record and the family's last report. The read
 * functions take the lock for their own lookup and return nothing when there is no usable entry.
 */
#include "ai/ai_reports/stored.h"

#include "ai/ai_reports/catalog.h"
#include "ai/ai_reports/full_findings.h"
#include "ai/ai_reports/input.h"
#include "ai/ai_reports/mod.h"
#include "ai/ai_reports/stored_input.h"
#include "store/core_error.h"
#include "shared/safe_json.h"
#include "store/queries.h"
#include "store/settings.h"
#include "localization/localization.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

// For report "analysis:ai-continuity" and book b1 the key is
// "ai.report.analysis:ai-continuity:b1". Changing the pattern would leave results already saved
// out of reach.
std::string report_key(const std::string& report_id, const std::string& book_id) {
    return "ai.report." + report_id + ":" + book_id;
}
std::string input_key(const std::string& report_id, const std::string& book_id) {
    return "ai.input." + report_id + ":" + book_id;
}
// The family is the part of a report id before its colon, so there is one such row per family and
// book.
std::string last_key(const std::string& family, const std::string& book_id) {
    return "ai.last." + family + ":" + book_id;
}

[[noreturn]] void omitted() {
    throw CoreError::refused(localization::text("The model omitted required report fields. The previous result is still available."));
}

// A type word not listed here asks only for a value that is not null. "truthy" rejects null, false
// and the empty string, but accepts 0 and an empty array.
bool satisfies(const Value& value, const std::string& type) {
    if (type == "array") return value.is_array();
    if (type == "string") return value.is_string();
    if (type == "number") return value.is_number();
    if (type == "truthy")
        return !value.is_null() && !(value.is_boolean() && !value.get<bool>()) &&
               !(value.is_string() && value.get<std::string>().empty());
    return !value.is_null();
}

// An entry whose rule is missing or malformed falls back to the weakest test, that the reply has
// at least one member.
void check_required_member(const Value& entry, const Value& reply) {
    const auto rule = entry.find("required");
    const bool has_rule = rule != entry.end() && rule->is_object() && rule->contains("field") &&
                          (*rule)["field"].is_string() && rule->contains("type") && (*rule)["type"].is_string();
    if (!has_rule) {
        if (reply.empty()) omitted();
        return;
    }
    const auto member = reply.find((*rule)["field"].get<std::string>());
    if (member == reply.end() || !satisfies(*member, (*rule)["type"].get<std::string>())) omitted();
}

}  // namespace

// Does more than check: it also stores the reply. It takes no lock and opens no transaction, so
// the caller must do both, or the delete and the write below could take effect separately.
std::string check_required_field(store::Connection& connection, const std::string& book_id,
                                 const std::string& report_id, const std::string& reply) {
    const Value& entry = catalog_entry(report_id);
    auto object = safe_json::parse_object(reply);
    if (!object) throw CoreError::refused(localization::text("The model returned an incomplete report. Try again or choose another model."));
    check_required_member(entry, *object);
    store::project_summary(connection, book_id);
    // The continuity review reads this result, so only findings it can anchor are kept.
    if (report_id == "analysis:ai-continuity") full::match_findings(connection, book_id, *object);
    // The old input record describes the result about to be replaced. save_report_input writes a
    // new one afterwards; save_report_result does not, so report_input then finds nothing.
    store::execute(connection, store::Cached{"DELETE FROM app_setting WHERE key = ?1"}, {input_key(report_id, book_id)});
    std::string stored = safe_json::write(*object);
    store::set_setting(connection, report_key(report_id, book_id), stored);
    return stored;
}

std::string save_report_result(store::Library& library, const std::string& book_id, const std::string& report_id,
                               const std::string& reply) {
    auto lock = library.lock();
    // Declared after the lock, so the transaction ends before the lock is released.
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Deferred);
    std::string stored = check_required_field(lock.connection(), book_id, report_id, reply);
    transaction.commit();
    return stored;
}

std::string save_report_input(store::Library& library, const std::string& book_id, const std::string& report_id,
                              const std::optional<std::string>& genre, const ManuscriptAiRequest& source,
                              const std::string& reply) {
    auto lock = library.lock();
    store::Connection& connection = lock.connection();
    // An immediate transaction claims the write lock at the start, so no other connection can
    // write between the rebuild below and the save.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const Value& entry = catalog_entry(report_id);
    const auto checked = check_genre(report_id, genre);
    // Builds the request again from the manuscript as it is now. The genre has to be the one used
    // for the original request, or the texts differ and the reply is refused.
    const ManuscriptAiRequest rebuilt = build_prompt(connection, book_id, entry, checked);
    // The revision catches changes in the excerpts, while the texts also catch those in other
    // facts filled into the templates, such as the title. A mismatch is refused before anything is
    // written.
    if (rebuilt.prompt.system != source.prompt.system || rebuilt.prompt.passage != source.prompt.passage ||
        rebuilt.input.revision != source.input.revision || rebuilt.guidedPassage != source.guidedPassage)
        throw CoreError::refused(localization::text("The manuscript changed during generation. Run the report again."));
    std::string stored = check_required_field(connection, book_id, report_id, reply);
    std::string input_text;
    // Writing JSON can throw, for instance on text that is not valid UTF-8. Turning that into a
    // refusal here, before the commit, means the new result is not committed without its input
    // record.
    try {
        input_text = report_input_json(rebuilt.input);
    } catch (const nlohmann::json::exception&) {
        throw CoreError::refused(localization::text("Could not record the report input."));
    }
    // Must come after check_required_field, which deletes this same key.
    store::set_setting(connection, input_key(report_id, book_id), input_text);
    // For "analysis:ai-engagement" the family is "analysis"; an id without a colon leaves no
    // last-report row.
    if (const auto colon = report_id.find(':'); colon != std::string::npos)
        store::set_setting(connection, last_key(report_id.substr(0, colon), book_id), report_id);
    transaction.commit();
    return stored;
}

std::optional<std::string> cached_report(store::Library& library, const std::string& book_id,
                                         const std::string& report_id) {
    // An unknown report id fails here, before the lock is taken, so an empty result means that
    // nothing is stored.
    require_entry(report_id);
    auto lock = library.lock();
    return store::get_setting(lock.connection(), report_key(report_id, book_id));
}

std::optional<ReportInput> report_input(store::Library& library, const std::string& book_id,
                                        const std::string& report_id) {
    require_entry(report_id);
    std::optional<std::string> text;
    {
        // The lock covers only the lookup; parsing and the new summary line work on the copied
        // text.
        auto lock = library.lock();
        text = store::get_setting(lock.connection(), input_key(report_id, book_id));
    }
    if (!text) return std::nullopt;
    auto input = read_report_input(*text);
    // A record that can't be read is treated like a missing one, not as an error.
    if (!input) return std::nullopt;
    // The stored line was made in whatever language was current then.
    uint64_t total = 0;
    for (const ReportChapterInput& chapter : input->chapters) total += chapter.totalWords;
    input->summary = coverage_line(input->chapters, total, true);
    return input;
}

std::optional<std::string> last_report(store::Library& library, const std::string& book_id, const std::string& family) {
    std::optional<std::string> id;
    {
        auto lock = library.lock();
        id = store::get_setting(lock.connection(), last_key(family, book_id));
    }
    // The stored id must still belong to the family asked for: for "outline", an id starting with
    // "analysis:" is ignored.
    if (!id || !id->starts_with(family + ":")) return std::nullopt;
    // An id that the catalogue no longer accepts becomes an empty result, so an outdated row does
    // not surface as an error.
    try {
        require_entry(*id);
    } catch (const CoreError&) {
        return std::nullopt;
    }
    return id;
}

// Builds the full request with the book's own genre, so it can be refused for the same reasons as
// a real run, such as too few chapters.
ManuscriptAiRequest report_info(store::Library& library, const std::string& book_id, const std::string& report_id) {
    return prompt_locked(library, book_id, catalog_entry(report_id));
}

}  // namespace quenbar::ai_reports
