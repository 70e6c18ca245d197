/*
 * Reads and stamps the project record, takes snapshots of its chapters, and checks text, dates,
 * languages and chapters on their way in. The functions that take a connection neither lock nor
 * commit, so several can share the caller's transaction. Incoming chapters pass through
 * prepare_chapters, which trims, limits and normalises them and counts their words through
 * html_to_text. Refusals are thrown as CoreError, so a returned value has passed its checks.
 */
#include "editorial/manuscript.h"

#include <chrono>
#include <charconv>

#include "text/blocks.h"
#include "text/document.h"
#include "text/editor_text.h"
#include "editorial/input_hash.h"
#include "editorial/spacing.h"
#include "text/html.h"
#include "transfer/import/draft.h"
#include "localization/languages.h"
#include "shared/patterns.h"
#include "store/ids.h"
#include "store/library.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::manuscript {
namespace {

// The refusal in prepare_chapters spells this number out, so change both together.
constexpr uint32_t max_chapters = 400;
// Counted in UTF-16 units of HTML, markup included, over all chapters together.
constexpr uint64_t max_manuscript = 3'500'000;

// The stored text is what rows hold, so renaming it would make existing rows read as intake. The
// label can change freely as far as parse_status is concerned.
struct StatusEntry {
    ManuscriptStatus status;
    const char* stored;
    const char* label;
};

// Intake must stay first, because entry falls back to the first element.
constexpr StatusEntry statuses[] = {
    {ManuscriptStatus::intake, "intake", "Intake"},
    {ManuscriptStatus::reviewing, "reviewing", "Reviewing"},
    {ManuscriptStatus::awaitingClient, "awaiting_client", "Awaiting client"},
    {ManuscriptStatus::revisionReceived, "revision_received", "Revision received"},
    {ManuscriptStatus::complete, "complete", "Complete"},
};

const StatusEntry& entry(ManuscriptStatus status) {
    for (const auto& e : statuses)
        if (e.status == status) return e;
    return statuses[0];
}

// Reads two characters without a bounds check, so the caller must know that at + 1 is inside the
// text.
bool two_digits(std::string_view text, std::size_t at) {
    return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9';
}

}  // namespace

// Unknown text reads as intake, so an unexpected value in a row doesn't stop the project from
// loading.
ManuscriptStatus parse_status(std::string_view stored) {
    for (const auto& e : statuses)
        if (stored == e.stored) return e.status;
    return ManuscriptStatus::intake;
}

std::string status_text(ManuscriptStatus status) { return entry(status).stored; }
std::string status_label(ManuscriptStatus status) { return entry(status).label; }

// Title and language come from the project row, the rest from the editorial one. The join needs
// both, so a book without an editorial row is not found. The numbers in the lambda follow the
// SELECT list; a column added in the middle shifts all those after it.
ManuscriptSettings load_project(store::Connection& connection, const std::string& book_id) {
    auto settings = store::read_one(
        connection,
        "SELECT p.title,e.client_reference,e.service,e.deadline,e.status,p.manuscript_language,e.internal_notes,"
        "e.delete_after,e.ai_allowed,e.consent_at,e.consent_note FROM editorial_project e JOIN project p ON "
        "p.id=e.project_id WHERE p.id=?",
        {book_id}, [](const store::Row& row) {
            ManuscriptSettings s;
            s.title = row.text(0);
            s.clientReference = row.text(1);
            s.service = row.text(2);
            s.deadline = row.optional_text(3);
            s.status = parse_status(row.text(4));
            s.manuscriptLanguage = row.text(5);
            s.internalNotes = row.text(6);
            s.deleteAfter = row.optional_text(7);
            s.aiAllowed = row.flag(8);
            s.consentAtMs = row.optional_integer(9);
            s.consentNote = row.text(10);
            return s;
        });
    if (!settings) throw CoreError::not_found(not_found_message);
    return *settings;
}

uint32_t current_revision(store::Connection& connection, const std::string& book_id) {
    auto revision = store::read_one(connection, "SELECT revision FROM editorial_project WHERE project_id=?", {book_id},
                                    [](const store::Row& row) { return row.u32(0); });
    if (!revision) throw CoreError::not_found(not_found_message);
    return *revision;
}

// The version is raised inside the SQL, from the stored value, so two touches in the same
// millisecond still differ. A clock before 1970 is stored as 0.
void touch_project(store::Connection& connection, const std::string& book_id) {
    store::execute(connection, "UPDATE editorial_project SET updated_at=?2,lock_version=lock_version+1 WHERE project_id=?1",
                   {book_id, std::max<int64_t>(0, store::now_ms())});
}

// Takes the snapshot from the chapter table, so chapter changes must be written before this call.
// The hash covers id, title and HTML in order; a different label, delta or word count leaves it
// the same.
void record_revision(store::Connection& connection, const std::string& book_id, uint32_t ordinal,
                     const std::string& label, const nlohmann::json& delta, int64_t created_at) {
    nlohmann::json triples = nlohmann::json::array();
    nlohmann::json chapters = nlohmann::json::array();
    // The id settles equal positions. Without it the order, and with it the hash, could differ
    // between two snapshots of the same chapters.
    store::Statement statement(connection,
                               "SELECT id,title,content_html,word_count FROM chapter WHERE project_id=? ORDER BY position,id");
    statement.bind({book_id});
    while (statement.step()) {
        const std::string id = statement.text(0), title = statement.text(1), html = statement.text(2);
        const int64_t words = statement.integer(3);
        triples.push_back(nlohmann::json::array({id, title, html}));
        // A negative count would wrap to a huge number in the unsigned cast, so it is raised to 0
        // first.
        chapters.push_back({{"content", html}, {"id", id}, {"title", title},
                            {"wordCount", static_cast<uint64_t>(std::max<int64_t>(0, words))}});
    }
    store::execute(connection,
                   "INSERT INTO editorial_revision(id,project_id,ordinal,label,content_hash,chapters,delta,created_at) "
                   "VALUES(?1,?2,?3,?4,?5,?6,?7,?8)",
                   {store::new_id(), book_id, ordinal, label, checks::input_hash(triples), checks::compact_json(chapters),
                    checks::compact_json(delta), created_at});
}

// Trims before it measures, so outer white space doesn't count towards the limit, and a text of
// exactly the limit passes. A character outside the basic plane, such as most emoji, counts as
// two. Callers must store the returned text, not their own.
std::string check_text_length(std::string_view text, uint32_t limit) {
    const std::string_view trimmed = spacing::trim(text);
    if (text_helpers::utf16_length(trimmed) > limit)
        throw CoreError::refused("Text must be no longer than " + std::to_string(limit) + " characters.");
    return std::string(trimmed);
}

// Only an empty string takes the fallback; one made of spaces is kept, so trim first where that
// matters.
std::string text_or_default(std::string text, std::string_view fallback) {
    return text.empty() ? std::string(fallback) : std::move(text);
}

// Blank text means no date and gives nullopt, while a malformed or impossible date throws.
std::optional<std::string> validate_date(std::string_view text) {
    const std::string_view trimmed = text_helpers::trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    const auto invalid = [] { return CoreError::refused("Invalid date."); };
    // The length is tested first, which keeps the indexing and two_digits inside the text.
    if (trimmed.size() != 10 || trimmed[4] != '-' || trimmed[7] != '-' || !two_digits(trimmed, 0) ||
        !two_digits(trimmed, 2) || !two_digits(trimmed, 5) || !two_digits(trimmed, 8))
        throw invalid();
    int year = 0;
    unsigned month = 0, day = 0;
    // The digits are already checked, so these conversions can't fail. For "2024-02-30" they give
    // 2024, 2 and 30, and the calendar test below refuses it.
    std::from_chars(trimmed.data(), trimmed.data() + 4, year);
    std::from_chars(trimmed.data() + 5, trimmed.data() + 7, month);
    std::from_chars(trimmed.data() + 8, trimmed.data() + 10, day);
    // The calendar decides, not a parser that rolls the 30th of February over.
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok()) throw invalid();
    return std::string(trimmed);
}

// Blank text becomes "und", the code for an undetermined language. Other codes must match the list
// exactly, including case.
std::string validate_language(std::string_view text) {
    const std::string_view trimmed = text_helpers::trim_white_space(text);
    if (trimmed.empty() || trimmed == "und") return "und";
    for (const auto& language : languages::manuscript_languages())
        if (language.code == trimmed) return std::string(trimmed);
    throw CoreError::refused("Choose a valid language.");
}

// Block ends become line breaks before the other tags go, or neighbouring words would run
// together: "<p>One</p><p>Two</p>" gives "One", a line break and "Two". Entities are decoded last,
// so that an escaped "&lt;b&gt;" stays as visible text and isn't removed as a tag.
std::string html_to_text(std::string_view html) {
    static const patterns::Pattern breaks(R"((?i)</(?:p|h[1-6]|li)>|<br\s*/?>)");
    static const patterns::Pattern tags("<[^>]*>");
    // Copies the text between matches and puts the replacement in place of each match; the last
    // append adds what follows the final one.
    const auto replace = [](const patterns::Pattern& pattern, std::string_view subject, std::string_view with) {
        std::string out;
        std::size_t kept = 0;
        patterns::for_each_whole(pattern, subject, [&](const patterns::Span& span) {
            out.append(subject.substr(kept, span.start - kept));
            out.append(with);
            kept = span.end;
        });
        out.append(subject.substr(kept));
        return out;
    };
    const std::string valid = text::is_valid_utf8(html) ? std::string(html) : text::repair_utf8(html);
    const std::string lines = replace(breaks, valid, "\n");
    const std::string plain = replace(tags, lines, "");
    return std::string(spacing::trim(html::decode_entities(plain)));
}

// Any failing chapter refuses the whole import. The result keeps the order of the input.
std::vector<PreparedChapter> prepare_chapters(const std::vector<ManuscriptChapterInput>& chapters) {
    if (chapters.empty() || chapters.size() > max_chapters)
        throw CoreError::refused("Import between 1 and 400 chapters.");
    std::vector<PreparedChapter> prepared;
    prepared.reserve(chapters.size());
    uint64_t total = 0;
    bool any_words = false;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        PreparedChapter chapter;
        chapter.title = check_text_length(chapters[i].title, 200);
        // Numbered by position in the import, so an untitled third chapter is "Chapter 3" even
        // when the first two have titles.
        if (chapter.title.empty()) chapter.title = "Chapter " + std::to_string(i + 1);
        const std::string html = check_text_length(chapters[i].html, 3'500'000);
        // The running total is checked before the HTML is parsed, so an oversized import stops
        // before that chapter's conversion.
        total += text_helpers::utf16_length(html);
        if (total > max_manuscript) throw CoreError::refused("Manuscript is too large.");
        // Going through the document model and back normalises the markup. Words are counted on
        // that result, so the count belongs to the HTML that is kept.
        chapter.html = document::to_html(document::from_html(html));
        chapter.word_count = editor_text::count_text_words(html_to_text(chapter.html));
        any_words = any_words || chapter.word_count > 0;
        prepared.push_back(std::move(chapter));
    }
    // Single chapters may be empty, but at least one must contain a word.
    if (!any_words) throw CoreError::refused("The manuscript has no text.");
    return prepared;
}

// The HTML is built inside the callback, while the draft state is at hand. The result is the input
// type of prepare_chapters, so a draft can go through the same checks as other chapters.
std::vector<ManuscriptChapterInput> draft_chapters(import::ImportDraft& draft) {
    return draft.read([](const import::DraftState& state) {
        std::vector<ManuscriptChapterInput> chapters;
        chapters.reserve(state.chapters.size());
        for (const auto& chapter : state.chapters) chapters.push_back({chapter.title, blocks::to_html(chapter.blocks)});
        return chapters;
    });
}

}  // namespace quenbar::editorial::manuscript
