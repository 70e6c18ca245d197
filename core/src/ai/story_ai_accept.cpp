/*
 * Settles one pending story-bible suggestion, either by turning it into an entry or by dismissing
 * it. accept_candidate loads the book's suggestions, takes the chosen one out of the pending list,
 * calls add_entry if it was accepted, then records its id as decided and saves. The new entry and
 * the updated list share one transaction. A refusal from add_entry leaves before the save and the
 * commit, so the suggestion is not recorded as decided.
 */
#include "bible/bible.h"
#include "store/queries.h"
#include "ai/story_ai_candidates.h"
#include "ai/story_ai_damaged.h"
#include "ai/story_ai_review.h"
#include "ai/story_ai_scan.h"
#include "shared/text_helpers.h"

namespace quenbar::story_ai {
namespace {

constexpr std::size_t max_name_chars = 160;

std::optional<EntryType> entry_type_of_kind(const std::string& kind) {
    if (kind == "character") return EntryType::character;
    if (kind == "location") return EntryType::location;
    if (kind == "item") return EntryType::item;
    return std::nullopt;
}

void add_entry(store::Connection& connection, const std::string& book_id, const BibleCandidate& candidate,
               const std::string& name) {
    // The name comes from the caller and may differ from the candidate's own. The trimmed form is
    // the one measured, compared and stored.
    const std::string trimmed(text_helpers::trim_white_space(name));
    if (trimmed.empty() || text_helpers::scalar_count(trimmed) > max_name_chars)
        throw CoreError::refused("Choose a name between one and 160 characters.");
    // Only a hand-written document can hold another kind; there is no entry type for it.
    const auto type = entry_type_of_kind(candidate.kind);
    if (!type) throw CoreError::refused("This suggestion can't become a story bible entry. Dismiss it.");
    // The clash is checked within one type, so a character and a location may share a name. NOCASE
    // folds ASCII letters only: "ANNA" meets "Anna", but "Élan" does not meet "élan".
    const bool taken = store::read_one(connection,
                                       "SELECT id FROM story_bible_entry WHERE project_id=?1 AND type=?2 AND name=?3 "
                                       "COLLATE NOCASE",
                                       {book_id, candidate.kind, trimmed}, store::text_column)
                           .has_value();
    if (taken) throw CoreError::refused("An entry with this name already exists. Edit the suggested name or dismiss it.");

    // The chapter is read again because it may have been edited since the suggestion was made. The
    // evidence and each fact's quote must still occur word for word; one missing quote refuses the
    // whole entry.
    const std::string plain = chapter_plain_text_of_html(store::chapter_html(connection, candidate.chapterId));
    bool holds = plain.find(candidate.evidence) != std::string::npos;
    for (const auto& fact : candidate.facts) holds = holds && plain.find(fact.quote) != std::string::npos;
    if (!holds)
        throw CoreError::refused("The source passage changed. Review the current text before adding the entry manually.");

    // The quotes served for the check above; only attribute and value go into the entry.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& fact : candidate.facts) pairs.emplace_back(fact.attribute, fact.value);
    bible::insert_entry(connection, book_id, *type, trimmed, pairs);
}

}  // namespace

std::vector<BibleCandidate> accept_candidate(store::Library& library, const std::string& book_id,
                                             const std::string& suggestion, bool accept, const std::string& name) {
    return guard_damaged(library, book_id, [&](store::Connection& connection) {
        store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
        Suggestions document = load_suggestions(connection, book_id);
        const auto it = std::find_if(document.pending.begin(), document.pending.end(),
                                     [&](const BibleCandidate& c) { return c.id == suggestion; });
        // An id that is not pending, such as one settled a moment ago, is no error: nothing is
        // written and the current list comes back.
        if (it == document.pending.end()) return first_pending(document);
        // A copy, because the erase below invalidates the iterator while the candidate's fields
        // are still needed.
        const BibleCandidate candidate = *it;
        document.pending.erase(it);
        if (accept) add_entry(connection, book_id, candidate, name);
        // Done for accepted and dismissed suggestions alike.
        document.decided.insert(candidate.id);
        save_suggestions(connection, book_id, document);
        transaction.commit();
        return first_pending(document);
    });
}

}  // namespace quenbar::story_ai
