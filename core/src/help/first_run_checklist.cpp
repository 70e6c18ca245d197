/*
 * Builds the getting-started card from the state of the library and the writer's own marks. Each
 * step first gets a computed answer from the books, chapters and goals; a stored mark may then
 * override it, and the totals are taken last. Nothing computed is saved, so the card is worked out
 * afresh on each request, while the setters store only marks and the dismissal. Reading and
 * writing both happen under the library lock.
 */
#include "help/first_run.h"
#include "localization/localization.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::first_run {
namespace {

// A book whose target equals this number does not count as having a goal of its own, since it may
// simply never have been changed.
constexpr uint64_t default_book_target = 80000;

// True once a chapter with at least one word exists in a book that is neither a sample nor listed
// in editorial_project. An empty first chapter, with a word count of 0, does not complete the
// step.
constexpr const char* wrote_a_chapter =
    "SELECT EXISTS(SELECT 1 FROM chapter c JOIN project p ON p.id=c.project_id WHERE p.is_sample=0 AND "
    "c.word_count>0 AND NOT EXISTS(SELECT 1 FROM editorial_project e WHERE e.project_id=p.id))";

// Needs the caller to hold the library lock, because it takes the connection and never locks by
// itself.
GettingStarted compute(store::Connection& connection) {
    const std::vector<ProjectSummary> books = store::list_project_summaries(connection);
    const ProjectSummary* focus = nullptr;
    bool has_real_book = false;
    bool real_goal = false;
    for (const ProjectSummary& book : books) {
        if (book.isSample) continue;
        // The first book that is not a sample becomes the one the step buttons open; later ones
        // leave it alone.
        if (!has_real_book) focus = &book;
        has_real_book = true;
        if (book.targetWordCount && *book.targetWordCount != default_book_target) real_goal = true;
    }
    // With only samples in the library the buttons lead to the first of them. With no books at all
    // focus stays null and the steps get no button.
    if (!focus && !books.empty()) focus = &books.front();
    const bool wrote = read_one(connection, wrote_a_chapter, {}, [](const store::Row& row) { return row.flag(0); })
                           .value_or(false);
    // The daily goal is looked up only when no book has a target of its own; either one completes
    // the step.
    bool goal = real_goal;
    if (!goal) {
        const auto daily = store::get_setting(connection, "writing.daily_goal");
        goal = daily && goal_is_custom(*daily);
    }

    struct StepRow {
        ChecklistStepId step;
        const char* label;
        const char* description;
        bool computed;
    };
    const StepRow rows[] = {
        {ChecklistStepId::createProject, QB_TEXT("Create your first project"), QB_TEXT("Give your book a home in your library."),
         has_real_book},
        {ChecklistStepId::writeChapter, QB_TEXT("Import or write a chapter"), QB_TEXT("Start with a chapter from your manuscript."), wrote},
        {ChecklistStepId::setWordGoal, QB_TEXT("Set a word goal"), QB_TEXT("Choose a goal for your book or writing day."), goal},
    };
    GettingStarted card;
    int done_count = 0;
    for (const StepRow& row : rows) {
        ChecklistStep step{row.step, localization::text(row.label), localization::text(row.description), row.computed,
                           "", std::nullopt};
        // The writer's own mark wins over what the library shows, both ways.
        const auto mark = store::get_setting(connection, "checklist." + checklist_step_key(row.step));
        // A missing mark equals neither "1" nor "0", so the computed answer stands.
        if (mark == "1") step.done = true;
        if (mark == "0") step.done = false;
        // Chosen after the mark is applied, so the label offers the opposite of the state the
        // writer sees.
        step.toggleLabel = localization::text(step.done ? QB_TEXT("Mark incomplete") : QB_TEXT("Mark complete"));
        if (focus && row.step == ChecklistStepId::writeChapter)
            step.cta = ChecklistCta{localization::text("Open editor →"),
                                    ChecklistAction{ChecklistAction::openBook{focus->id}}};
        if (focus && row.step == ChecklistStepId::setWordGoal)
            step.cta = ChecklistCta{localization::text("Set goal →"),
                                    ChecklistAction{ChecklistAction::bookSettings{focus->id}}};
        if (step.done) ++done_count;
        card.steps.push_back(std::move(step));
    }
    card.visible = store::get_setting(connection, "checklist.dismissed") != "1";
    // The 3 here, in the label and in the fraction is the number of rows above, so a new step must
    // change all of them. With two steps done the card reads "2/3 done" and the fraction is about
    // 0.67.
    card.allDone = done_count == 3;
    card.title = localization::text("Getting Started");
    card.progressLabel = std::to_string(done_count) + "/3 " + localization::text("done");
    card.fraction = done_count / 3.0;
    card.allSetTitle = localization::text("You're all set");
    card.allSetBody = localization::text("Your writing workspace is ready.");
    card.dismissLabel = localization::text("Dismiss");
    return card;
}

}  // namespace

GettingStarted getting_started(store::Library& library) {
    auto lock = library.lock();
    return compute(lock.connection());
}

// Stores an explicit "0" when a step is unmarked instead of removing the mark, so the step stays
// open even if the library shows it as done.
GettingStarted set_checklist_step(store::Library& library, ChecklistStepId step, bool done) {
    {
        auto lock = library.lock();
        store::Transaction transaction(lock.connection(), store::Transaction::Kind::Deferred);
        store::set_setting(lock.connection(), "checklist." + checklist_step_key(step), done ? "1" : "0");
        transaction.commit();
    }
    // The block above has ended, releasing the lock before getting_started takes it again.
    return getting_started(library);
}

// Sets only the visibility flag; the step marks stay as they were.
void dismiss_checklist(store::Library& library) {
    auto lock = library.lock();
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Deferred);
    store::set_setting(lock.connection(), "checklist.dismissed", "1");
    transaction.commit();
}

}  // namespace quenbar::first_run
