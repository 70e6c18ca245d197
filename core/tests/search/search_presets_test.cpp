// Saved searches: the stored filters JSON, saving, listing, updating and deleting.

#include <gtest/gtest.h>

#include "search/search_filters.h"
#include "search/search_presets.h"
#include "store/library.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::search {
namespace {

using testing::failure;

// A filter counts as set when it holds a value, except that an empty chapter id is left out. The
// act is written as a string, and text filters keep their outer spaces.
TEST(SearchFiltersTest, WritesOnlyTheSetFiltersInKeyOrder) {
    EXPECT_EQ(filters_to_json({}), "{}");
    EXPECT_EQ(filters_to_json({.status = ChapterStatus::revised, .act = 3}), R"({"act":"3","status":"revised"})");
    EXPECT_EQ(filters_to_json({.chapterId = "", .pov = " Ann ", .plotThread = "Heist \"One\""}),
              R"({"plotThread":"Heist \"One\"","pov":" Ann "})");
    // Act 0 is a real choice and must be written, so it cannot be treated as unset.
    const SearchFilters all{.chapterId = "c1", .status = ChapterStatus::final, .act = 0, .pov = "p", .date = "d",
                            .plotThread = "t"};
    EXPECT_EQ(filters_to_json(all),
              R"({"act":"0","chapterId":"c1","date":"d","plotThread":"t","pov":"p","status":"final"})");
    EXPECT_EQ(filters_from_json(filters_to_json(all)), all);
}

// Damaged or unexpected JSON never makes reading fail here. A value of the wrong type loses only
// its own filter, as the last case shows by keeping the date. An unknown status becomes draft,
// while a status that is not a string is dropped. An act must be a string of digits, with an
// optional plus sign, that fits in 32 unsigned bits: 4294967295 passes and 4294967296 does not.
TEST(SearchFiltersTest, ReadsStoredFiltersLeniently) {
    struct Case {
        const char* stored;
        SearchFilters expected;
    };
    const Case cases[] = {
        {"not json", {}},
        {"[1,2]", {}},
        {R"({"status":"someday"})", {.status = ChapterStatus::draft}},
        {R"({"status":"draft"})", {.status = ChapterStatus::draft}},
        {R"({"status":3})", {}},
        {R"({"act":3})", {}},
        {R"({"act":"+7"})", {.act = 7}},
        {R"({"act":"4294967295"})", {.act = 4294967295u}},
        {R"({"act":"4294967296"})", {}},
        {R"({"act":"-1"})", {}},
        {R"({"act":"+"})", {}},
        {R"({"act":""})", {}},
        {R"({"act":"2b"})", {}},
        {R"({"chapterId":""})", {}},
        {R"({"chapterId":5,"pov":["x"],"date":"May","extra":"kept out"})", {.date = "May"}},
    };
    for (const Case& c : cases) EXPECT_EQ(filters_from_json(c.stored), c.expected) << c.stored;
}

// Trimming also removes the no-break space and the ideographic space, so a query of just those two
// counts as empty. Length is counted in code points, which makes a letter with a separate
// combining accent long enough.
TEST(SearchPresetNameTest, NameAndQueryNeedTwoCharactersOnceTrimmed) {
    EXPECT_FALSE(can_save_preset("ab", "x"));
    EXPECT_TRUE(can_save_preset("ab", "xy"));
    EXPECT_FALSE(can_save_preset(" a ", "query"));
    EXPECT_FALSE(can_save_preset("name", "\u00a0\u3000"));
    EXPECT_TRUE(can_save_preset("e\u0301", " xy "));
}

// Uses a library file and not an in-memory one, so that the tests can read the stored rows by
// path, apart from the code they are checking.
class SearchPresetsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);

    // Presets refer to their project by a foreign key, so the book has to exist before any preset
    // is inserted.
    void SetUp() override { run("INSERT INTO project (id, title, created_at, updated_at) VALUES ('book', 'B', 1, 1)"); }

    void run(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), sql, params);
    }

    std::vector<std::string> listed_names() {
        std::vector<std::string> names;
        for (const auto& preset : search_presets(*library, "book")) names.push_back(preset.name);
        return names;
    }
};

TEST_F(SearchPresetsTest, SavesTrimmedAndStoresTheFiltersExactly) {
    const SearchFilters filters{.status = ChapterStatus::revised, .act = 3};
    const auto saved = save_preset(*library, "book", "  Act three  ", " storm ", filters);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Act three");
    EXPECT_EQ(saved->query, "storm");
    EXPECT_EQ(saved->filters, filters);
    EXPECT_EQ(saved->applyTooltip, "Apply Act three");
    EXPECT_EQ(saved->updateTooltip, "Overwrite Act three with current query");
    EXPECT_EQ(saved->deleteTooltip, "Delete Act three");
    // Reads the row itself, to pin the exact stored JSON and the mode. The final 1 is the result
    // of comparing the two times, which are equal on a new preset.
    EXPECT_EQ(testing::sqlite3_cli(path, "SELECT name || '|' || query || '|' || filters || '|' || mode || '|' || "
                                         "(created_at = updated_at) FROM search_preset"),
              "Act three|storm|{\"act\":\"3\",\"status\":\"revised\"}|keyword|1\n");

    // A query that is too short gives an empty result and no exception, and the count below shows
    // that no second row was written.
    EXPECT_FALSE(save_preset(*library, "book", "ab", "x", {}));
    EXPECT_EQ(testing::sqlite3_cli(path, "SELECT COUNT(*) FROM search_preset"), "1\n");
    // Nothing checks the book beforehand in a way the caller can see: the database's own
    // constraint error comes back inside the general library message.
    EXPECT_EQ(failure([&] { save_preset(*library, "nobook", "name", "query", {}); }),
              "The library couldn't be read or saved (FOREIGN KEY constraint failed).");
}

TEST_F(SearchPresetsTest, ListsNewestFirstAndOnlyKeywordPresets) {
    // Rows a and b share a creation time, so the larger id has to decide and b comes first. Row c
    // holds unreadable filters and must be listed all the same.
    run("INSERT INTO search_preset (id, project_id, name, query, filters, created_at, updated_at) VALUES "
        "('a', 'book', 'first', 'q', '{}', 5, 5), ('b', 'book', 'same ms, larger id', 'q', '{\"act\":3}', 5, 5), "
        "('c', 'book', 'older', 'q', 'broken', 1, 1)");
    // This row has the latest time and would head the list if its mode were not left out.
    run("INSERT INTO search_preset (id, project_id, name, mode, query, created_at, updated_at) VALUES "
        "('m', 'book', 'meaning', 'semantic', 'q', 9, 9)");
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"same ms, larger id", "first", "older"}));
    // The stored act is a number and not a string, so it is ignored and the preset has no filters.
    EXPECT_EQ(search_presets(*library, "book")[0].filters, SearchFilters{});
    EXPECT_TRUE(search_presets(*library, "nobook").empty());

    // An update keeps the name and the place in the list; other modes can still be reached by id.
    const SearchPreset updated = update_preset(*library, "a", "  new query ", {.pov = "Ann"});
    EXPECT_EQ(updated.name, "first");
    EXPECT_EQ(updated.query, "new query");
    EXPECT_EQ(updated.filters, (SearchFilters{.pov = "Ann"}));
    // Preset a has just been updated and still comes second, so the order follows the creation
    // time and not the last change.
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"same ms, larger id", "first", "older"}));
    EXPECT_EQ(update_preset(*library, "m", "other", {}).query, "other");
    delete_preset(*library, "m");
    EXPECT_EQ(testing::sqlite3_cli(path, "SELECT group_concat(id) FROM search_preset"), "a,b,c\n");
}

// Here an invalid query is thrown as a refusal, while saving a new preset only returns an empty
// result. The tests catch the error themselves because they check its kind as well as its message.
TEST_F(SearchPresetsTest, UpdateAndDeleteFailures) {
    run("INSERT INTO search_preset (id, project_id, name, query, created_at, updated_at) VALUES "
        "('a', 'book', 'kept', 'old', 1, 1)");
    try {
        update_preset(*library, "a", " x ", {});
        ADD_FAILURE() << "a one-character query was saved";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_EQ(error.message(), "Type at least 2 characters");
    }
    try {
        update_preset(*library, "gone", "query", {});
        ADD_FAILURE() << "updated a preset that does not exist";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_EQ(error.message(), "That preset no longer exists.");
    }
    // Deleting an id that does not exist does nothing and raises no error.
    delete_preset(*library, "gone");
    // The refused update must have left the old query in place.
    EXPECT_EQ(testing::sqlite3_cli(path, "SELECT query FROM search_preset"), "old\n");
}

}  // namespace
}  // namespace quenbar::search
