// The editor's desk of client manuscripts and the header above one review.
#include <map>
#include <set>

#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "localization/localization.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::manuscript {
namespace {

// Every status other than the two tested counts as progress, so a manuscript moves from shared
// back to progress once it becomes revisionReceived.
DeskGroup group_of(ManuscriptStatus status) {
    if (status == ManuscriptStatus::awaitingClient) return DeskGroup::shared;
    if (status == ManuscriptStatus::complete) return DeskGroup::archived;
    return DeskGroup::progress;
}

// Only exactly 1 stays singular, so zero gives "0 chapters". The word must form its plural with a
// plain "s".
std::string plural(uint64_t n, const std::string& word) {
    return localization::format_digits(n) + " " + word + (n == 1 ? "" : "s");
}

// Pairs the row that is returned with the two values list_manuscripts filters by; these are
// dropped when the row is copied into the desk.
struct DeskProject {
    DeskRow row;
    std::string haystack;
    DeskGroup group;
};

}  // namespace

// One query loads the 100 most recently updated projects, and the tab counts, the total, the group
// choice and the search all work on that list in memory. A project beyond the hundredth is
// therefore neither counted nor searched.
Desk list_manuscripts(store::Library& library, const std::string& search, std::optional<DeskGroup> group) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // COALESCE turns the missing sum of a project without chapters into 0. The id breaks ties
    // between equal update times, so the order stays stable from call to call.
    const auto projects = store::collect_rows(
        connection,
        "SELECT p.id,p.title,e.client_reference,e.service,e.version_label,e.status,e.deadline,(SELECT "
        "COALESCE(SUM(word_count),0) FROM chapter c WHERE c.project_id=p.id),(SELECT COUNT(*) FROM chapter c WHERE "
        "c.project_id=p.id),(SELECT COUNT(*) FROM editorial_finding f WHERE f.project_id=p.id AND f.status IN "
        "('unreviewed','recheck','query')) FROM editorial_project e JOIN project p ON p.id=e.project_id ORDER BY "
        "e.updated_at DESC,p.id DESC LIMIT 100",
        {}, [](const store::Row& r) {
            DeskProject p;
            const std::string client = r.text(2), service = r.text(3);
            p.row.projectId = r.text(0);
            p.row.title = r.text(1);
            p.row.status = parse_status(r.text(5));
            p.row.statusLabel = status_label(p.row.status);
            // Clamped before the cast, because a negative sum would wrap to a huge unsigned
            // number.
            const auto words = static_cast<uint64_t>(std::max<int64_t>(0, r.integer(7)));
            p.row.meta = service + " · " + r.text(4) + " · " + localization::word_count_text(words) + " · " +
                         plural(static_cast<uint64_t>(r.integer(8)), "chapter");
            if (!client.empty()) p.row.client = client;
            const int64_t open = r.integer(9);
            if (open > 0) p.row.followUp = localization::format_digits(open) + " to follow up";
            p.row.deadline = r.optional_text(6);
            p.row.openLabel = p.row.status == ManuscriptStatus::intake ? "Open review" : "Continue reading";
            // Lower-cased here as the search text is below, so matching ignores case. Title,
            // client and service are searched, the version label is not.
            p.haystack = text::to_lower(p.row.title + " " + client + " " + service);
            p.group = group_of(p.row.status);
            return p;
        });
    Desk desk;
    uint32_t counts[3] = {0, 0, 0};
    // Relies on DeskGroup running 1, 2, 3 in the order progress, shared, archived: shared is 2 and
    // lands in counts[1], which the second tab reads.
    for (const auto& p : projects) ++counts[static_cast<int>(p.group) - 1];
    desk.total = static_cast<uint32_t>(projects.size());
    // A group the caller asks for is kept even when it is empty. Otherwise the first group with
    // projects wins: counts of 0, 2 and 5 open shared. With no projects at all it stays on
    // progress.
    if (group) {
        desk.group = *group;
    } else {
        desk.group = DeskGroup::progress;
        for (auto g : {DeskGroup::progress, DeskGroup::shared, DeskGroup::archived})
            if (counts[static_cast<int>(g) - 1] > 0) {
                desk.group = g;
                break;
            }
    }
    const std::string needle = text::to_lower(text_helpers::trim_white_space(search));
    // A blank search leaves an empty needle, which is found in every haystack, so the whole group
    // is listed. The search narrows the rows only; tabs and total keep their full counts.
    for (const auto& p : projects)
        if (p.group == desk.group && p.haystack.find(needle) != std::string::npos) desk.rows.push_back(p.row);
    desk.tabs = {{DeskGroup::progress, "In progress", counts[0]},
                 {DeskGroup::shared, "Shared with client", counts[1]},
                 {DeskGroup::archived, "Archived", counts[2]}};
    if (desk.total > 0) desk.subtitle = plural(counts[0], "review") + " in progress";
    desk.searchShown = desk.total > 5;
    // The setting is read only when there are at most two projects. Its key must match the one
    // set_steps_hidden writes.
    desk.showSteps = desk.total <= 2 && !store::get_flag(connection, "editorial.steps_hidden", false);
    return desk;
}

// Tells only whether the id has an editorial_project row, not which status that row holds.
bool project_status(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return store::read_one(lock.connection(), "SELECT EXISTS(SELECT 1 FROM editorial_project WHERE project_id=?)",
                           {book_id}, [](const store::Row& r) { return r.flag(0); })
        .value_or(false);
}

ReviewHeader project_summary(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const ManuscriptSettings settings = load_project(connection, book_id);
    ReviewHeader header;
    header.projectId = book_id;
    header.title = settings.title;
    header.status = settings.status;
    header.manuscriptLanguage = settings.manuscriptLanguage;
    header.aiAllowed = settings.aiAllowed;
    // The result is dereferenced unchecked, so the row must exist by now; load_project has already
    // run for the same id under the same lock.
    std::tie(header.revision, header.versionLabel) =
        *store::read_one(connection, "SELECT revision,version_label FROM editorial_project WHERE project_id=?",
                         {book_id}, [](const store::Row& r) { return std::make_tuple(r.u32(0), r.text(1)); });
    std::map<std::string, uint32_t> undecided;
    store::Statement findings(connection, "SELECT status,approved,evidence FROM editorial_finding WHERE project_id=?");
    findings.bind({book_id});
    while (findings.step()) {
        const ReviewStatus status = findings::status_from_key(findings.text(0));
        ++header.findings;
        // An approved finding that can reach the client also counts as decided, which keeps
        // approved no larger than decided, and decided no larger than findings.
        if (findings.flag(1) && findings::can_reach_client(status)) {
            ++header.approved;
            ++header.decided;
        } else if (findings::is_decided(status)) {
            ++header.decided;
        } else {
            // The set makes a finding count once per chapter however many quotes it has there.
            // Quotes in two chapters add one to both, so the chapter numbers can add up to more
            // than the open findings.
            std::set<std::string> chapters;
            for (const auto& evidence : findings::parse_evidence(findings.text(2))) chapters.insert(evidence.chapterId);
            for (const auto& id : chapters) ++undecided[id];
        }
    }
    const auto chapters = store::list_chapter_summaries(connection, book_id);
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        std::string number = localization::format_digits(i + 1);
        // Pads to two places: index 8 gives "09", index 9 gives "10". The zero also comes from
        // format_digits, so it is written in the same digits as the number.
        if (i + 1 < 10) number.insert(0, localization::format_digits(0));
        const auto found = undecided.find(chapters[i].id);
        header.chapters.push_back({chapters[i].id, number, chapters[i].title, chapters[i].wordCount,
                                   found == undecided.end() ? 0u : found->second});
    }
    header.subtitle = settings.service + " · " + header.versionLabel + " · " +
                      (settings.clientReference.empty() ? std::string("No client") : settings.clientReference);
    header.decidedLabel =
        localization::format_digits(header.decided) + " of " + localization::format_digits(header.findings) + " decided";
    header.handoffLabel = "Client handoff (" + localization::format_digits(header.approved) + ")";
    return header;
}

}  // namespace quenbar::editorial::manuscript
