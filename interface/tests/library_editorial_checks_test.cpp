// Editorial checks through the app's bindings: the tool catalogue, a rule check run
// twice and the overview it leaves behind.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryEditorialChecksTest : public LibraryFixture {};

TEST_F(LibraryEditorialChecksTest, CatalogueRuleCheckAndOverview) {
    EXPECT_EQ(bindings::editorialResolveTool(Preset::passive, std::string("fr")).languageNote,
              "Passive voice detection supports English manuscripts only.");
    EXPECT_EQ(bindings::editorialToolLibrary(ToolFilter::free, "all", "", std::nullopt).tools.size(), 5u);
    EXPECT_EQ(bindings::editorialToolFilters("Copyedit", "", std::nullopt).tools.size(), 2u);
    EXPECT_EQ(bindings::editorialWorkflowKey("Line edit", true), "workflow:line");
    EXPECT_EQ(bindings::editorialTemplate("workflow:quick")->steps.size(), 2u);
    // A template is found by its full key; without the "workflow:" prefix there is no match.
    EXPECT_FALSE(bindings::editorialTemplate("quick"));
    EXPECT_EQ(bindings::editorialTemplateCopyName("Mine"), "Mine (Copy)");
    EXPECT_EQ(bindings::editorialStyleRules().category, "Style");

    ManuscriptIntake intake;
    intake.title = "Client";
    intake.consent = true;
    // The doubled "said" is the one mistake the mechanical check is meant to find.
    const std::string book = library->editorialIntakeCreate(intake, {{"One", "<p>He said said it.</p>"}});
    const CheckScope whole{CheckScope::manuscript{}};
    const CheckOutcome first = library->editorialCheckRun(book, Preset::mechanical, whole, 1);
    EXPECT_EQ(first.status, StepStatus::complete);
    ASSERT_EQ(first.findingIds.size(), 1u);
    // Nothing has changed since the first run, so the stored result is used.
    EXPECT_EQ(library->editorialCheckRun(book, Preset::mechanical, whole, 1).status, StepStatus::cached);
    try {
        // The last argument has to match the manuscript's present revision. The book is at 1, so 2
        // is taken as a sign that it changed.
        library->editorialCheckRun(book, Preset::mechanical, whole, 2);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "The manuscript changed. Refresh and try again.");
    }
    const ReviewOverview overview = library->editorialStatusOverview(book);
    // Three calls leave one entry: neither the cached run nor the refused one adds to the list.
    ASSERT_EQ(overview.recent.size(), 1u);
    EXPECT_EQ(overview.recent[0].statusLabel, "Complete");
    EXPECT_EQ(overview.chapters.at(0).stateLabel, "Needs a decision · 1");
}

TEST_F(LibraryEditorialChecksTest, AiCheckReviewedAndSaved) {
    ManuscriptIntake intake;
    intake.title = "Client";
    intake.consent = true;
    intake.aiAllowed = true;
    const std::string book = library->editorialIntakeCreate(intake, {{"One", "<p>The bell rang at noon twice.</p>"}});
    const CheckScope whole{CheckScope::manuscript{}};
    const EditorialAiCheck check = library->editorialAiCheckRequest(book, Preset::pacing, whole, 1, "");
    ASSERT_EQ(check.sources.size(), 1u);
    // The reply has to name the real chapter, as its quote is evidence from that chapter.
    const std::string chapter = check.sources[0].id;
    // Two candidates: index 0 quotes the chapter, while index 1 says that there is no
    // contradiction and brings no evidence.
    const std::string reply = R"({"summary":"s","findings":[{"title":"Bell","description":"The bell rings twice.",)"
                              R"("kind":"query","category":"structure","severity":"note","suggestion":"",)"
                              R"("evidence":[{"chapterId":")" + chapter + R"(","quote":"The bell rang at noon"}]},)"
                              R"({"title":"Noon","description":"No contradiction here.","evidence":[]}]})";
    const auto review = bindings::editorialCandidateReviewRequest(check, reply);
    ASSERT_TRUE(review);
    // Just the first candidate goes on to the review; the second is left out beforehand.
    EXPECT_EQ(review->indices, std::vector<uint32_t>{0});
    const std::string kept = bindings::editorialCandidateReviewApply(reply, *review, R"({"retain":[0]})");
    // The hash from the request goes back with the reply and ties the result to the input that was
    // checked.
    const CheckOutcome outcome = library->editorialAiCheckSave(book, Preset::pacing, whole, 1, "", check.inputHash, kept);
    EXPECT_EQ(outcome.status, StepStatus::complete);
    EXPECT_EQ(outcome.findingIds.size(), 1u);
    EXPECT_TRUE(outcome.coverage.complete);
    try {
        // Index 1 exists in the reply but was not part of the review, so it cannot be retained.
        bindings::editorialCandidateReviewApply(reply, *review, R"({"retain":[1]})");
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_STREQ(error.what(), "The review returned invalid finding indices. Run the check again.");
    }
}

TEST_F(LibraryEditorialChecksTest, WorkbenchTemplatesAndPins) {
    EXPECT_EQ(bindings::editorialDefaultWorkflow().chapterPins, std::vector<std::string>{"workflow:quick"});
    EXPECT_EQ(bindings::editorialTemplateText(3), "3 / 8");
    // The id is left empty and is assigned on saving, so the pin below is built from the returned
    // template.
    EditorTemplate mine{"", "Mine", Preset::tone, "", {{Preset::style, ""}}, {}, ""};
    const Workbench saved = library->editorialCatalogSaveTemplate(mine);
    ASSERT_EQ(saved.templates.size(), 1u);
    const std::string pin = "saved:" + saved.templates[0].id;
    // A saved template is pinned by its id behind the "saved:" prefix, and the same key finds it
    // again.
    library->editorialCatalogSetPins(pin, PinSurface::overview);
    ASSERT_EQ(library->editorialCatalogPinButtons(PinSurface::overview).size(), 1u);
    EXPECT_EQ(library->editorialCatalogForSurface(pin)->name, "Mine");
    EXPECT_FALSE(library->editorialCatalogForSurface("tool:none"));
    EXPECT_EQ(library->editorialCatalogWorkflows("", false).saved.size(), 1u);
    // Deleting the template also removes its pin, so the settings equal the defaults again.
    EXPECT_TRUE(library->editorialCatalogDeleteTemplate(saved.templates[0].id).settings.overviewPins.empty());
    EXPECT_EQ(library->editorialCatalogSettings().settings, bindings::editorialDefaultWorkflow());
}

}  // namespace
}  // namespace quenbar
