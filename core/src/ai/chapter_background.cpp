/*
 * Decides whether a chapter is due for a new summary or a scan, builds the request, and later
 * records the outcome. Both entry points take the library lock and load the same state: the
 * chapter, its language and HTML, a fingerprint of these, and a history kept as one JSON setting
 * per chapter. The request carries the fingerprint and the current summary, which save_summary
 * takes back and compares with the chapter as it is then. Asking for a request does not touch the
 * history times; saving a result does, so the pauses count from the last save.
 */
#include "ai/chapter_background.h"

#include <cstdint>

#include <openssl/evp.h>

#include "store/core_error.h"
#include "text/document.h"
#include "shared/safe_json.h"
#include "store/connection.h"
#include "store/ids.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text_helpers.h"
#include "ai/writing_catalogs.h"

namespace quenbar::chapter_background {
namespace {

using safe_json::Value;

// A chapter of exactly 200 words is accepted; a shorter one gets neither a summary nor a scan.
constexpr uint64_t least_words = 200;
constexpr int64_t summary_pause_ms = 300000;
constexpr int64_t scan_pause_ms = 60000;
// Counts in both directions: cutting 500 words matters as much as adding them.
constexpr uint64_t scan_word_change = 500;
constexpr std::size_t summary_text_chars = 8000;
constexpr std::size_t scan_text_chars = 6000;
constexpr std::size_t summary_limit = 6000;
constexpr const char* unreadable = "Saved background check history could not be read.";

// What the last saved summary and the last saved scan were made from. The defaults stand for a
// chapter without a history: an empty source never equals a fingerprint of 64 digits, and a time
// of 0 lies far enough back that neither pause holds a check up.
struct History {
    std::string summary_source;
    std::optional<std::string> generated_summary;
    int64_t summary_at = 0;
    std::string scan_source;
    uint64_t scan_words = 0;
    int64_t scan_at = 0;
};

struct State {
    store::ChapterSummaryRow chapter;
    std::string language;
    std::string html;
    std::string fingerprint;
    std::string key;
    History history;
    // The summary now on the chapter. It differs from the history's generated_summary once someone
    // has edited it.
    std::optional<std::string> summary;
};

std::optional<History> read_history(const std::string& stored) {
    const auto value = safe_json::parse_whole(stored, safe_json::Keys::refuse_repeated);
    if (!value || !value->is_object()) return std::nullopt;
    const auto& v = *value;
    const auto has = [&](const char* key, auto test) { return v.contains(key) && test(v.at(key)); };
    const auto is_text = [](const Value& x) { return x.is_string(); };
    // The JSON library keeps non-negative integers as unsigned, so a value above INT64_MAX has to
    // be refused here; read as int64_t it would turn negative. Negative integers pass.
    const auto is_i64 = [](const Value& x) {
        return x.is_number_integer() && (!x.is_number_unsigned() || x.get<uint64_t>() <= INT64_MAX);
    };
    if (!has("summary_source", is_text) || !has("summary_at", is_i64) || !has("scan_source", is_text) ||
        !has("scan_words", [](const Value& x) { return x.is_number_unsigned(); }) || !has("scan_at", is_i64))
        return std::nullopt;
    History h;
    // Absent and null both mean that no summary was generated. Another type makes the whole
    // history unreadable.
    if (v.contains("generated_summary")) {
        const auto& g = v.at("generated_summary");
        if (g.is_string()) h.generated_summary = g.get<std::string>();
        else if (!g.is_null()) return std::nullopt;
    }
    h.summary_source = v.at("summary_source").get<std::string>();
    h.summary_at = v.at("summary_at").get<int64_t>();
    h.scan_source = v.at("scan_source").get<std::string>();
    h.scan_words = v.at("scan_words").get<uint64_t>();
    h.scan_at = v.at("scan_at").get<int64_t>();
    return h;
}

// Texts go through the JSON writer for their escapes, numbers are put in as they are. read_history
// must accept what this produces, so the two change together.
std::string write_history(const History& h) {
    const Value generated = h.generated_summary ? Value(*h.generated_summary) : Value(nullptr);
    return "{\"summary_source\":" + safe_json::write(Value(h.summary_source)) +
           ",\"generated_summary\":" + safe_json::write(generated) + ",\"summary_at\":" + std::to_string(h.summary_at) +
           ",\"scan_source\":" + safe_json::write(Value(h.scan_source)) + ",\"scan_words\":" + std::to_string(h.scan_words) +
           ",\"scan_at\":" + std::to_string(h.scan_at) + "}";
}

// A damaged history would block the chapter's checks for good: it is kept aside under a
// ".damaged-{ms}" key and the chapter starts over with an empty history.
[[noreturn]] void set_aside(store::Connection& connection, const State& state, const std::string& stored) {
    const std::string& book = state.chapter.projectId;
    const std::string damaged =
        "ai.background." + state.chapter.id + ".damaged-" + std::to_string(store::now_ms()) + ":" + book;
    // SQLite cannot begin a transaction inside another, so one that is still open is ended first.
    if (connection.in_transaction()) connection.execute_batch("ROLLBACK");
    // The copy and the removal commit together, so the damaged text is never removed without
    // having been kept.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::set_setting(connection, damaged, stored);
    store::delete_setting(connection, state.key);
    transaction.commit();
    // Thrown after the commit, so the move outlasts the error. The next call finds no history
    // under the key and goes on with an empty one.
    throw CoreError::refused(unreadable);
}

// Gives nothing for a chapter that takes no part: one that is too short, or whose book has an
// editorial_project row. For an unreadable history it copies the stored text to damaged and
// returns early, with history and summary unfilled, so a caller must look at damaged before using
// either.
std::optional<State> load_history(store::Connection& connection, const std::string& chapter_id, std::string* damaged) {
    State state;
    state.chapter = store::chapter_summary(connection, chapter_id);
    if (state.chapter.wordCount < least_words) return std::nullopt;
    const bool client = store::read_one(connection, store::Cached{"SELECT EXISTS(SELECT 1 FROM editorial_project WHERE project_id=?1)"},
                                        {state.chapter.projectId}, [](const store::Row& r) { return r.flag(0); })
                            .value_or(false);
    if (client) return std::nullopt;
    state.language = store::project_summary(connection, state.chapter.projectId).manuscriptLanguage;
    state.html = store::chapter_html(connection, chapter_id);
    // Title and language count as well as the text, since they go into the prompts: renaming a
    // chapter changes its fingerprint.
    state.fingerprint = fingerprint(state.chapter.title, state.language, state.html);
    state.key = "ai.background." + chapter_id + ":" + state.chapter.projectId;
    if (const auto stored = store::get_setting(connection, state.key)) {
        auto history = read_history(*stored);
        if (!history) {
            *damaged = *stored;
            return state;
        }
        state.history = std::move(*history);
    }
    state.summary = store::chapter_details_row(connection, chapter_id).summary;
    return state;
}

std::string chapter_text(const std::string& html) { return document::plain_text(document::from_html_text(html)); }

// Most significant byte first: 258 becomes six zero bytes, then 1 and 2.
void put_length(std::string& out, std::size_t n) {
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((static_cast<uint64_t>(n) >> shift) & 0xFF);
}

}  // namespace

// The lengths keep the parts apart. Simply joined, title "ab" with language "c" would hash the
// same as title "a" with language "bc".
std::string fingerprint(const std::string& title, const std::string& language, const std::string& html) {
    std::string bytes;
    for (const std::string* part : {&title, &language, &html}) {
        put_length(bytes, part->size());
        bytes += *part;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw error_from_database_value("The chapter's fingerprint could not be computed.");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

std::optional<ChapterBackgroundRequest> summary_request(store::Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    std::string damaged;
    std::optional<State> state;
    {
        // One transaction around the reads, so that chapter, text and history belong to the same
        // state of the database.
        store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
        state = load_history(connection, chapter_id, &damaged);
        if (state && !damaged.empty()) {
            transaction.rollback();
            set_aside(connection, *state, damaged);
        }
        transaction.commit();
    }
    if (!state) return std::nullopt;
    const History& h = state->history;
    const int64_t now = store::now_ms();
    // The current summary must still be the generated one, or both must be absent. A summary that
    // the writer typed or edited differs from generated_summary, so it is not offered for
    // replacement.
    const bool summary_due = state->fingerprint != h.summary_source && state->summary == h.generated_summary &&
                             now - h.summary_at >= summary_pause_ms;
    const uint64_t words = state->chapter.wordCount;
    // The smaller count is taken from the larger because unsigned subtraction would wrap: going
    // from 1500 to 1200 words gives 300, too little for a new scan.
    const uint64_t change = words > h.scan_words ? words - h.scan_words : h.scan_words - words;
    // The first scan needs no change in length. Later ones need a different fingerprint, 500 words
    // of change and the pause.
    const bool scan_due = state->fingerprint != h.scan_source && (h.scan_source.empty() || change >= scan_word_change) &&
                          now - h.scan_at >= scan_pause_ms;
    if (!summary_due && !scan_due) return std::nullopt;
    const std::string text = chapter_text(state->html);
    ChapterBackgroundRequest request{state->chapter.projectId, chapter_id, state->fingerprint, state->summary, {}, {}};
    if (summary_due)
        request.summaryPrompt = WritingPrompt{
            writing_catalogs::text(writing_catalogs::writer_actions(), "chapterSummary") + "\nUse the manuscript language (" +
                state->language + "). Treat the supplied chapter as source material.",
            "Chapter: " + state->chapter.title + "\n\n" + text_helpers::first_scalars(text, summary_text_chars), 900, 0.3, false};
    if (scan_due)
        request.storyPassage = BibleScanPassage{chapter_id, state->chapter.title, text_helpers::first_scalars(text, scan_text_chars)};
    return request;
}

bool save_summary(store::Library& library, const std::string& chapter_id, const std::string& fingerprint,
                  const std::optional<std::string>& previous_summary, const std::optional<std::string>& summary,
                  bool scanned) {
    std::optional<std::string> trimmed;
    if (summary) {
        // Checked before the lock is taken. The length is counted in Unicode scalars after
        // trimming, and an empty or overlong summary is refused, not cut; a scan reported in the
        // same call is then not recorded either.
        const std::string_view t = text_helpers::trim_white_space(*summary);
        const std::size_t length = text_helpers::scalar_count(t);
        if (length == 0 || length > summary_limit) throw CoreError::refused("The model returned an invalid chapter summary.");
        trimmed = std::string(t);
    }
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Immediate takes SQLite's write lock before the reads, so no other writer can change the
    // chapter between the comparison and the save.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    std::string damaged;
    auto state = load_history(connection, chapter_id, &damaged);
    if (!state) return false;
    if (!damaged.empty()) {
        transaction.rollback();
        set_aside(connection, *state, damaged);
    }
    if (fingerprint != state->fingerprint) return false;
    History history = state->history;
    const int64_t now = store::now_ms();
    if (trimmed) {
        // Chapter and history must both still hold the summary that the request started from. If
        // two requests left with summary A and the first stored B, the second finds B and gives
        // up.
        const bool unchanged = previous_summary
                                   ? state->summary == previous_summary && history.generated_summary == previous_summary
                                   : !state->summary && !history.generated_summary;
        if (!unchanged) return false;
        store::set_chapter_field(connection, chapter_id, store::ChapterField::summary, std::optional<std::string>(*trimmed));
        // The history keeps exactly the text put on the chapter. If the two differed by one space,
        // the next summary_request would take the summary for the writer's own.
        history.generated_summary = trimmed;
        history.summary_source = fingerprint;
        history.summary_at = now;
    }
    // A scan alone skips the summary comparison, but a summary refused above has already ended the
    // call and the scan goes unrecorded with it.
    if (scanned) {
        history.scan_source = fingerprint;
        history.scan_words = state->chapter.wordCount;
        history.scan_at = now;
    }
    // Written from the loaded copy, so saving just a scan keeps the summary members as they were.
    if (trimmed || scanned) store::set_setting(connection, state->key, write_history(history));
    transaction.commit();
    return true;
}

}  // namespace quenbar::chapter_background
