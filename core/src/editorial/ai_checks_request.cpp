/*
 * Builds the request for a model-assisted check. build_request validates the preset and scope,
 * picks the chapters, fits their text into a fixed budget, adds the previous version for a
 * revision check, and fills the preset's prompt with the result. Along the way it gathers a
 * coverage line for the reader and a hash of the inputs, under which an earlier result is looked
 * up. prepare_check wraps it in the lock and a transaction; the helpers between them cut text by
 * UTF-16 units without splitting a character.
 */
#include <variant>

#include "shared/placeholders.h"
#include "store/core_error.h"
#include "text/editor_text.h"
#include "editorial/ai_checks.h"
#include "editorial/catalog.h"
#include "editorial/checks.h"
#include "editorial/findings.h"
#include "editorial/input_hash.h"
#include "editorial/manuscript.h"
#include "editorial/revisions.h"
#include "store/connection.h"
#include "store/library.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::ai_checks {

namespace {

// Both budgets are in UTF-16 units. The current one is divided evenly among the chosen chapters,
// the previous one is used up in chapter order.
constexpr uint32_t current_budget = 14000;
constexpr uint32_t previous_budget = 7000;
constexpr std::size_t most_chapters = 24;

struct Scoped {
    const store::ChapterTextRow* chapter;
    std::string plain;
};

// The previous client version as the revision check shows it.
struct Previous {
    std::string text;
    nlohmann::json queries = nlohmann::json::array();
    std::string hash;
    std::string coverage;
    // Turns false as soon as one chapter is shortened or left out; build_request then does not
    // report the whole manuscript as seen.
    bool whole = true;
};

// Also appends each previous chapter it quotes to `supplied`, so these become sources of the
// request beside the current chapters.
Previous previous_version(store::Connection& connection, const std::string& book_id, uint32_t revision,
                          std::vector<SuppliedChapter>& supplied) {
    // Revision 3 reads version 2; 0 stays 0, since the unsigned subtraction would wrap.
    const uint32_t p = revision == 0 ? 0 : revision - 1;
    const auto chapters = revisions::load_revision_chapters(connection, book_id, p);
    if (chapters.empty()) throw CoreError::refused("Import a revised manuscript before running a revision check.");
    Previous out;
    // At most 40 findings, oldest first, with long fields shortened to bound the prompt. The id
    // settles equal times, so unchanged rows come in the same order and give the same hash.
    const auto rows = store::collect_rows(
        connection,
        "SELECT id, substr(title,1,100), substr(query,1,200), status, substr(client_reply,1,200), "
        "substr(client_resolution,1,40) FROM editorial_finding WHERE project_id=?1 AND status <> 'dismissed' AND "
        "(query <> '' OR client_reply <> '' OR client_resolution <> '') ORDER BY created_at,id LIMIT 40",
        {book_id}, [](const store::Row& r) {
            return nlohmann::json{{"id", r.text(0)},          {"title", r.text(1)},       {"query", r.text(2)},
                                  {"status", r.text(3)},      {"clientReply", r.text(4)}, {"clientResolution", r.text(5)}};
        });
    for (const auto& row : rows) out.queries.push_back(row);

    uint32_t budget = previous_budget;
    uint64_t total_words = 0;
    uint64_t taken_words = 0;
    const std::string version = std::to_string(p);
    for (const auto& chapter : chapters) {
        // A chapter that is no object, or a member that is absent or not a string, reads as empty
        // text instead of throwing.
        const auto member = [&](const char* key) {
            const auto it = chapter.is_object() ? chapter.find(key) : chapter.end();
            return it != chapter.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        const std::string plain = manuscript::html_to_text(member("content"));
        total_words += editor_text::count_text_words(plain);
        // Chapters of 5,000, 4,000 and 1,000 units get 5,000, 2,000 and 0 of the 7,000. The piece
        // taken is at most the budget left, so the subtraction below cannot go under zero.
        const std::string_view take = first_units(plain, budget);
        budget -= text_helpers::utf16_length(take);
        if (take.size() < plain.size()) out.whole = false;
        // Skipped after its words were added to the total, so the coverage line still shows how
        // much was left out.
        if (take.empty()) continue;
        taken_words += editor_text::count_text_words(take);
        // The "previous:2:" prefix keeps an old chapter's id distinct from the current chapter
        // with the same id, and the prompt tells the model to cite it in this form.
        SuppliedChapter entry{"previous:" + version + ":" + member("id"), "Version " + version + ": " + member("title"),
                              std::string(take), plain};
        out.text += "\n=== " + entry.title + " [chapterId: " + entry.id + "] ===\n" + entry.supplied + "\n";
        supplied.push_back(std::move(entry));
    }
    if (taken_words != total_words) out.whole = false;
    out.coverage = " · " + std::to_string(taken_words) + " of " + std::to_string(total_words) + " words from version " +
                   version + " · " + std::to_string(out.queries.size()) + " editor queries";
    // Covers the text as supplied, after cutting, together with the version number and the
    // queries.
    out.hash = checks::input_hash(nlohmann::json::array({p, out.text, out.queries}));
    return out;
}

}  // namespace

// Needs n of at least 2, as n - 1 is the divisor, and m of at least 1. For m = 30 and n = 24, k =
// 1 gives 29 / 23 = 1, k = 12 gives 348 / 23 = 15 and k = 23 gives 29. With m not below n the
// positions are distinct.
std::vector<std::size_t> spread_indices(std::size_t m, std::size_t n) {
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < n; ++k) out.push_back(k * (m - 1) / (n - 1));
    return out;
}

std::string chapter_block(const std::string& title, const std::string& id, const std::string& text) {
    return "=== " + title + " [chapterId: " + id + "] ===\n" + text;
}

// The result is a view into `text` and ends before the character that would pass the limit: for
// "a" and an emoji with 2 units, the count goes 1, then 3, and just "a" is returned.
std::string_view first_units(std::string_view text, uint32_t units) {
    std::size_t pos = 0;
    uint32_t counted = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = text_helpers::next_char(text, next);
        counted += c > 0xFFFF ? 2 : 1;
        if (counted > units) break;
        pos = next;
    }
    return text.substr(0, pos);
}

std::string_view last_units(std::string_view text, uint32_t units) {
    std::size_t pos = text.size();
    uint32_t counted = 0;
    while (pos > 0) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte, so
        // that it is decoded whole and the cut falls between characters.
        std::size_t start = pos - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t at = start;
        const char32_t c = text_helpers::next_char(text, at);
        counted += c > 0xFFFF ? 2 : 1;
        if (counted > units) break;
        pos = start;
    }
    return text.substr(pos);
}

// The cut mark adds 5 units on top of the two halves: a budget of 583 gives up to 291 + 5 + 291 =
// 587.
std::string excerpt(std::string_view text, uint32_t budget) {
    if (text_helpers::utf16_length(text) <= budget) return std::string(text);
    return std::string(first_units(text, budget / 2)) + "\n[\u2026]\n" + std::string(last_units(text, budget / 2));
}

std::size_t occurrences(std::string_view text, std::string_view quote) {
    if (quote.empty()) return 0;
    std::size_t count = 0;
    // Moves on by one byte, so overlapping matches count: "aa" occurs twice in "aaa".
    for (auto at = text.find(quote); at != std::string_view::npos; at = text.find(quote, at + 1)) ++count;
    return count;
}

// The caller holds the lock and should have a transaction open, since the settings, chapters,
// queries and stored result are read by separate statements. Anything that cannot be checked is
// refused with a message for the user before a request exists.
BuiltRequest build_request(store::Connection& connection, const std::string& book_id, Preset preset,
                           const CheckScope& scope, uint32_t revision, const std::string& instructions) {
    if (catalog::is_local(preset)) throw CoreError::refused("Run this local check directly.");
    const ManuscriptSettings project = manuscript::load_project(connection, book_id);
    if (!project.aiAllowed) throw CoreError::refused("Allow AI checks in this manuscript\u2019s settings first.");
    const bool manuscript_only = preset == Preset::continuity || preset == Preset::revision;
    if (manuscript_only && !std::holds_alternative<CheckScope::manuscript>(scope.value))
        throw CoreError::refused("Continuity and revision checks require manuscript scope.");
    // Continuity ignores the instructions, so they affect neither its prompt nor its hash.
    const std::string brief = preset == Preset::continuity ? std::string() : instructions;
    // Counts code points, while the passage below is measured in UTF-16 units: an emoji is one
    // here and two there.
    if (text_helpers::scalar_count(brief) > 4000)
        throw CoreError::refused("Shorten the editorial instructions to 4,000 characters.");
    const checks::RunInput input = checks::prepare_run(connection, book_id, preset, scope, revision);

    std::optional<std::string> only;
    const std::string* passage = nullptr;
    // `only` stays empty for manuscript scope; a chapter or a passage sets it and narrows the
    // chapters to that id.
    if (const auto* chapter = std::get_if<CheckScope::chapter>(&scope.value)) only = chapter->chapterId;
    if (const auto* selected = std::get_if<CheckScope::passage>(&scope.value)) {
        const uint32_t length = text_helpers::utf16_length(selected->quote);
        if (length < 8 || length > 2000) throw CoreError::refused("Select a passage between 8 and 2,000 characters.");
        only = selected->chapterId;
        passage = &selected->quote;
    }
    // Points into input.chapters, so `input` must stay alive and unchanged while these are used.
    std::vector<const store::ChapterTextRow*> scoped;
    for (const auto& chapter : input.chapters)
        if (!only || chapter.id == *only) scoped.push_back(&chapter);
    if (scoped.empty()) throw CoreError::refused("Choose a chapter with manuscript text.");

    const std::size_t m = scoped.size();
    // At least 1, as an empty scope was refused above, so the division for the budget is defined.
    const std::size_t n = std::min(m, most_chapters);
    std::vector<std::size_t> chosen;
    if (m <= most_chapters)
        for (std::size_t i = 0; i < m; ++i) chosen.push_back(i);
    else
        chosen = spread_indices(m, n);

    BuiltRequest built;
    // One chapter gets all 14,000 units, three get 4,666 each and 24 get 583 each. A short
    // chapter's unused share is not passed on.
    const uint32_t budget = current_budget / static_cast<uint32_t>(n);
    uint64_t words = 0;
    bool cut = false;
    for (const std::size_t index : chosen) {
        const auto& chapter = *scoped[index];
        std::string plain = manuscript::html_to_text(chapter.content_html);
        std::string supplied;
        if (passage) {
            // The quote must still occur in the chapter's current plain text, otherwise the model
            // would judge words the manuscript no longer has. It is sent whole, its length being
            // limited above.
            if (plain.find(*passage) == std::string::npos)
                throw CoreError::refused("The selected passage changed. Select it again.");
            supplied = *passage;
        } else {
            cut = cut || text_helpers::utf16_length(plain) > budget;
            supplied = excerpt(plain, budget);
        }
        words += editor_text::count_text_words(supplied);
        // Keeps the supplied part and the full text side by side; they differ for an excerpt or a
        // passage.
        built.chapters.push_back({chapter.id, chapter.title, std::move(supplied), std::move(plain)});
    }
    if (words == 0) throw CoreError::refused("This selection contains no manuscript words.");
    std::string coverage = std::to_string(words) + " words supplied across " + std::to_string(n) + " of " +
                           std::to_string(m) + " scoped chapters";
    if (n != m || cut) coverage += " (excerpts)";
    // Joined before previous_version appends to built.chapters; done later, the old chapters would
    // be listed as current text as well.
    std::string material;
    for (const auto& chapter : built.chapters)
        material += (material.empty() ? "" : "\n\n") + chapter_block(chapter.title, chapter.id, chapter.supplied);

    std::string previous_hash;
    bool previous_whole = true;
    if (preset == Preset::revision) {
        const Previous previous = previous_version(connection, book_id, revision, built.chapters);
        coverage += previous.coverage;
        material += "\n\nPREVIOUS VERSION (reference only):" + previous.text +
                    "\nEDITOR QUERIES AND CLIENT RESPONSES (reference only):\n" + checks::compact_json(previous.queries) +
                    "\nCompare the two versions. Anchor each finding first in the current manuscript. Use the supplied "
                    "previous: chapter IDs for previous-version evidence. A missing passage alone does not resolve a query.";
        previous_hash = previous.hash;
        previous_whole = previous.whole;
    }
    // Any change in the inputs, instructions or previous version gives a new hash, and so no
    // longer finds the earlier result. The catalog's prompt text is not among these four values;
    // changing the tag at the end is what sets older results aside.
    const std::string hash = checks::input_hash(nlohmann::json::array({input.input_hash, brief, previous_hash, "editorial-ai-v4"}));

    const auto& table = prompt_catalog();
    const auto entry = table.find(catalog::preset_id(preset));
    // The prompts array is ordered manuscript, chapter, passage. A passage sets `only` too, so it
    // has to be tested first.
    const std::size_t slot = passage ? 2 : only ? 1 : 0;
    // Each member is checked before it is read: operator[] on a const JSON object has no defined
    // result for a key that is absent.
    if (entry == table.end() || !entry->is_object() || !entry->contains("prompts") || !(*entry)["prompts"].is_array() ||
        (*entry)["prompts"].size() <= slot || !(*entry)["prompts"][slot].is_string() || !entry->contains("system") ||
        !(*entry)["system"].is_string() || !entry->contains("schema"))
        throw CoreError::refused("This editorial preset is unavailable.");
    const std::string& system = (*entry)["system"].get_ref<const std::string&>();
    const std::string filled = ai_reports::fill_placeholders(
        (*entry)["prompts"][slot].get_ref<const std::string&>(),
        {{"brief", brief}, {"rules", findings::style_rules_json(input.rules)}, {"material", material}});

    EditorialAiCheck& check = built.check;
    check.prompt = WritingPrompt{system + "\nManuscript language: " + input.language +
                                     ". Return one JSON object following this schema: " +
                                     checks::compact_json((*entry)["schema"]),
                                 filled, 2600, 0.25, true};
    // The same instructions without the schema or the demand for a JSON object.
    check.guidedInstructions = system + "\nManuscript language: " + input.language +
                               ". Keep the exact chapter IDs and quote only supplied text.";
    // For a revision check this includes the previous version's chapters under their prefixed ids.
    for (const auto& chapter : built.chapters) check.sources.push_back({chapter.id, chapter.title, chapter.supplied});
    if (const auto group = entry->find("reviewGroup"); group != entry->end() && group->is_string())
        check.reviewGroup = group->get<std::string>();
    check.editorialBrief = brief;
    check.inputHash = hash;
    check.coverage = coverage;
    check.cachedResult = checks::load_coverage(connection, book_id, hash);
    // True when no chapter was left out or shortened, in the current text or the previous version.
    // A single chapter or passage does not qualify, even in a book of one chapter.
    built.whole_manuscript = !only && n == m && !cut && previous_whole;
    return built;
}

EditorialAiCheck prepare_check(store::Library& library, const std::string& book_id, Preset preset,
                               const CheckScope& scope, uint32_t revision, const std::string& instructions) {
    // Refused before locking, so a local preset does not wait for the library.
    if (catalog::is_local(preset)) throw CoreError::refused("Run this local check directly.");
    auto lock = library.lock();
    // One transaction around the reads, so that the text, the hash and the stored result belong to
    // the same state of the database.
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Deferred);
    auto built = build_request(lock.connection(), book_id, preset, scope, revision, instructions);
    transaction.commit();
    // The full chapter texts and the whole-manuscript flag are dropped here; the caller gets the
    // request alone.
    return std::move(built.check);
}

}  // namespace quenbar::editorial::ai_checks
