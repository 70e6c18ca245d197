// The findings queue, one finding in full, a chapter's findings and its notes.
// All read every finding of the book and filter in memory.
#include <algorithm>

#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "editorial/spacing.h"
#include "localization/localization.h"
#include "store/library.h"
#include "shared/text.h"

namespace quenbar::editorial::findings {
namespace {

bool in_chapter(const Finding& finding, const std::string& chapter_id) {
    return std::any_of(finding.evidence.begin(), finding.evidence.end(),
                       [&](const Evidence& e) { return e.chapterId == chapter_id; });
}

// Open and pending differ: open also keeps confirmed and query findings, which are already decided
// but not closed, while pending keeps just unreviewed and recheck. A choice that matches no test
// is all, and lets everything through.
bool passes_status(const Finding& f, const QueueStatus& status) {
    if (const auto* only = std::get_if<QueueStatus::only>(&status.value)) return f.status == only->status;
    if (std::holds_alternative<QueueStatus::open>(status.value))
        return f.status != ReviewStatus::intentional && f.status != ReviewStatus::dismissed &&
               f.status != ReviewStatus::fixed;
    if (std::holds_alternative<QueueStatus::pending>(status.value)) return !is_decided(f.status);
    if (std::holds_alternative<QueueStatus::decided>(status.value)) return is_decided(f.status);
    if (std::holds_alternative<QueueStatus::approved>(status.value)) return f.approved;
    return true;
}

// This goes by the revision alone, so a recheck finding last seen in the current revision gets no
// version text here, unlike in detail_record.
std::optional<std::string> from_version(const Finding& f, uint32_t revision) {
    if (f.last_seen_revision == revision) return std::nullopt;
    return "From Version " + localization::format_digits(f.last_seen_revision);
}

std::vector<QueueOption> status_options() {
    std::vector<QueueOption> options{{QueueStatus{QueueStatus::open{}}, "Open"},
                                     {QueueStatus{QueueStatus::pending{}}, "Needs a decision"},
                                     {QueueStatus{QueueStatus::decided{}}, "Decided"},
                                     {QueueStatus{QueueStatus::approved{}}, "Approved"},
                                     {QueueStatus{QueueStatus::all{}}, "All"}};
    // The single statuses follow the broad choices and take their words from status_label, so the
    // picker and the rows read alike.
    for (ReviewStatus s : {ReviewStatus::unreviewed, ReviewStatus::confirmed, ReviewStatus::query,
                           ReviewStatus::intentional, ReviewStatus::dismissed, ReviewStatus::fixed,
                           ReviewStatus::recheck})
        options.push_back({QueueStatus{QueueStatus::only{s}}, status_label(s)});
    return options;
}

}  // namespace

FindingQueue list_findings(store::Library& library, const std::string& book_id, const QueueFilter& filter) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const uint32_t revision = manuscript::current_revision(connection, book_id);
    // The kept list below holds pointers into this vector, so it must stay unchanged until the
    // rows are built.
    const std::vector<Finding> all = load_findings(connection, book_id);

    FindingQueue queue;
    std::vector<std::string> categories;
    // Categories come from all findings, before the filters, so choosing one doesn't remove the
    // others from the picker. Sorting puts equal names side by side, which unique needs.
    for (const auto& f : all) categories.push_back(f.category);
    std::sort(categories.begin(), categories.end());
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    for (const auto& c : categories) queue.categories.push_back({c, group_label(c)});

    // Both sides of each comparison are lowercased, so case doesn't matter. An empty search or
    // assignee is found at position 0 of any text and so filters nothing out.
    const std::string search = text::to_lower(spacing::trim(filter.search));
    const std::string assigned = text::to_lower(spacing::trim(filter.assigned));
    std::vector<const Finding*> kept;
    for (const auto& f : all) {
        if (!passes_status(f, filter.status)) continue;
        if (filter.category && f.category != *filter.category) continue;
        if (filter.severity && f.severity != *filter.severity) continue;
        if (text::to_lower(f.assignee).find(assigned) == std::string::npos) continue;
        // The three texts are joined with spaces, so the last word of one and the first of the
        // next don't run together into a false match.
        if (text::to_lower(f.title + " " + f.description + " " + f.query).find(search) == std::string::npos) continue;
        kept.push_back(&f);
    }
    // Severity sorts by the enum's own values, lowest first, so reordering the enum would reorder
    // the queue. The other sort puts the latest change on top. Both are stable, so equals keep the
    // order of creation from load_findings.
    if (filter.sort == QueueSort::severityFirst)
        std::stable_sort(kept.begin(), kept.end(), [](auto* a, auto* b) { return a->severity < b->severity; });
    else
        std::stable_sort(kept.begin(), kept.end(), [](auto* a, auto* b) { return a->updated_at > b->updated_at; });

    for (const Finding* f : kept)
        queue.rows.push_back(QueueRow{f->id, f->title, group_label(f->category), category_group(f->category),
                                      f->evidence.empty() ? std::string() : f->evidence.front().chapterTitle,
                                      f->description, f->severity, severity_label(f->severity), f->status,
                                      status_label(f->status), f->approved, from_version(*f, revision),
                                      has_fixed_text(*f)});
    // The second number is the whole book's count before filtering, as in "3 of 12 findings".
    queue.countLabel =
        localization::format_digits(queue.rows.size()) + " of " + localization::format_digits(all.size()) + " findings";
    queue.statusOptions = status_options();
    if (queue.rows.empty()) queue.emptyMessage = "No findings match these filters.";
    return queue;
}

// The finding and the revision are read under one lock, so the stale mark is worked out from a
// matching pair.
FindingDetail finding_detail(store::Library& library, const std::string& book_id, const std::string& finding_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const Finding finding = load_finding(connection, book_id, finding_id);
    return detail_record(finding, manuscript::current_revision(connection, book_id));
}

// Lists the findings that quote the chapter and counts the undecided ones. An id in keep stays
// listed even if the filter no longer matches, so a finding that has just been decided needn't
// vanish from the list.
ChapterIssues filter_findings(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                              IssueFilter filter, const std::vector<std::string>& keep) {
    auto lock = library.lock();
    ChapterIssues issues;
    std::vector<std::pair<int, IssueItem>> items;
    for (const auto& f : load_findings(lock.connection(), book_id)) {
        if (!in_chapter(f, chapter_id)) continue;
        const bool undecided = !is_decided(f.status);
        // Counted before the filter is applied, so the number is the same whichever filter is
        // chosen.
        if (undecided) ++issues.undecided;
        const FindingGroup group = category_group(f.category);
        // The all filter covers undecided findings; decided ones show under their own filter or
        // through keep. An undecided finding in the other group matches neither continuity nor
        // style, so it appears under all.
        const bool shown =
            (undecided && (filter == IssueFilter::all ||
                           (filter == IssueFilter::continuity && group == FindingGroup::continuity) ||
                           (filter == IssueFilter::style && group == FindingGroup::style))) ||
            (!undecided && filter == IssueFilter::decided) ||
            std::find(keep.begin(), keep.end(), f.id) != keep.end();
        if (!shown) continue;
        items.push_back({static_cast<int>(group), IssueItem{f.id, f.title,
                                                             source_label(f).label + " · " + status_label(f.status),
                                                             group, undecided, has_fixed_text(f)}});
    }
    // Items are gathered by group in the enum's order, and the stable sort keeps creation order
    // inside each group.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [group, item] : items) issues.items.push_back(std::move(item));
    return issues;
}

// Gives one note for each finding that quotes the chapter, in creation order, and not totals by
// status.
std::vector<ChapterNote> status_counts(store::Library& library, const std::string& book_id,
                                       const std::string& chapter_id) {
    auto lock = library.lock();
    std::vector<ChapterNote> notes;
    for (const auto& f : load_findings(lock.connection(), book_id)) {
        // The first piece of evidence from this chapter supplies the quote. A finding that quotes
        // the chapter twice still gives one note, and its quotes from other chapters are passed
        // over.
        const auto evidence = std::find_if(f.evidence.begin(), f.evidence.end(),
                                           [&](const Evidence& e) { return e.chapterId == chapter_id; });
        if (evidence == f.evidence.end()) continue;
        notes.push_back(ChapterNote{f.id, f.approved ? "Approved for client" : "Private · " + status_label(f.status),
                                    f.title, evidence->quote, has_fixed_text(f)});
    }
    return notes;
}

}  // namespace quenbar::editorial::findings
