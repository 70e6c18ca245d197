/*
 * Imports a new client version of a manuscript and compares stored versions. In one transaction,
 * an import pairs incoming chapters with earlier ones, builds a delta of the differences, replaces
 * the chapter rows, updates the findings and records the revision. delta_line turns delta entries
 * into display lines, both straight after an import and when revisions are listed. Comparisons
 * read the chapters kept with each revision, not the live chapter rows, and the ids that an import
 * carries over tie the two sides together.
 */
#include "editorial/revisions.h"

#include <unordered_map>
#include <unordered_set>

#include "text/document.h"
#include "editorial/findings.h"
#include "editorial/input_hash.h"
#include "editorial/manuscript.h"
#include "editorial/reader.h"
#include "editorial/spacing.h"
#include "shared/line_diff.h"
#include "localization/localization.h"
#include "store/ids.h"
#include "store/library.h"
#include "shared/text.h"

namespace quenbar::editorial::revisions {
namespace {

constexpr auto diff_budget = std::chrono::milliseconds(300);

// Gives an empty string for a non-object, a missing member or a member of another type, so stored
// JSON of an unexpected shape does not throw here.
std::string string_member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return {};
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The parser holds non-negative integers as unsigned, so stored counts pass, while negatives,
// fractions and text read as 0. A literal 0 placed in a fresh delta is signed and fails the test
// too, but the answer is 0 either way.
uint64_t count_member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return 0;
    const auto found = object.find(name);
    return found != object.end() && found->is_number_unsigned() ? found->get<uint64_t>() : 0;
}

// Copies the member whatever its type, or gives null when it is missing, so the delta entry of a
// removed chapter repeats the stored values unconverted.
nlohmann::json copied_member(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found != object.end() ? *found : nlohmann::json(nullptr);
}

// Titles that differ only in letter case, or in whether an accent is a separate code point, share
// a key.
std::string title_key(const std::string& title) { return text::to_lower(spacing::nfc(title)); }
// Works on the text without its markup, so a chapter that was retitled and reformatted can still
// be recognised by its words.
std::string content_key(const std::string& html) { return spacing::nfc(manuscript::html_to_text(html)); }

// The one position behind a key, or none when no or several chapters share it.
std::optional<std::size_t> unique(const std::unordered_map<std::string, std::vector<std::size_t>>& index,
                                  const std::string& key) {
    const auto found = index.find(key);
    // With two earlier chapters called "Interlude", the title can't tell which one is meant, so it
    // counts as no match.
    if (found == index.end() || found->second.size() != 1) return std::nullopt;
    return found->second.front();
}

struct KeptChapter {
    // Taken over from the paired earlier chapter, or freshly made when there is none.
    std::string id;
    manuscript::PreparedChapter chapter;
};

}  // namespace

// A changed entry titled Arrival with counts 120 and 135 reads "Arrival · changed · 120 → 135
// words", the counts written as format_count gives them. An unknown or missing change yields the
// unchanged kind, while the line still repeats the stored word.
ChapterChange delta_line(const nlohmann::json& entry) {
    ChapterChange change;
    change.chapterId = string_member(entry, "chapterId");
    change.title = string_member(entry, "title");
    const std::string kind = string_member(entry, "change");
    change.kind = kind == "added"     ? ChapterChangeKind::added
                  : kind == "removed" ? ChapterChangeKind::removed
                  : kind == "changed" ? ChapterChangeKind::changed
                                      : ChapterChangeKind::unchanged;
    change.line = change.title + " · " + kind + " · " + localization::format_count(count_member(entry, "beforeWords")) +
                  " → " + localization::format_count(count_member(entry, "afterWords")) + " words";
    return change;
}

std::vector<nlohmann::json> load_revision_chapters(store::Connection& connection, const std::string& book_id,
                                                   uint32_t ordinal) {
    // Zero stands for the state before the first version. An import on top of it finds every
    // chapter added, and version 1 can be compared with an empty manuscript.
    if (ordinal == 0) return {};
    const auto text = store::read_one(connection,
                                      "SELECT chapters FROM editorial_revision WHERE project_id=?1 AND ordinal=?2",
                                      {book_id, ordinal}, store::text_column);
    if (!text) throw CoreError::not_found("Revision not found.");
    // Exceptions are off, so damaged text gives a discarded value, which the array test below
    // turns into a refusal.
    const auto value = nlohmann::json::parse(*text, nullptr, false);
    if (!value.is_array()) throw CoreError::refused("Couldn't read this revision.");
    return std::vector<nlohmann::json>(value.begin(), value.end());
}

// Gives empty text when the revision has no such chapter, so a diff shows the other side as wholly
// added or removed. contains comes before the lookup because operator[] on a const object must not
// be given a missing key.
std::string chapter_text_at(store::Connection& connection, const std::string& book_id, uint32_t ordinal,
                            const std::string& chapter_id) {
    for (const auto& chapter : load_revision_chapters(connection, book_id, ordinal))
        if (chapter.is_object() && chapter.contains("id") && chapter["id"] == chapter_id)
            return document::plain_text(document::from_html(string_member(chapter, "content")));
    return {};
}

RevisionOutcome import_revision(store::Library& library, const std::string& book_id, const RevisionImport& import,
                                uint32_t expected_revision) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Opened before the revision is read, so the check, the pairing and the writes all belong to
    // one transaction, which is committed only near the end.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const uint32_t current = manuscript::current_revision(connection, book_id);
    // With 3 expected and 4 current, the caller is working from an outdated view, and the pairing
    // would run against chapters it has not seen.
    if (current != expected_revision)
        throw CoreError::refused("A newer revision already exists. Refresh before importing.");
    const auto prepared = manuscript::prepare_chapters(import.chapters);
    const auto previous = load_revision_chapters(connection, book_id, current);
    const uint32_t ordinal = current + 1;
    const std::string label =
        manuscript::text_or_default(manuscript::check_text_length(import.label, 100), "Version " + std::to_string(ordinal));

    std::unordered_map<std::string, std::vector<std::size_t>> by_title, by_content;
    for (std::size_t j = 0; j < previous.size(); ++j) {
        by_title[title_key(string_member(previous[j], "title"))].push_back(j);
        by_content[content_key(string_member(previous[j], "content"))].push_back(j);
    }
    // Positions in previous that are already paired. An earlier chapter can hand its id to one
    // incoming chapter only, or two entries would write the same row.
    std::unordered_set<std::size_t> taken;
    nlohmann::json delta = nlohmann::json::array();
    std::vector<KeptChapter> kept;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        const auto& chapter = prepared[i];
        // The title is tried first; the content is the fallback for a renamed chapter or a title
        // shared by several earlier ones. If the earlier chapter found this way is already taken,
        // the incoming one is treated as added.
        auto candidate = unique(by_title, title_key(chapter.title));
        if (!candidate) candidate = unique(by_content, content_key(chapter.html));
        if (candidate && taken.count(*candidate)) candidate.reset();
        nlohmann::json entry;
        KeptChapter keep{{}, chapter};
        if (candidate) {
            taken.insert(*candidate);
            const auto& before = previous[*candidate];
            keep.id = string_member(before, "id");
            // Position counts as well: a chapter inserted at the front moves the old first chapter
            // from 0 to 1, which makes it changed even with identical text. Title and HTML are
            // compared exactly, more strictly than by the pairing keys.
            const bool same = *candidate == i && string_member(before, "title") == chapter.title &&
                              string_member(before, "content") == chapter.html;
            entry = {{"afterWords", chapter.word_count},
                     {"beforeWords", count_member(before, "wordCount")},
                     {"change", same ? "unchanged" : "changed"},
                     {"chapterId", keep.id},
                     {"title", chapter.title}};
        } else {
            keep.id = store::new_id();
            entry = {{"afterWords", chapter.word_count},
                     {"beforeWords", 0},
                     {"change", "added"},
                     {"chapterId", keep.id},
                     {"title", chapter.title}};
        }
        delta.push_back(std::move(entry));
        kept.push_back(std::move(keep));
    }
    // Earlier chapters that no incoming one claimed are removed. Their entries follow the kept and
    // added ones in the delta, in their old order.
    for (std::size_t j = 0; j < previous.size(); ++j) {
        if (taken.count(j)) continue;
        const auto& before = previous[j];
        delta.push_back({{"afterWords", 0},
                         {"beforeWords", copied_member(before, "wordCount")},
                         {"change", "removed"},
                         {"chapterId", copied_member(before, "id")},
                         {"title", copied_member(before, "title")}});
        store::execute(connection, "DELETE FROM chapter WHERE id=?1 AND project_id=?2",
                       {string_member(before, "id"), book_id});
    }
    bool changed = false;
    // Each deletion above also added a removed entry, so the refusal below is reached only when no
    // chapter has been deleted.
    for (const auto& entry : delta) changed = changed || entry["change"] != "unchanged";
    if (!changed) throw CoreError::refused("This manuscript is unchanged. Reopen the saved review at no cost.");

    const int64_t now = store::now_ms();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& k = kept[i];
        // A paired chapter meets its existing id and is updated in place, keeping created_at; the
        // others are inserted. An updated row loses its summary even if the chapter is unchanged,
        // and position is the place in the incoming list.
        store::execute(connection,
                       "INSERT INTO chapter(id,project_id,title,position,content_html,word_count,created_at,updated_at) "
                       "VALUES(?1,?2,?3,?4,?5,?6,?7,?7) ON CONFLICT(id) DO UPDATE SET title=excluded.title,"
                       "position=excluded.position,content_html=excluded.content_html,word_count=excluded.word_count,"
                       "updated_at=excluded.updated_at,summary=NULL",
                       {k.id, book_id, k.chapter.title, static_cast<int64_t>(i), k.chapter.html, k.chapter.word_count,
                        now});
    }
    for (auto& finding : findings::load_findings(connection, book_id)) {
        // The chapter rows are already replaced here, so whatever anchor_evidence reads through
        // this connection is the new version. A finding without evidence counts as not present.
        // The answer only picks the history event; the status does not depend on it.
        bool present = !finding.evidence.empty();
        for (const auto& evidence : finding.evidence)
            present = present && reader::anchor_evidence(connection, book_id, evidence);
        // Intentional and dismissed findings keep their status through a new version. The rest go
        // to recheck, which open_reader leaves out of its highlights.
        const bool set_aside =
            finding.status == ReviewStatus::intentional || finding.status == ReviewStatus::dismissed;
        const ReviewStatus status = set_aside ? finding.status : ReviewStatus::recheck;
        finding.history.push_back(findings::history_event(
            "editor", present ? "revision_received_evidence_present" : "revision_received_evidence_changed"));
        // Moves updated_at forward even if the clock has stood still or gone back: with 1000
        // stored and 990 now, it becomes 1001. At INT64_MAX it stays put, because adding one would
        // overflow.
        const int64_t updated =
            std::max(now, finding.updated_at == INT64_MAX ? INT64_MAX : finding.updated_at + 1);
        // Approval is withdrawn from every finding, including those that keep their status.
        store::execute(connection,
                       "UPDATE editorial_finding SET approved=0,status=?2,history=?3,updated_at=?4 WHERE id=?1",
                       {finding.id, findings::status_key(status),
                        checks::compact_json(nlohmann::json(finding.history)), updated});
    }
    store::execute(connection, "UPDATE project SET updated_at=?2 WHERE id=?1", {book_id, now});
    store::execute(connection,
                   "UPDATE editorial_project SET revision=?2,version_label=?3,status='revision_received' WHERE "
                   "project_id=?1",
                   {book_id, ordinal, label});
    manuscript::touch_project(connection, book_id);
    // Recorded after the chapters, findings and project rows but before the commit, so the history
    // entry and the state it describes are saved together.
    manuscript::record_revision(connection, book_id, ordinal, label, delta, now);
    transaction.commit();

    RevisionOutcome outcome{ordinal, label, {}};
    // Built from the delta in memory. Unchanged chapters are included here, while list_revisions
    // filters them out.
    for (const auto& entry : delta) outcome.changes.push_back(delta_line(entry));
    return outcome;
}

// draft must not be null. Its chapters are taken out before import_revision is entered, and so
// before that call takes the library lock.
RevisionOutcome import_revision_from_draft(store::Library& library, const std::string& book_id,
                                           const std::string& label, std::shared_ptr<import::ImportDraft> draft,
                                           uint32_t expected_revision) {
    return import_revision(library, book_id, {label, manuscript::draft_chapters(*draft)}, expected_revision);
}

std::vector<RevisionRow> list_revisions(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return store::collect_rows(
        lock.connection(),
        "SELECT ordinal,label,created_at,delta FROM editorial_revision WHERE project_id=? ORDER BY ordinal DESC",
        {book_id}, [](const store::Row& r) {
            RevisionRow row;
            row.ordinal = r.u32(0);
            row.label = r.text(1);
            row.createdAtMs = r.integer(2);
            row.versionLine = "· Version " + std::to_string(row.ordinal);
            const auto delta = nlohmann::json::parse(r.text(3), nullptr, false);
            // An unreadable delta leaves the row without changes instead of failing the whole
            // list.
            if (delta.is_array())
                for (const auto& entry : delta)
                    if (string_member(entry, "change") != "unchanged") row.changes.push_back(delta_line(entry));
            const auto n = row.changes.size();
            // One change gives "1 changed, added or removed chapter", and two or more use the
            // plural. With no changes the label is left unset.
            if (n > 0)
                row.changedLabel = std::to_string(n) + " changed, added or removed chapter" + (n == 1 ? "" : "s");
            return row;
        });
}

RevisionComparison compare_revisions(store::Library& library, const std::string& book_id, uint32_t ordinal) {
    // Nothing comes before version 0, and ordinal - 1 on an unsigned zero would wrap round to
    // 4294967295.
    if (ordinal == 0) throw CoreError::not_found("Revision not found.");
    auto lock = library.lock();
    auto& connection = lock.connection();
    const auto newer = load_revision_chapters(connection, book_id, ordinal);
    const auto older = load_revision_chapters(connection, book_id, ordinal - 1);
    RevisionComparison comparison;
    comparison.ordinal = ordinal;
    comparison.heading = "Version " + std::to_string(ordinal - 1) + " → Version " + std::to_string(ordinal);
    std::unordered_set<std::string> seen;
    // The newer version goes first, so a chapter in both takes its newer title and place. Chapters
    // found only in the older version follow at the end.
    for (const auto* list : {&newer, &older})
        for (const auto& chapter : *list) {
            const std::string id = string_member(chapter, "id");
            if (seen.insert(id).second) comparison.chapters.push_back({id, string_member(chapter, "title")});
        }
    return comparison;
}

std::vector<DiffChunk> diff_chunks(const std::string& old_text, const std::string& new_text) {
    const auto old_lines = line_diff::split_lines(old_text);
    const auto new_lines = line_diff::split_lines(new_text);
    std::vector<DiffChunk> chunks;
    // Extends the last chunk while the kind stays the same, so neighbouring chunks differ in kind.
    // Lines are joined with nothing added between them.
    auto add = [&](DiffKind kind, std::string_view line) {
        if (!chunks.empty() && chunks.back().kind == kind)
            chunks.back().text.append(line);
        else
            chunks.push_back({kind, std::string(line)});
    };
    for (const auto& op : line_diff::diff_lines(old_lines, new_lines, diff_budget)) {
        if (op.kind == line_diff::OpKind::equal) {
            for (auto i = op.old_start; i < op.old_end; ++i) add(DiffKind::same, old_lines[i]);
            continue;
        }
        // These two loops serve deletions, insertions and replacements alike, since an empty range
        // adds nothing. When two lines are replaced by one, both old lines come out as removed
        // before the new one as added.
        for (auto i = op.old_start; i < op.old_end; ++i) add(DiffKind::removed, old_lines[i]);
        for (auto j = op.new_start; j < op.new_end; ++j) add(DiffKind::added, new_lines[j]);
    }
    return chunks;
}

ChapterComparison compare_findings(store::Library& library, const std::string& book_id, uint32_t ordinal,
                                   const std::string& chapter_id) {
    if (ordinal == 0) throw CoreError::not_found("Revision not found.");
    ChapterComparison comparison;
    std::string old_text, new_text;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        // Findings are taken as they stand now, not as they stood at this ordinal. One is related
        // if it quotes this chapter and has a query, a client reply or both.
        for (const auto& finding : findings::load_findings(connection, book_id)) {
            bool here = false;
            for (const auto& evidence : finding.evidence) here = here || evidence.chapterId == chapter_id;
            if (!here || (finding.query.empty() && finding.client_reply.empty())) continue;
            RelatedQuery related{finding.title, {}, {}};
            if (!finding.query.empty()) related.query = finding.query;
            if (!finding.client_reply.empty()) related.response = finding.client_reply;
            comparison.related.push_back(std::move(related));
        }
        old_text = chapter_text_at(connection, book_id, ordinal - 1, chapter_id);
        new_text = chapter_text_at(connection, book_id, ordinal, chapter_id);
    }
    // The difference is computed with the library free for other work.
    comparison.chunks = diff_chunks(old_text, new_text);
    // The label is set only when there is something to list, and its number counts findings, not
    // separate queries and replies.
    if (!comparison.related.empty())
        comparison.relatedLabel =
            "Author query / Author response (" + std::to_string(comparison.related.size()) + ")";
    return comparison;
}

}  // namespace quenbar::editorial::revisions
