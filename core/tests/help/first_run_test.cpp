/*
 * Follows the first-run answers from the texts shown on the ready page to the rows and settings
 * they leave in a library. The first tests need no library; the others open an empty one in memory
 * and look at it through small SQL helpers. The writing profile, the getting-started checklist,
 * the first book and the applied answers share the app_setting table, so the tests check its keys
 * directly as well as the returned values. A sample book and a real book are told apart
 * throughout, since a sample must not count as the writer's own work.
 */
#include <gtest/gtest.h>

#include "help/first_run.h"
#include "library/books.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::first_run {
namespace {

class FirstRunTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so each one starts from its own empty database.
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    // A missing key gives nullopt, which lets the tests tell a removed setting from one stored as
    // empty text.
    std::optional<std::string> setting(const std::string& key) {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), key);
    }
    void set(const std::string& key, const std::string& value) {
        auto lock = library->lock();
        store::set_setting(lock.connection(), key, value);
    }
    // The query is wrapped as a scalar subquery and cast to text, so it should select one column,
    // and numbers are compared as strings such as "0". No row and a NULL value both come back as
    // "NULL".
    std::string text(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        auto value = store::read_one(lock.connection(), "SELECT CAST((" + sql + ") AS TEXT)", params,
                                     [](const store::Row& r) { return r.optional_text(0); });
        return value && *value ? **value : "NULL";
    }
    void run(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), sql, params);
    }
    // Adds a book with one chapter of no words. The books get the same time, 1000, so a test that
    // depends on the latest book must change updated_at itself.
    std::string addBook(const std::string& title, bool sample = false) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(),
                                        {.title = title, .manuscript_language = "en", .is_sample = sample},
                                        {{.title = "Chapter 1", .content_html = "", .word_count = 0}}, 1000);
    }
};

TEST(FirstRunTexts, ReadyPageSumsUpTheAnswers) {
    const ReadyStep empty = ready_step({});
    EXPECT_EQ(empty.title, "You're ready");
    ASSERT_EQ(empty.rows.size(), 4u);
    EXPECT_EQ(empty.rows[0].value, "Not set");
    EXPECT_EQ(empty.rows[1].value, "Not set");
    EXPECT_EQ(empty.rows[2].value, "Not set");
    // Without an answer the goal falls back to 1,000 words, where the other rows say that nothing
    // is set.
    EXPECT_EQ(empty.rows[3].value, "1,000 words");
    EXPECT_EQ(empty.primary.finish, FirstRunFinish::startWriting);
    EXPECT_EQ(empty.primary.label, "Start writing");
    EXPECT_EQ(empty.secondary.label, "Go to your library");
    EXPECT_EQ(empty.sample.label, "Explore a sample book");

    FirstRunAnswers answers;
    answers.writerType = WriterType::student;
    answers.process = WritingProcess::both;
    answers.supports = {SupportWanted::analyze, SupportWanted::improve};
    answers.phase = BookPhase::finished;
    answers.dailyGoal = 1;
    const ReadyStep ready = ready_step(answers);
    EXPECT_EQ(ready.rows[0].value, "Student");
    EXPECT_EQ(ready.rows[1].value, "A bit of both");
    // Supports are listed in the order they were picked, not in the order of the enum or the page.
    EXPECT_EQ(ready.rows[2].value,
              "Help me analyze my manuscript, I write the prose, you catch problems and help me improve it");
    EXPECT_EQ(ready.rows[3].value, "1 word");
    EXPECT_EQ(ready.primary.label, "Import manuscript");
    // Zero is an answer of its own: it shows as 0 words and does not fall back to 1,000.
    answers.dailyGoal = 0;
    EXPECT_EQ(ready_step(answers).rows[3].value, "0 words");
}

TEST(FirstRunTexts, AidNotesAndSuggestedAids) {
    const auto off = aid_rows({false, false, false});
    for (const AidRow& row : off) EXPECT_EQ(row.note, "Off");
    const auto on = aid_rows({true, true, true});
    EXPECT_EQ(on[0].note, "On: you want problems caught");
    EXPECT_EQ(on[1].note, "On: off by default");
    EXPECT_EQ(on[2].label, "Offer starters when I stall");

    // Improve turns on the first aid, and draft or a pantser's process turns on the third.
    // Organize, analyze and the planner add nothing, and no case here suggests the second aid.
    const struct {
        std::vector<SupportWanted> supports;
        std::optional<WritingProcess> process;
        WritingAids aids;
    } cases[] = {
        {{}, std::nullopt, {false, false, false}},
        {{}, WritingProcess::pantser, {false, false, true}},
        {{SupportWanted::improve, SupportWanted::draft}, std::nullopt, {true, false, true}},
        {{SupportWanted::organize, SupportWanted::analyze}, WritingProcess::planner, {false, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(suggested_aids(c.supports, c.process), c.aids);
    EXPECT_EQ(writer_type_choices()[1].id, "aspiring");
    EXPECT_EQ(genre_presets().size(), 12u);
}

TEST_F(FirstRunTest, ProfileStoresAndReadsItsOwnForms) {
    WritingProfile profile = update_writing_profile(*library, WriterType::aspiring, WritingProcess::planner,
                                                    {SupportWanted::organize, SupportWanted::improve}, 1500);
    // Stored as a JSON list in the order given, and read back in that same order.
    EXPECT_EQ(setting("profile.supports"), "[\"organize\",\"improve\"]");
    EXPECT_EQ(profile.supports, (std::vector{SupportWanted::organize, SupportWanted::improve}));
    EXPECT_EQ(profile.dailyGoal, 1500u);
    // A goal of 0 keeps the stored one; no writer type removes the key.
    profile = update_writing_profile(*library, std::nullopt, WritingProcess::planner, {}, 0);
    EXPECT_EQ(setting("profile.writer_type"), std::nullopt);
    EXPECT_EQ(setting("profile.supports"), "[]");
    EXPECT_EQ(profile.dailyGoal, 1500u);
    EXPECT_EQ(profile.rows[0].value, "Not set");

    // Stored text that can't be read falls back field by field. Aspiring fails on its capital
    // letter, improve is not a JSON list, and lots gives the default of 1000. Text after a list
    // discards the whole list, so the second case has no supports although draft is valid. A
    // stored goal of 0 is read as 0, even though updating with 0 means keep.
    const struct {
        const char* writer;
        const char* supports;
        const char* goal;
        std::optional<WriterType> type;
        size_t supportCount;
        uint32_t dailyGoal;
    } stored[] = {
        {"Aspiring", "improve", "lots", std::nullopt, 0, 1000},
        {"hobbyist", "[\"draft\"] x", "+250", WriterType::hobbyist, 0, 250},
        {"other", "[\"draft\",\"analyze\"]", "0", WriterType::other, 2, 0},
    };
    for (const auto& c : stored) {
        set("profile.writer_type", c.writer);
        set("profile.supports", c.supports);
        set("writing.daily_goal", c.goal);
        const WritingProfile read = writing_profile(*library);
        EXPECT_EQ(read.writerType, c.type) << c.writer;
        EXPECT_EQ(read.supports.size(), c.supportCount) << c.supports;
        EXPECT_EQ(read.dailyGoal, c.dailyGoal) << c.goal;
    }
    // The last case left a goal of 0 behind, and the row shows it as it is.
    EXPECT_EQ(writing_profile(*library).rows[3].value, "0 words");
}

TEST_F(FirstRunTest, ChecklistFollowsTheLibraryUntilMarked) {
    GettingStarted card = getting_started(*library);
    EXPECT_TRUE(card.visible);
    EXPECT_EQ(card.progressLabel, "0/3 done");
    for (const auto& step : card.steps) {
        EXPECT_FALSE(step.done);
        // With no book in the library there is nothing for a button to open.
        EXPECT_FALSE(step.cta.has_value());
    }
    // Only the sample: its buttons lead there, and it makes no project.
    const std::string sample = addBook("Sample", true);
    card = getting_started(*library);
    EXPECT_FALSE(card.steps[0].done);
    ASSERT_TRUE(card.steps[1].cta.has_value());
    EXPECT_EQ(card.steps[1].cta->action, ChecklistAction{ChecklistAction::openBook{sample}});

    const std::string older = addBook("Older");
    const std::string newer = addBook("Newer");
    // Makes Newer the most recently updated book, so the buttons must lead there and no longer to
    // the sample.
    run("UPDATE project SET updated_at = 5000 WHERE id = ?1", {newer});
    card = getting_started(*library);
    EXPECT_TRUE(card.steps[0].done);
    EXPECT_EQ(card.steps[2].cta->action, ChecklistAction{ChecklistAction::bookSettings{newer}});
    EXPECT_EQ(card.steps[0].toggleLabel, "Mark incomplete");

    // A goal step counts as done once a value differs from its default. A target of 80000 or a
    // daily goal of 1000 leaves it open, while 90000 or 1200 completes it. The text soon is no
    // number, but it differs from 1000 and so counts as well.
    const struct {
        std::optional<int64_t> target;
        std::optional<std::string> daily;
        bool done;
    } goals[] = {{80000, std::nullopt, false}, {90000, std::nullopt, true}, {std::nullopt, "1000", false},
                 {std::nullopt, "1200", true}, {std::nullopt, "soon", true}};
    for (const auto& g : goals) {
        run("UPDATE project SET target_word_count = ?1", {g.target});
        // Clears the goal of the previous case, so that a case without one really runs without it.
        run("DELETE FROM app_setting WHERE key = 'writing.daily_goal'");
        if (g.daily) set("writing.daily_goal", *g.daily);
        EXPECT_EQ(getting_started(*library).steps[2].done, g.done) << g.daily.value_or("-");
    }

    // Words in a sample don't count, in a real book they do; the writer's marks win both ways.
    run("UPDATE chapter SET word_count = 10 WHERE project_id = ?1", {sample});
    EXPECT_FALSE(getting_started(*library).steps[1].done);
    // The words go to Older, not to the latest book: a chapter in another real book is enough.
    run("UPDATE chapter SET word_count = 10 WHERE project_id = ?1", {older});
    EXPECT_TRUE(getting_started(*library).steps[1].done);
    // Marking a step as not done stores 0, which outweighs the books that would complete it.
    card = set_checklist_step(*library, ChecklistStepId::createProject, false);
    EXPECT_FALSE(card.steps[0].done);
    EXPECT_EQ(setting("checklist.create_project"), "0");
    set_checklist_step(*library, ChecklistStepId::createProject, true);
    // Two marks are enough for 3/3, because the chapter step is already done through the words in
    // Older.
    card = set_checklist_step(*library, ChecklistStepId::setWordGoal, true);
    EXPECT_TRUE(card.allDone);
    EXPECT_DOUBLE_EQ(card.fraction, 1.0);
    EXPECT_EQ(card.progressLabel, "3/3 done");

    dismiss_checklist(*library);
    card = getting_started(*library);
    EXPECT_FALSE(card.visible);
    // Dismissing hides the card but leaves the progress as it was.
    EXPECT_TRUE(card.allDone);
}

TEST_F(FirstRunTest, FirstRunIsDueUntilARealBookOrTheAnswers) {
    EXPECT_TRUE(first_run_needed(*library));
    addBook("Sample", true);
    EXPECT_TRUE(first_run_needed(*library));
    // A sample neither ends the first run nor leaves a trace of it in the settings.
    EXPECT_EQ(setting("first_run.done"), std::nullopt);
    addBook("Mine");
    EXPECT_FALSE(first_run_needed(*library));
    // Once a real book is there, the flag is stored too, although the questions were not answered.
    EXPECT_EQ(setting("first_run.done"), "1");
}

TEST_F(FirstRunTest, FirstBookStartsWhereTheAnswersSay) {
    // A process of both leaves the decision to the supports: organize leads to planning, improve
    // and analyze to drafting. A planner starts with the plan even without supports, and no
    // answers at all lead to the draft.
    const struct {
        std::optional<WritingProcess> process;
        std::vector<SupportWanted> supports;
        Stage stage;
        const char* screen;
    } cases[] = {
        {WritingProcess::both, {SupportWanted::improve, SupportWanted::analyze}, Stage::draft, "write:"},
        {WritingProcess::both, {SupportWanted::improve, SupportWanted::organize}, Stage::plan, "outline:board"},
        {WritingProcess::planner, {}, Stage::plan, "outline:board"},
        {std::nullopt, {}, Stage::draft, "write:"},
    };
    // The cases share one library, so books pile up and the queries have to filter by project id.
    for (const auto& c : cases) {
        FirstRunAnswers answers;
        answers.process = c.process;
        answers.supports = c.supports;
        StarterBible starter = starter_bible();
        // A title of spaces counts as missing and gives the book its fallback name.
        starter.bookTitle = "   ";
        const FirstBook book = create_first_book(*library, answers, starter);
        EXPECT_EQ(book.stage, c.stage);
        EXPECT_EQ(book.screenId, c.screen);
        EXPECT_EQ(book.project.title, "Untitled Novel");
        // The tag und stands for an undetermined language, used here because the answers name
        // none.
        EXPECT_EQ(book.project.manuscriptLanguage, "und");
        EXPECT_EQ(book.project.genre, std::nullopt);
        EXPECT_EQ(setting("stage:" + book.project.id), c.stage == Stage::plan ? "plan" : "draft");
        EXPECT_EQ(text("SELECT phase FROM project WHERE id = ?1", {book.project.id}), "new");
        EXPECT_EQ(text("SELECT group_concat(type || ':' || name, ',') FROM story_bible_entry WHERE project_id = ?1",
                       {book.project.id}),
                  "character:Protagonist,location:Main Setting");
        // The first chapter holds an empty paragraph, not an empty string.
        EXPECT_EQ(text("SELECT content_html FROM chapter WHERE project_id = ?1", {book.project.id}), "<p></p>");
    }
    EXPECT_EQ(setting("first_run.done"), "1");
    EXPECT_EQ(setting("tour.feature_guide.seen"), "1");
}

TEST_F(FirstRunTest, SettingsFollowTheAidsAndFolder) {
    set("stuck.snoozed_until", "99");
    FirstRunAnswers answers;
    answers.aids = {false, true, false};
    answers.alsoFolder = "  /backups/copy  ";
    answers.automaticBackups = true;
    finish_first_run(*library, answers);
    // This key has the opposite sense of its aid: 1 when the aid is switched off, 0 when it is on.
    EXPECT_EQ(setting("stuck.off"), "1");
    // An old snooze outlives switching the aid off. Switching it on again, further down, removes
    // the key.
    EXPECT_EQ(setting("stuck.snoozed_until"), "99");
    EXPECT_EQ(setting("writing.typewriter"), "1");
    EXPECT_EQ(setting("proofread.on"), "0");
    EXPECT_EQ(setting("backup.auto"), "1");
    EXPECT_EQ(setting("backup.also_folder"), "/backups/copy");
    answers.aids = {true, false, true};
    // A folder of spaces counts as no folder, so the path stored before is removed and not kept.
    answers.alsoFolder = "   ";
    finish_first_run(*library, answers);
    EXPECT_EQ(setting("stuck.off"), "0");
    EXPECT_EQ(setting("stuck.snoozed_until"), std::nullopt);
    EXPECT_EQ(setting("backup.also_folder"), std::nullopt);
}

TEST_F(FirstRunTest, AFailedFirstBookLeavesNothing) {
    StarterBible starter = starter_bible();
    // This name makes the creation fail. The goal below is there so that a setting would be left
    // behind if the work were not undone as a whole.
    starter.locationName = "__tracker";
    FirstRunAnswers answers;
    answers.dailyGoal = 700;
    EXPECT_THROW(create_first_book(*library, answers, starter), CoreError);
    EXPECT_EQ(text("SELECT count(*) FROM project"), "0");
    EXPECT_EQ(text("SELECT count(*) FROM chapter"), "0");
    // The new library has no settings of its own, so zero rows means that neither the goal nor the
    // done flag was kept.
    EXPECT_EQ(text("SELECT count(*) FROM app_setting"), "0");
}

TEST_F(FirstRunTest, ApplyingAnswersKeepsWhatTheyLeaveOpen) {
    const std::string id = addBook("Mine");
    run("UPDATE project SET genre = 'Noir' WHERE id = ?1", {id});
    FirstRunAnswers answers;
    // Trimmed, this is und, which counts as no choice, so the book keeps en. The empty genre list
    // leaves Noir in place in the same way, while the phase is set.
    answers.manuscriptLanguage = " und ";
    answers.phase = BookPhase::draft;
    ProjectSummary book = apply_first_run(*library, id, answers);
    EXPECT_EQ(book.manuscriptLanguage, "en");
    EXPECT_EQ(book.genre, "Noir");
    EXPECT_EQ(text("SELECT phase FROM project WHERE id = ?1", {id}), "draft");
    EXPECT_EQ(setting("first_run.done"), "1");
    // Genres that are given replace the old value and are joined with a comma, including one typed
    // in lower case.
    answers.genres = {"Fantasy", "sea stories"};
    answers.manuscriptLanguage = "fr";
    book = apply_first_run(*library, id, answers);
    EXPECT_EQ(book.genre, "Fantasy, sea stories");
    EXPECT_EQ(book.manuscriptLanguage, "fr");
    try {
        apply_first_run(*library, "gone", answers);
        // Reached only if the unknown id was accepted. FAIL ends the test by returning, so the
        // catch block does not see it.
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_STREQ(error.what(), "That book isn't in your library anymore.");
    }
}

}  // namespace
}  // namespace quenbar::first_run
