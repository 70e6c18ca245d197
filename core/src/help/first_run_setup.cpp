/*
 * Carries the first-run answers into the library, either as settings alone, together with a new
 * starter book, or onto a book that already exists. All three paths share apply_settings, which
 * needs a transaction opened by its caller and also marks the first run as done. That mark decides
 * whether the first run is still needed and whether a later book may touch the settings again. The
 * functions taking a library lock it themselves, so they must not be called with the lock already
 * held by a caller that expects to keep sole use of it.
 */
#include <algorithm>

#include "bible/bible.h"
#include "store/core_error.h"
#include "help/first_run.h"
#include "localization/localization.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text_helpers.h"
#include "shared/time_util.h"

namespace quenbar::first_run {
namespace {

// Fantasy and Horror become "Fantasy, Horror". No genres give an empty optional rather than empty
// text, which lets the update in apply_first_run keep the genre already stored.
std::optional<std::string> joined_genres(const std::vector<std::string>& genres) {
    if (genres.empty()) return std::nullopt;
    std::string text;
    for (const std::string& genre : genres) {
        if (!text.empty()) text += ", ";
        text += genre;
    }
    return text;
}

std::string trimmed(const std::string& text) { return std::string(text_helpers::trim_white_space(text)); }

// Either sign is enough: a writer who plans first, or one who asked for help organizing.
bool starts_in_plan(const FirstRunAnswers& answers) {
    return answers.process == WritingProcess::planner ||
           std::find(answers.supports.begin(), answers.supports.end(), SupportWanted::organize) !=
               answers.supports.end();
}

}  // namespace

void apply_settings(store::Connection& connection, const FirstRunAnswers& answers) {
    store_profile_settings(connection, answers.writerType, answers.process, answers.supports, answers.dailyGoal);
    store::set_setting(connection, "proofread.on", answers.aids.proofread ? "1" : "0");
    store::set_setting(connection, "writing.typewriter", answers.aids.typewriter ? "1" : "0");
    // The setting is stored the other way round from the answer: a wanted nudge writes "0" because
    // the key says whether it is off.
    store::set_setting(connection, "stuck.off", answers.aids.stuckNudge ? "0" : "1");
    store::set_setting(connection, "backup.auto", answers.automaticBackups ? "1" : "0");
    store::set_setting(connection, "first_run.done", "1");
    store::set_setting(connection, "tour.feature_guide.seen", "1");
    // A leftover snooze is dropped when the nudge is wanted, so the old pause does not outlive the
    // new choice.
    if (answers.aids.stuckNudge) store::delete_setting(connection, "stuck.snoozed_until");
    // A folder of only white space counts as none, and the stored folder is then deleted.
    const std::string folder = answers.alsoFolder ? trimmed(*answers.alsoFolder) : std::string();
    if (folder.empty())
        store::delete_setting(connection, "backup.also_folder");
    else
        store::set_setting(connection, "backup.also_folder", folder);
}

// Not a pure query: when it finds a book that is not a sample it records the first run as done, so
// later calls stop at the first check even if that book is gone. A library holding only samples,
// or nothing, still needs the first run.
bool first_run_needed(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    if (store::get_setting(connection, "first_run.done") == "1") return false;
    const auto books = store::list_project_summaries(connection);
    if (std::none_of(books.begin(), books.end(), [](const ProjectSummary& book) { return !book.isSample; }))
        return true;
    store::set_setting(connection, "first_run.done", "1");
    return false;
}

void finish_first_run(store::Library& library, const FirstRunAnswers& answers) {
    auto lock = library.lock();
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Immediate);
    apply_settings(lock.connection(), answers);
    transaction.commit();
}

FirstBook create_first_book(store::Library& library, const FirstRunAnswers& answers, const StarterBible& starter) {
    store::NewProject project;
    project.title = trimmed(starter.bookTitle);
    // The fallback is stored as it stands, whatever the interface language.
    if (project.title.empty()) project.title = "Untitled Novel";
    project.manuscript_language = trimmed(answers.manuscriptLanguage);
    if (project.manuscript_language.empty()) project.manuscript_language = "und";
    project.genre = joined_genres(answers.genres);
    // An unanswered phase counts as a new book here, whereas apply_first_run leaves the stored
    // phase alone.
    const std::string phase = answers.phase ? book_phase_key(*answers.phase) : "new";
    const bool plan = starts_in_plan(answers);

    // Declared outside the block because the id is needed again after the commit, under a second
    // lock.
    std::string id;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        // Settings, book, phase, stage and the two story bible entries share this transaction, so
        // the first run is marked done only together with the book it created.
        store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
        apply_settings(connection, answers);
        id = store::insert_project(connection, project,
                                   {{.title = localization::text("Chapter 1"), .content_html = "<p></p>", .word_count = 0}},
                                   time_util::now_ms());
        store::execute(connection, "UPDATE project SET phase=?2 WHERE id=?1", {id, phase});
        // The stage is kept per book, with the id as part of the key. It must agree with the stage
        // and the opening view returned at the end, which is why all three follow the same plan
        // flag.
        store::set_setting(connection, "stage:" + id, plan ? "plan" : "draft");
        bible::insert_entry(connection, id, EntryType::character, starter.characterName,
                            {{"role", starter.characterRole}, {"personality", starter.characterPersonality}});
        bible::insert_entry(connection, id, EntryType::location, starter.locationName,
                            {{"description", starter.locationDescription}});
        transaction.commit();
    }
    auto lock = library.lock();
    return {store::project_summary(lock.connection(), id), plan ? Stage::plan : Stage::draft,
            plan ? "outline:board" : "write:"};
}

ProjectSummary apply_first_run(store::Library& library, const std::string& book_id, const FirstRunAnswers& answers) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::project_summary(connection, book_id);
    // Once the first run is done, answers given for another book change only that book and leave
    // the writer's settings alone.
    if (store::get_setting(connection, "first_run.done") != "1") apply_settings(connection, answers);
    std::optional<std::string> language = trimmed(answers.manuscriptLanguage);
    // "und" carries no real language, so it is treated like a blank answer and cannot replace a
    // language the book already has.
    if (language->empty() || *language == "und") language.reset();
    const std::optional<std::string> phase =
        answers.phase ? std::optional(book_phase_key(*answers.phase)) : std::nullopt;
    // COALESCE takes the new value unless it is null. With genres answered but language and phase
    // empty, only the genre changes.
    store::execute(connection,
                   "UPDATE project SET genre=COALESCE(?2,genre),manuscript_language=COALESCE(?3,manuscript_language),"
                   "phase=COALESCE(?4,phase) WHERE id=?1",
                   {book_id, joined_genres(answers.genres), language, phase});
    // Read after the update and before the commit, so the summary includes the new values.
    ProjectSummary summary = store::project_summary(connection, book_id);
    transaction.commit();
    return summary;
}

}  // namespace quenbar::first_run
