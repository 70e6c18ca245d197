// The review's findings side: the findings queue with ticks, the decision sheet of a
// finding with a proposed replacement, the style-rule sheet, the overview after a
// rule check and the approved style sheet.

#include <quenbar/bindings.h>

#include <QCheckBox>

#include "Backstage.h"
#include "editorial/EditorialDecisionSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialQueue.h"
#include "editorial/EditorialRuleSheet.h"
#include "scenes.h"

namespace {

// A manuscript with four findings: two decided, one approved for the client.
std::string reviewed(LibraryModel& model) {
    auto& library = *model.library();
    quenbar::ManuscriptIntake intake;
    intake.title = "Harbour Lights";
    intake.clientReference = "Maren Olsen";
    intake.deadline = "2026-03-01";
    intake.consent = true;
    // The quotes in the seeds below stand word for word in these chapters, so a change to the text
    // here needs the same change there.
    const std::string id = library.editorialIntakeCreate(
        intake, {{"The Lighthouse", "<p>The keeper counted the ships as they came in.</p><p>Fog lay on the harbor.</p>"},
                 {"Storm Warning", "<p>Wind rose over the bay before dawn. The grey boats  waited.</p>"},
                 {"Low Tide", "<p>The boats sat in the mud until noon.</p>"}});
    // Read after the intake, for the ids the chapters were given and for the revision that goes
    // with each review written below.
    const auto header = library.editorialReviewHeader(id);
    struct Seed {
        const char* title;
        const char* description;
        // Counts from zero into the header's chapters: 0 is "The Lighthouse", 1 is "Storm
        // Warning". The third chapter gets no finding.
        int chapter;
        const char* quote;
        quenbar::ReviewStatus status;
        quenbar::Severity severity;
        bool approved;
    };
    // Statuses and severities are mixed so that the queue has different rows to show. The word
    // "harbor" in the second seed matters beyond this list: editorialDecision() searches for it.
    const Seed seeds[] = {
        {"Ship count", "The keeper's tally changes between chapters.", 0, "counted the ships",
         quenbar::ReviewStatus::query, quenbar::Severity::major, true},
        {"Harbour or harbor", "Both spellings appear in the manuscript.", 0, "harbor", quenbar::ReviewStatus::unreviewed,
         quenbar::Severity::minor, false},
        {"Dawn or noon", "The storm rises at dawn, yet the tide scene says noon.", 1, "before dawn",
         quenbar::ReviewStatus::confirmed, quenbar::Severity::minor, false},
        {"Boat colour", "The boats are grey here and blue in chapter one's draft.", 1, "grey boats",
         quenbar::ReviewStatus::unreviewed, quenbar::Severity::note, false}};
    for (const Seed& seed : seeds) {
        // A finding takes two steps: creating it sets the title, description, chapter and quote,
        // and the review written next sets the status and severity. The second step needs the id
        // and the time of change that the first returns.
        const auto finding = library.editorialFindingCreate(
            id, {seed.title, seed.description, header.chapters[static_cast<size_t>(seed.chapter)].id, seed.quote});
        // The approver's name and the approval flag both come from the seed's one flag, so "Ann"
        // appears only on the approved finding. The proposed edit is left as it is.
        library.editorialFindingWriteReview(
            id, finding.id,
            {seed.status, seed.severity, "", "", seed.approved ? "Ann" : "", seed.approved,
             quenbar::ProposedEditChange{quenbar::ProposedEditChange::keep{}}},
            header.revision, finding.updatedAtMs);
    }
    return id;
}

// The manuscript has to be in the library of the stage's model already. Scenes write their
// findings, rules and checks before calling this, so the desk opens on finished data; the section
// is chosen once the manuscript is open.
EditorialDesk& deskOn(Backstage& stage, const std::string& id, const QString& section, QSize size) {
    auto& desk = stage.make<EditorialDesk>(stage.model());
    desk.openManuscript(id);
    desk.setSection(section);
    stage.show(desk, size);
    settle(100);
    return desk;
}

}  // namespace

QWidget& editorialQueue(Backstage& stage) {
    const std::string id = reviewed(stage.model());
    auto& desk = deskOn(stage, id, QStringLiteral("Findings"), QSize(1000, 720));
    // The queue is looked for until it exists, since the next line uses the result of findChild
    // without a check of its own.
    waitFor([&] { return desk.findChild<EditorialQueue*>() != nullptr; }, "the findings queue");
    const auto ticks = desk.findChild<EditorialQueue*>()->findChildren<QCheckBox*>();
    // Ticks the first two boxes found, or fewer if the queue has fewer, so the loop never reads
    // past the list.
    for (int i = 0; i < ticks.size() && i < 2; ++i) ticks[i]->setChecked(true);
    settle(50);
    return desk;
}

QWidget& editorialDecision(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = reviewed(model);
    auto& library = *model.library();
    const auto header = library.editorialReviewHeader(id);
    // Searches for "harbor" in any status, with no other filter. The seeded finding has that word
    // in its title and quote, so there is a row for front() below, which must not be called on an
    // empty result.
    auto queue = library.editorialFindingViewQueue(
        id, {"harbor", quenbar::QueueStatus{quenbar::QueueStatus::all{}}, std::nullopt, std::nullopt, "",
             quenbar::QueueSort::severityFirst});
    // The queue row is used just for its id; the full finding also carries the time of change that
    // the write below hands back.
    auto detail = library.editorialFindingShow(id, queue.rows.front().findingId);
    // The result replaces the earlier read, so the sheet shows the finding as stored, with the
    // replacement "harbour" in it. Here "Ann" is named while the approval flag stays false, unlike
    // in the seeds.
    detail = library.editorialFindingWriteReview(
        id, detail.id,
        {quenbar::ReviewStatus::confirmed, quenbar::Severity::minor, "Should the American spelling stay?",
         "House style says harbour.", "Ann", false,
         quenbar::ProposedEditChange{quenbar::ProposedEditChange::set{0, "harbour"}}},
        header.revision, detail.updatedAtMs);
    // The handler ignores the review it is given, so nothing done in the sheet reaches the
    // library.
    auto& sheet = stage.make<EditorialDecisionSheet>(detail, [](const quenbar::FindingReview&) {});
    stage.show(sheet, QSize(520, 640));
    settle(100);
    return sheet;
}

QWidget& editorialRule(Backstage& stage) {
    // The rule is made on the spot, with no manuscript or library behind it, and the handler drops
    // whatever it receives. No size is passed to show() either.
    auto& sheet = stage.make<EditorialRuleSheet>(
        quenbar::StyleRule{"r1", "Spelling", "harbor", "harbour", "British spelling throughout.", true, std::nullopt},
        [](const quenbar::StyleRule&) {});
    stage.show(sheet, std::nullopt);
    settle(100);
    return sheet;
}

QWidget& editorialOverview(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = reviewed(model);
    auto& library = *model.library();
    const auto header = library.editorialReviewHeader(id);
    // Run over the whole manuscript before the desk opens, so the overview has a result to show.
    // It uses the revision read just above, because reviewed() returns only the id.
    library.editorialCheckRun(id, quenbar::Preset::mechanical, quenbar::CheckScope{quenbar::CheckScope::manuscript{}},
                              header.revision);
    // Pins the tool behind the same preset to the overview. The pin id is resolved from the
    // preset, which keeps the pinned tool and the check that was run in step.
    library.editorialCatalogSetPins(quenbar::bindings::editorialResolveTool(quenbar::Preset::mechanical, std::nullopt).pinId,
                                    quenbar::PinSurface::overview);
    return deskOn(stage, id, QStringLiteral("Overview"), QSize(1000, 760));
}

QWidget& editorialStyleSheet(Backstage& stage) {
    LibraryModel& model = stage.model();
    const std::string id = reviewed(model);
    // Saved before the desk opens the section. Two spelling rules carry no note and one usage rule
    // does, so both kinds of row appear.
    model.library()->editorialHouseStyleSave(
        id, {{"a", "Spelling", "harbor", "harbour", "", true, std::nullopt},
             {"b", "Spelling", "gray", "grey", "", true, std::nullopt},
             {"c", "Usage", "towards", "toward", "American usage for the client.", true, std::nullopt}});
    return deskOn(stage, id, QStringLiteral("Style sheet"), QSize(1000, 560));
}
