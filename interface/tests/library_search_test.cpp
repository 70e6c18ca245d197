// Manuscript search and saved searches through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

Document paragraph(const std::string& text) {
    return Document{.blocks = {DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {},
                                        .runs = {TextRun{.text = text, .marks = {}}}}}};
}

class LibrarySearchTest : public LibraryFixture {};

TEST_F(LibrarySearchTest, FindsSavedAndUnsavedText) {
    const ProjectSummary book = library->libraryCreateProject("A Study");
    const std::string first = library->libraryChapterRows(book.id).front().id;
    library->librarySaveDocument(first, paragraph("The hansom 😀 rattled on."));
    const ChapterSummary second = library->libraryAddChapter(book.id, "Baker Street", std::nullopt);

    const SearchResults saved = library->searchText(book.id, "HANSOM", {}, std::nullopt);
    ASSERT_EQ(saved.groups.size(), 1u);
    const SearchHit& hit = saved.groups[0].hits[0];
    EXPECT_EQ(hit.id, "manuscript:" + first);
    EXPECT_EQ(hit.kind, SearchKind::manuscript);
    EXPECT_EQ(hit.matchLabel, "· 1 match");
    EXPECT_EQ(hit.reveal, (TextSpan{0, 4, 10}));
    EXPECT_EQ(saved.groups[0].countLabel, "1 result");

    // The open chapter's unsaved text is searched in place of its stored text.
    const LiveChapter live{second.id, paragraph("A violin played.")};
    const SearchResults unsaved = library->searchText(book.id, "violin", {}, live);
    ASSERT_EQ(unsaved.groups.size(), 1u);
    EXPECT_EQ(unsaved.groups[0].title, "Baker Street");
    EXPECT_EQ(library->searchText(book.id, "violin", {}, std::nullopt).empty, "No matches found.");
    EXPECT_TRUE(library->searchText(book.id, "violin", {.status = ChapterStatus::final}, live).groups.empty());

    const SearchResults prompt = library->searchText(book.id, " v ", {}, std::nullopt);
    EXPECT_EQ(prompt.prompt, "Search across all 2 chapters and planning data");
    try {
        library->searchText("gone", "violin", {}, std::nullopt);
        ADD_FAILURE() << "searched a book that does not exist";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_EQ(error.message(), "That book isn't in your library anymore.");
    }

    const SearchChoices choices = library->searchScopeChapters(book.id);
    ASSERT_EQ(choices.chapters.size(), 3u);
    EXPECT_EQ(choices.chapters[2].value, second.id);
    EXPECT_EQ(choices.chapters[2].label, "Baker Street");
    EXPECT_EQ(choices.acts.back().label, "Act 3");
}

TEST_F(LibrarySearchTest, SavedSearchesRoundTrip) {
    const ProjectSummary book = library->libraryCreateProject("A Study");
    EXPECT_FALSE(bindings::searchCanSavePreset("ab", "x"));
    EXPECT_TRUE(bindings::searchCanSavePreset("ab", "xy"));
    EXPECT_FALSE(library->searchSavePreset(book.id, "ab", "x", {}));

    const SearchFilters filters{.status = ChapterStatus::revised, .act = 3, .plotThread = "Jefferson Hope"};
    const std::optional<SearchPreset> saved = library->searchSavePreset(book.id, " Revenge ", " rache ", filters);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Revenge");
    EXPECT_EQ(saved->filters, filters);
    EXPECT_EQ(library->searchStoredPresets(book.id), std::vector<SearchPreset>{*saved});

    const SearchPreset updated = library->searchUpdatePreset(saved->id, "Utah", {});
    EXPECT_EQ(updated.query, "Utah");
    EXPECT_EQ(updated.filters, SearchFilters{});
    EXPECT_EQ(updated.deleteTooltip, "Delete Revenge");
    try {
        library->searchUpdatePreset(saved->id, "U", {});
        ADD_FAILURE() << "saved a one-character query";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_EQ(error.message(), "Type at least 2 characters");
    }

    library->searchDeletePreset(saved->id);
    library->searchDeletePreset(saved->id);
    EXPECT_TRUE(library->searchStoredPresets(book.id).empty());
}

}  // namespace
}  // namespace quenbar
