// The submissions tracker through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

namespace fs = std::filesystem;

class LibrarySubmissionsTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("quenbar-submissions-" + std::to_string(::getpid()));
    std::optional<bindings::BookLibrary> library;

    void SetUp() override {
        fs::remove_all(folder);
        library.emplace((folder / "library.sqlite").string());
    }
    void TearDown() override {
        library.reset();
        fs::remove_all(folder);
    }

    static std::string message(const std::function<void()>& call) {
        try {
            call();
        } catch (const CoreError& error) {
            return error.message();
        }
        return "no failure";
    }
};

TEST_F(LibrarySubmissionsTest, AddChangeFilterAndDelete) {
    SubmissionDraft draft = library->submissionDraftDefaults();
    EXPECT_EQ(draft.status, SubmissionStatus::queried);
    EXPECT_EQ(draft.queryType, QueryType::query);
    EXPECT_EQ(draft.queryDate.size(), 10u);
    EXPECT_EQ(message([&] { library->submissionAdd(draft); }), "Agent name required");

    draft.agentName = "Ann";
    draft.queryDate = "2025-03-07";
    draft.queryType = QueryType::pitch;
    const SubmissionRow added = library->submissionAdd(draft);
    EXPECT_EQ(added.queryDate, "2025-03-07");
    EXPECT_EQ(added.queryType, "Pitch");

    const SubmissionRow changed = library->submissionSetStatus(added.id, SubmissionStatus::partial);
    EXPECT_EQ(changed.statusLabel, "Partial");
    EXPECT_EQ(changed.statusTone, Tone::warning);

    EXPECT_EQ(library->submissionSummary(SubmissionStatus::partial).rows.size(), 1u);
    const SubmissionTracker none = library->submissionSummary(SubmissionStatus::queried);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.empty, "No submissions match this filter.");
    EXPECT_EQ(none.stats.at(2).label, "Requested");
    EXPECT_EQ(none.stats.at(2).value, "1");

    draft.agentName = "Ann Ward";
    EXPECT_EQ(library->submissionUpdate(added.id, draft).agent, "Ann Ward");
    library->submissionDelete(added.id);
    const std::string gone = "That submission is no longer in your library.";
    EXPECT_EQ(message([&] { library->submissionDelete(added.id); }), gone);
    EXPECT_EQ(message([&] { library->submissionUpdate(added.id, draft); }), gone);
    EXPECT_EQ(message([&] { library->submissionSetStatus(added.id, SubmissionStatus::accepted); }), gone);
    EXPECT_EQ(library->submissionSummary(std::nullopt).empty, "No submissions yet. Track your agent queries here.");
}

TEST_F(LibrarySubmissionsTest, FormTexts) {
    const SubmissionForm form = bindings::submissionForm();
    EXPECT_EQ(form.newTitle, "New Submission");
    EXPECT_EQ(form.agentLabel, "Agent Name *");
    EXPECT_EQ(form.notesPlaceholder, "Requirements, personalization notes, response details...");
    ASSERT_EQ(form.types.size(), 3u);
    EXPECT_EQ(form.types[1].queryType, QueryType::pitch);
}

}  // namespace
}  // namespace quenbar
