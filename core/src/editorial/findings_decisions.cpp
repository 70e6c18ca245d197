// The editor's decisions on findings, editor comments and manual findings. Each is
// one write transaction; the revision guard keeps a decision made on an older
// client version from landing on the new one.
#include <algorithm>

#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "editorial/reader.h"
#include "editorial/spacing.h"
#include "store/ids.h"
#include "store/library.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::findings {
namespace {

constexpr const char* moved_on = "A new manuscript revision arrived. Refresh before reviewing.";
constexpr const char* needs_passage = "Add a title, description, and an exact passage from the manuscript.";

// Call this inside the transaction that does the write. Checked earlier, the revision could move
// on between the test and the change.
void check_revision(store::Connection& connection, const std::string& book_id, uint32_t revision) {
    if (manuscript::current_revision(connection, book_id) != revision) throw CoreError::refused(moved_on);
}

// The shared path of set_status and review_finding. A given review is used whole and the status
// argument is then ignored; without one, status_review builds the review from the finding as
// stored, which is why the row is loaded first.
FindingDetail decide(store::Library& library, const std::string& book_id, const std::string& finding_id,
                     const std::optional<FindingReview>& review, ReviewStatus status, uint32_t revision,
                     int64_t updated_at) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The revision check, the load and the write share this transaction, so the decision is made
    // against the same state it is written to.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    check_revision(connection, book_id, revision);
    const Finding finding = load_finding(connection, book_id, finding_id);
    // This updated_at is the token the editor's screen showed, not the one just loaded, so
    // apply_review can compare the two.
    FindingDetail detail = apply_review(connection, book_id, finding, review ? *review : status_review(finding, status),
                                        revision, updated_at);
    transaction.commit();
    return detail;
}

// The chapter's title as it stands; an id of another book is as gone as a deleted one.
std::string chapter_title(store::Connection& connection, const std::string& book_id, const std::string& chapter_id) {
    // The book is tested first because the summary lookup below is given just the chapter id.
    if (!store::chapter_in_book(connection, chapter_id, book_id)) throw CoreError::not_found(store::chapter_gone);
    return store::chapter_summary(connection, chapter_id).title;
}

// The first line, at most 100 UTF-16 units, never cutting a character.
std::string comment_title(std::string_view text) {
    // Without a line break find gives npos, and substr then keeps the whole text. The next line
    // drops the carriage return that a Windows line ending leaves behind.
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t pos = 0, end = 0;
    uint32_t units = 0;
    while (pos < line.size()) {
        const char32_t c = text_helpers::next_char(line, pos);
        // A character above 0xFFFF takes a surrogate pair in UTF-16 and so counts as 2.
        units += c > 0xFFFF ? 2 : 1;
        if (units > 100) break;
        // The cut moves forward only after a character has fitted. With 99 units used, an emoji
        // makes 101, the loop stops, and the title ends before the emoji.
        end = pos;
    }
    return std::string(line.substr(0, end));
}

// Inserts a finding in the "editor" category with a single piece of evidence and no suggestion.
// The row is then read back, so the returned detail shows what was stored, including columns the
// insert didn't set. The caller owns the transaction and commits it.
FindingDetail store_new(store::Connection& connection, const std::string& book_id, const std::string& key,
                        const std::string& title, const std::string& description, Severity severity,
                        const Evidence& evidence, uint32_t revision, const char* action) {
    const std::string id = insert_finding(connection, book_id, key, title, description, "editor", severity, {evidence},
                                          "", revision, history_event("editor", action));
    manuscript::touch_project(connection, book_id);
    return detail_record(load_finding(connection, book_id, id), revision);
}

}  // namespace

FindingDetail set_status(store::Library& library, const std::string& book_id, const std::string& finding_id,
                         ReviewStatus status, uint32_t revision, int64_t updated_at) {
    return decide(library, book_id, finding_id, std::nullopt, status, revision, updated_at);
}

FindingDetail review_finding(store::Library& library, const std::string& book_id, const std::string& finding_id,
                             const FindingReview& review, uint32_t revision, int64_t updated_at) {
    return decide(library, book_id, finding_id, review, review.status, revision, updated_at);
}

uint32_t set_status_many(store::Library& library, const std::string& book_id,
                         const std::vector<std::string>& finding_ids, ReviewStatus status, uint32_t revision) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    check_revision(connection, book_id, revision);
    // Duplicates are removed so that each finding is reviewed and counted once: b, a, b becomes a,
    // b and returns 2. The work therefore runs in id order, not in the caller's.
    std::vector<std::string> ids = finding_ids;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    uint32_t count = 0;
    for (const auto& id : ids) {
        // An id that isn't in this book throws here, before the commit, so a batch with one bad id
        // isn't committed in part.
        const Finding finding = load_finding(connection, book_id, id);
        // The finding's own token: a batch overrides whatever was decided meanwhile.
        apply_review(connection, book_id, finding, status_review(finding, status), revision, finding.updated_at);
        ++count;
    }
    transaction.commit();
    return count;
}

FindingDetail add_comment(store::Library& library, const std::string& book_id, const Passage& passage,
                          const std::string& text, uint32_t revision) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    check_revision(connection, book_id, revision);
    // The checked text, not the raw argument, supplies both the title and the description.
    const std::string comment = manuscript::check_text_length(text, 4000);
    const std::string title = comment_title(comment);
    // Evidence keeps a copy of the chapter's title as it is now. An unknown chapter throws here,
    // ahead of the passage test below. The quote is trimmed first, so stray spaces around a
    // selection are not part of what has to be found.
    const Evidence evidence{passage.chapterId, chapter_title(connection, book_id, passage.chapterId),
                            std::string(spacing::trim(passage.quote)), passage.occurrence};
    if (comment.empty() || !reader::anchor_evidence(connection, book_id, evidence))
        throw CoreError::refused(needs_passage);
    // source_label recognises the "comment:" prefix and files the finding under editor comments
    // whatever its history holds. The new id makes each key distinct, so the same passage can
    // carry several comments.
    FindingDetail detail = store_new(connection, book_id, "comment:local:" + store::new_id(), title, comment,
                                     Severity::note, evidence, revision, "comment_created");
    transaction.commit();
    return detail;
}

FindingDetail add_finding(store::Library& library, const std::string& book_id, const ManualFinding& finding) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // The form sends no revision, so the current one is read here and there is nothing to compare
    // it with. The passage test below checks the quote instead.
    const uint32_t revision = manuscript::current_revision(connection, book_id);
    const std::string title = manuscript::check_text_length(finding.title, 300);
    const std::string description = manuscript::check_text_length(finding.description, 6000);
    // A manual finding gives just the quote, so no particular occurrence is recorded, unlike a
    // comment made on a selected passage.
    const Evidence evidence{finding.chapterId, chapter_title(connection, book_id, finding.chapterId),
                            std::string(spacing::trim(finding.quote)), std::nullopt};
    if (title.empty() || description.empty() || !reader::anchor_evidence(connection, book_id, evidence))
        throw CoreError::refused(needs_passage);
    // The "manual:" prefix means nothing to source_label; it is the "created" event that marks
    // this finding as an editor's. Changing that action would change the label.
    FindingDetail detail = store_new(connection, book_id, "manual:" + store::new_id(), title, description,
                                     Severity::minor, evidence, revision, "created");
    transaction.commit();
    return detail;
}

}  // namespace quenbar::editorial::findings
