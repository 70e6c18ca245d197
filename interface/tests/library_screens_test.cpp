// Stage rows, the screen picker and the tool grids through the app's bindings over
// the real shared library.

#include <gtest/gtest.h>

#include "../../core/tests/support/temp_dir.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

using testing::sqlite3_cli;
using testing::TempDir;

std::vector<std::string> ids_of(const ScreenRow& row) {
    std::vector<std::string> ids;
    for (const auto& screen : row.screens) ids.push_back(screen.id);
    return ids;
}

class LibraryScreensTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("library.sqlite");
    bindings::BookLibrary library{path};
    std::string book = library.libraryCreateProject("A Study").id;

    std::string stored(const std::string& sql) { return sqlite3_cli(path, sql); }
};

TEST_F(LibraryScreensTest, StageRowsAreChangedAndStoredWithTheBook) {
    auto row = library.screenStage(book, Stage::revise);
    EXPECT_EQ(ids_of(row), (std::vector<std::string>{"write:", "outline:matrix", "analysis:analysis"}));
    EXPECT_FALSE(row.customised);

    row = library.screenSwitch(book, Stage::draft, "outline:matrix");
    EXPECT_TRUE(row.customised);
    row = library.screenMove(book, Stage::draft, 1, 0);
    EXPECT_EQ(ids_of(row), (std::vector<std::string>{"outline:matrix", "write:"}));
    EXPECT_EQ(stored("SELECT value FROM app_setting WHERE key = 'screens:" + book + "'"),
              "{\"draft\":[\"outline:matrix\",\"write:\"]}\n");

    const ScreenPicker picker = library.screenSelectPicker(book, Stage::draft, " MATRIX ");
    ASSERT_EQ(picker.sections.size(), 1u);
    EXPECT_EQ(picker.sections[0].groups[0].items,
              (std::vector<PickerItem>{{"outline:matrix", "Chapter matrix", true}}));
    EXPECT_EQ(picker.reset, "Reset Draft to its default screens");

    row = library.screenRemove(book, Stage::draft);
    EXPECT_EQ(ids_of(row), std::vector<std::string>{"write:"});
    EXPECT_FALSE(row.customised);
    EXPECT_EQ(stored("SELECT value FROM app_setting WHERE key = 'screens:" + book + "'"), "{}\n");

    try {
        library.screenSwitch("gone", Stage::plan, "outline:mood");
        ADD_FAILURE() << "an unknown book was changed";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_EQ(error.message(), "That book isn't in your library anymore.");
    }
}

TEST_F(LibraryScreensTest, ToolGridsWithPinsAndHeaders) {
    ToolGridContent content = library.toolGridPin(book, ToolGrid::analysis, "readability");
    ASSERT_FALSE(content.sections.empty());
    EXPECT_EQ(content.sections[0].title, "Pinned");
    EXPECT_EQ(content.sections[0].tiles[0].screenId, "analysis:readability");
    EXPECT_EQ(stored("SELECT pinned_tools FROM project WHERE id = '" + book + "'"),
              "{\"analysis\":[\"readability\"],\"characters\":[],\"publishing\":[]}\n");

    content = library.toolGridView(book, ToolGrid::analysis, "zzq");
    EXPECT_TRUE(content.sections.empty());
    EXPECT_EQ(content.empty, "No tools match \"zzq\".");

    const auto header = library.toolHeader(book, "analysis:readability");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->backScreenId, "analysis:analysis");
    EXPECT_EQ(header->pin, (PinState{true, "Pinned", "Unpin", true}));
    EXPECT_FALSE(library.toolHeader(book, "analysis:analysis"));

    try {
        library.toolGridPin(book, ToolGrid::outline, "board");
        ADD_FAILURE() << "pinned on the outline grid";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_EQ(error.message(), "Invalid tab");
    }
}

TEST(LibraryScreenFunctionsTest, CataloguesAndLookupsNeedNoLibrary) {
    EXPECT_EQ(bindings::screenCatalog().size(), 170u);
    const auto layouts = bindings::stageLayouts();
    ASSERT_EQ(layouts.size(), 4u);
    EXPECT_EQ(layouts[2].openPanel, RailPanel::continuity);
    EXPECT_EQ(bindings::stageOfScreen(Stage::plan, {"outline:board"}, "analysis:pacing"), Stage::revise);
    EXPECT_EQ(bindings::stageOfScreen(Stage::draft, {"analysis:pacing"}, "analysis:pacing"), Stage::draft);
    EXPECT_EQ(bindings::toolGridScreen("characters:arcs"),
              (Screen{"characters:arcs", "characters", "arcs", "Characters", false}));
    EXPECT_FALSE(bindings::toolGridScreen("characters"));
    EXPECT_TRUE(bindings::isLocalAnalysisTool("publishing:word-cloud"));
    EXPECT_FALSE(bindings::isLocalAnalysisTool("analysis:progress"));
}

}  // namespace
}  // namespace quenbar
