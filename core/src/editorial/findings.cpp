/*
 * Converts between rows of editorial_finding and Finding values, inserts new findings and supplies
 * the keys and labels they are stored and shown under. Both loaders join the shared column list to
 * their own WHERE clause and pass each row to read_finding, which hands the JSON and key columns
 * to the parsers here. Those parsers are lenient: text they can't read becomes an empty value or a
 * default instead of an error, so one bad column doesn't stop a book from loading. The database
 * functions take an open connection and start no lock or transaction, so a caller that needs
 * several steps to hold together must provide both.
 */
#include "editorial/findings.h"

#include <ctime>

#include "editorial/input_hash.h"
#include "store/connection.h"
#include "store/ids.h"

namespace quenbar::editorial::findings {
namespace {

// read_finding takes these columns by position, counting from 0, so id is 0 and client_resolution
// is 19. Inserting or moving a name here shifts the indexes after it and must be matched there.
constexpr const char* columns =
    "SELECT id,key,title,description,category,severity,evidence,suggestion,proposed_edit,status,note,query,approved,"
    "assignee,history,revision,last_seen_revision,updated_at,client_reply,client_resolution FROM editorial_finding";

struct StatusKey {
    ReviewStatus status;
    const char* key;
};

// One table serves both directions, status_from_key and status_key. A status left out of it would
// be written as "unreviewed" and its stored text read back as unreviewed.
constexpr StatusKey status_keys[] = {
    {ReviewStatus::unreviewed, "unreviewed"}, {ReviewStatus::confirmed, "confirmed"},
    {ReviewStatus::query, "query"},           {ReviewStatus::intentional, "intentional"},
    {ReviewStatus::dismissed, "dismissed"},   {ReviewStatus::fixed, "fixed"},
    {ReviewStatus::recheck, "recheck"},
};

std::optional<ProposedEdit> parse_proposed_edit(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // The false turns exceptions off: malformed text gives a discarded value, which fails the
    // object test below.
    const auto value = nlohmann::json::parse(*text, nullptr, false);
    if (!value.is_object()) return std::nullopt;
    const auto before = value.find("before"), after = value.find("after"), index = value.find("evidenceIndex");
    // The unsigned test turns away -1 and 1.0. The upper limit comes before the narrowing to 32
    // bits, where 4294967296 would otherwise wrap to 0.
    if (before == value.end() || after == value.end() || index == value.end() || !before->is_string() ||
        !after->is_string() || !index->is_number_unsigned() || index->get<uint64_t>() > UINT32_MAX)
        return std::nullopt;
    return ProposedEdit{before->get<std::string>(), after->get<std::string>(), index->get<uint32_t>()};
}

// Array elements are kept as they are, whatever their JSON type, so readers of the history can't
// assume that each event is an object.
std::vector<nlohmann::json> parse_history(std::string_view text) {
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_array()) return {};
    return std::vector<nlohmann::json>(value.begin(), value.end());
}

Finding read_finding(const store::Row& row) {
    Finding f;
    f.id = row.text(0);
    f.key = row.text(1);
    f.title = row.text(2);
    f.description = row.text(3);
    f.category = row.text(4);
    f.severity = severity_from_key(row.text(5));
    f.evidence = parse_evidence(row.text(6));
    f.suggestion = row.text(7);
    // An absent text means no proposed edit, and so does a text that doesn't parse.
    f.proposed_edit = parse_proposed_edit(row.optional_text(8));
    f.status = status_from_key(row.text(9));
    f.note = row.text(10);
    f.query = row.text(11);
    f.approved = row.flag(12);
    f.assignee = row.text(13);
    f.history = parse_history(row.text(14));
    // Index 16 is last_seen_revision; index 15 is the separate revision column.
    f.last_seen_revision = row.u32(16);
    f.updated_at = row.integer(17);
    f.client_reply = row.text(18);
    f.client_resolution = row.text(19);
    return f;
}

}  // namespace

std::string utc_now_text() {
    // A clock before 1970 is raised to 0, which keeps the remainder below from going negative in
    // the millisecond field. As an example, 1500 gives 1 second and 500 ms, written
    // 1970-01-01T00:00:01.500Z.
    const int64_t ms = std::max<int64_t>(0, store::now_ms());
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::string client_text(const Finding& f) {
    // The editor's query, when there is one, replaces the description and suggestion altogether.
    // Without a query the suggestion follows the description after a blank line.
    std::string text = !f.query.empty()        ? f.query
                       : !f.suggestion.empty() ? f.description + "\n\n" + f.suggestion
                                               : f.description;
    // The edit is added whichever text was chosen above. An empty replacement stands for a
    // deletion and is spelled out, so the client doesn't see a blank after "Replacement:".
    if (f.proposed_edit)
        text += "\n\nProposed edit\nOriginal: " + f.proposed_edit->before + "\nReplacement: " +
                (f.proposed_edit->after.empty() ? std::string("Delete selected text") : f.proposed_edit->after);
    return text;
}

ReviewStatus status_from_key(std::string_view text) {
    for (const auto& s : status_keys)
        if (text == s.key) return s.status;
    // Unknown text falls back to a status that is_decided counts as undecided, so such a finding
    // asks for a decision again.
    return ReviewStatus::unreviewed;
}

std::string status_key(ReviewStatus status) {
    for (const auto& s : status_keys)
        if (s.status == status) return s.key;
    return "unreviewed";
}

// The match is exact and case-sensitive; other text, "Major" included, reads as a note.
Severity severity_from_key(std::string_view text) {
    if (text == "major") return Severity::major;
    if (text == "minor") return Severity::minor;
    return Severity::note;
}

std::string severity_key(Severity severity) {
    switch (severity) {
        case Severity::major: return "major";
        case Severity::minor: return "minor";
        case Severity::note: break;
    }
    return "note";
}

// Recheck counts as undecided, so a finding sent back for another pass returns to the pending
// ones.
bool is_decided(ReviewStatus status) { return status != ReviewStatus::unreviewed && status != ReviewStatus::recheck; }

bool can_reach_client(ReviewStatus status) {
    return status == ReviewStatus::confirmed || status == ReviewStatus::query || status == ReviewStatus::intentional ||
           status == ReviewStatus::fixed;
}

// All or nothing: one item that isn't an object, or lacks one of the three required strings,
// empties the whole list. Skipping just that item would shift the positions of those after it.
std::vector<Evidence> parse_evidence(std::string_view text) {
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_array()) return {};
    std::vector<Evidence> list;
    for (const auto& item : value) {
        if (!item.is_object()) return {};
        const auto chapter = item.find("chapterId"), title = item.find("chapterTitle"), quote = item.find("quote");
        if (chapter == item.end() || title == item.end() || quote == item.end() || !chapter->is_string() ||
            !title->is_string() || !quote->is_string())
            return {};
        Evidence evidence{chapter->get<std::string>(), title->get<std::string>(), quote->get<std::string>(), {}};
        const auto occurrence = item.find("occurrence");
        // Occurrence is optional, so a null, negative or oversized value leaves it unset and the
        // item is still kept.
        if (occurrence != item.end() && occurrence->is_number_unsigned() && occurrence->get<uint64_t>() <= UINT32_MAX)
            evidence.occurrence = occurrence->get<uint32_t>();
        list.push_back(std::move(evidence));
    }
    return list;
}

// The counterpart of parse_evidence. A missing occurrence is written as null, which the parser
// reads back as unset, so the list survives the round trip.
nlohmann::json evidence_json(const std::vector<Evidence>& evidence) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : evidence)
        list.push_back({{"chapterId", e.chapterId},
                        {"chapterTitle", e.chapterTitle},
                        {"occurrence", e.occurrence ? nlohmann::json(*e.occurrence) : nlohmann::json(nullptr)},
                        {"quote", e.quote}});
    return list;
}

nlohmann::json history_event(const std::string& actor, const std::string& action) {
    return {{"action", action}, {"actor", actor}, {"at", utc_now_text()}};
}

// The id breaks ties between findings created in the same millisecond. Callers that sort the list
// again use stable sorts, so this order still decides among equals.
std::vector<Finding> load_findings(store::Connection& connection, const std::string& book_id) {
    return store::collect_rows(connection, std::string(columns) + " WHERE project_id=? ORDER BY created_at,id",
                               {book_id}, read_finding);
}

// The book is part of the match, so the id of another book's finding is reported as not found.
Finding load_finding(store::Connection& connection, const std::string& book_id, const std::string& finding_id) {
    auto finding = store::read_one(connection, std::string(columns) + " WHERE project_id=?1 AND id=?2",
                                   {book_id, finding_id}, read_finding);
    if (!finding) throw CoreError::not_found("Finding not found.");
    return std::move(*finding);
}

std::optional<std::string> id_for_key(store::Connection& connection, const std::string& book_id,
                                      const std::string& key) {
    return store::read_one(connection, "SELECT id FROM editorial_finding WHERE project_id=?1 AND key=?2",
                           {book_id, key}, store::text_column);
}

// Writes the row with a history of one event and returns its new id. Columns not named in the
// INSERT, such as status, note and approved, are left to the table.
std::string insert_finding(store::Connection& connection, const std::string& book_id, const std::string& key,
                           const std::string& title, const std::string& description, const std::string& category,
                           Severity severity, const std::vector<Evidence>& evidence, const std::string& suggestion,
                           uint32_t revision, const nlohmann::json& event) {
    const std::string id = store::new_id();
    const int64_t now = std::max<int64_t>(0, store::now_ms());
    // ?4 and ?12 are each used twice: a new finding was last seen in the revision it was made in,
    // and its updated_at starts equal to created_at.
    store::execute(connection,
                   "INSERT INTO editorial_finding(id,project_id,key,revision,last_seen_revision,title,description,"
                   "category,severity,evidence,suggestion,history,created_at,updated_at) "
                   "VALUES(?1,?2,?3,?4,?4,?5,?6,?7,?8,?9,?10,?11,?12,?12)",
                   {id, book_id, key, revision, title, description, category, severity_key(severity),
                    checks::compact_json(evidence_json(evidence)), suggestion,
                    checks::compact_json(nlohmann::json::array({event})), now});
    return id;
}

// Both tests are needed: a finding whose approved flag is set but whose status is dismissed,
// unreviewed or recheck stays out.
std::vector<Finding> approved_for_client(store::Connection& connection, const std::string& book_id) {
    std::vector<Finding> chosen;
    for (auto& finding : load_findings(connection, book_id))
        if (finding.approved && can_reach_client(finding.status)) chosen.push_back(std::move(finding));
    return chosen;
}

std::string group_label(std::string_view category) {
    static constexpr std::pair<const char*, const char*> labels[] = {
        {"style", "House style"},
        {"prose", "Prose consistency"},
        {"editor", "Editor comment"},
        {"timeline", "Timeline and world rules"},
        {"revision", "Revision and query check"},
        {"plot_hole", "Continuity"},
        {"continuity", "Continuity"},
        {"character", "Character and POV"},
        {"developmental", "Developmental"},
        {"mechanical_filler", "Filler Words"},
        {"mechanical_spacing", "Extra spaces"},
        {"mechanical_passive", "Passive Voice"},
        {"mechanical_sentences", "Sentence length"},
        {"mechanical_repetition", "Repeated words"},
    };
    for (const auto& [key, label] : labels)
        if (category == key) return label;
    // Categories without a title of their own share this one, so a new category still shows under
    // something readable.
    return "Review findings";
}

}  // namespace quenbar::editorial::findings
