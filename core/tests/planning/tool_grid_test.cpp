/*
 * Checks the tool grids from their fixed lists up to the screens built for a book. The first tests
 * call plain lookups and tile building, which need no library; the Grids fixture then runs the
 * same parts against a stored book. There a view combines the grid's tools with the search text,
 * the manuscript language and the pins kept as JSON in the project row. Pinning toggles an id in
 * that JSON and returns the rebuilt view, and tool headers read the same pins. Tests write the
 * column directly to feed in damaged, oversized or foreign values.
 */
#include <gtest/gtest.h>

#include "support/failure.h"

#include "store/library.h"
#include "store/queries.h"
#include "planning/tool_grid.h"

namespace quenbar::tool_grid {
namespace {

using testing::failure;

TEST(ToolCatalog, GridsHoldTheirFourLists) {
    struct Case {
        ToolGrid grid;
        size_t known, catalog, featured, categories;
    };
    // These are exact sizes, so adding or removing a tool or category means changing the numbers
    // here as well. Analysis has no featured tools, so the badge loop below does not run for it.
    const Case cases[] = {{ToolGrid::outline, 38, 10, 4, 4},
                          {ToolGrid::characters, 24, 1, 2, 4},
                          {ToolGrid::analysis, 87, 25, 0, 8},
                          {ToolGrid::publishing, 27, 1, 2, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid_list(c.grid, "known").size(), c.known) << grid_name(c.grid);
        EXPECT_EQ(grid_list(c.grid, "catalog").size(), c.catalog) << grid_name(c.grid);
        EXPECT_EQ(grid_list(c.grid, "featured").size(), c.featured) << grid_name(c.grid);
        EXPECT_EQ(grid_list(c.grid, "categories").size(), c.categories) << grid_name(c.grid);
        // The key must be present and hold a JSON null; at() throws when it is missing.
        for (const auto& tool : grid_list(c.grid, "featured")) EXPECT_TRUE(tool.at("badge").is_null());
    }
    ASSERT_TRUE(find_tool(ToolGrid::outline, "beats"));
    EXPECT_EQ(find_tool(ToolGrid::outline, "beats")->at("label"), "Beat Sheet");
    EXPECT_EQ(find_tool(ToolGrid::analysis, "dialogue-tags")->at("category"), "Dialogue");
    // "pov" is a known id of this grid, which pins may hold, but it has no tool entry to find. The
    // next line shows that lookups stay within one grid: "pacing" belongs to analysis.
    EXPECT_FALSE(find_tool(ToolGrid::analysis, "pov"));
    EXPECT_FALSE(find_tool(ToolGrid::characters, "pacing"));
}

TEST(ToolGridScreens, IdsResolveToCatalogueScreensOrGridTools) {
    EXPECT_EQ(grid_labels("analysis:pacing-heat-map"),
              (Screen{"analysis:pacing-heat-map", "analysis", "pacing-heat-map", "Pacing Heat Map", true}));
    // The screen's label is the plain "Outline", while the tool header for the same id says
    // "Outline Board".
    EXPECT_EQ(grid_labels("outline:board")->label, "Outline");
    EXPECT_EQ(grid_labels("characters:arcs"), (Screen{"characters:arcs", "characters", "arcs", "Characters", false}));
    EXPECT_EQ(grid_labels("characters:relationships")->label, "Relationship Map");
    // Covers a screen of another mode, an unknown screen, a missing colon, an unknown mode, wrong
    // case and an empty right half or id. All of them give nothing instead of an error.
    for (const char* none : {"characters:pacing", "characters:dossiers", "characters", "plan:board", "Outline:beats",
                             "analysis:", ""})
        EXPECT_FALSE(grid_labels(none)) << none;

    EXPECT_TRUE(local_analysis_ids("analysis:words"));
    EXPECT_TRUE(local_analysis_ids("publishing:word-cloud"));
    // The match is exact: capitals, a trailing space or a missing mode are enough to fail, and
    // being an analysis screen does not suffice.
    for (const char* other : {"analysis:progress", "analysis:cliches", "analysis:Words", "analysis:words ", "words"})
        EXPECT_FALSE(local_analysis_ids(other)) << other;
}

TEST(ToolTiles, PinStateHintsAndEnglishOnlyTools) {
    // The second argument is the number of pins already held. At twelve a pinned tool can still be
    // released, but a further one is blocked; at eleven there is room for one more.
    EXPECT_EQ(pin_state(true, 12), (PinState{true, "Pinned", "Unpin", true}));
    EXPECT_EQ(pin_state(false, 11), (PinState{false, "Pin", "Pin", true}));
    EXPECT_EQ(pin_state(false, 12), (PinState{false, "Pin", "Pin limit reached (12)", false}));

    const auto& readability = *find_tool(ToolGrid::analysis, "readability");
    // The third argument says whether the manuscript is in English. With false, this tool gets its
    // notice but stays on the grid and stays pinned, so the user can still unpin it.
    const ToolTile tile = tool_tiles(ToolGrid::analysis, {"readability"}, false, readability, false);
    EXPECT_EQ(tile, (ToolTile{"readability", "analysis:readability", "Readability", std::nullopt, std::nullopt,
                              "Instant", true, "Unpin", "This tool currently supports English manuscripts only."}));
    // The tool that carried "Instant" above has no hint here, where the last argument is true.
    EXPECT_FALSE(tool_tiles(ToolGrid::analysis, {}, true, readability, true).hint);
    const auto& pacing = *find_tool(ToolGrid::analysis, "pacing");
    EXPECT_FALSE(tool_tiles(ToolGrid::analysis, {}, false, pacing, false).unavailable);

    const auto outline_tile = [](const char* id) {
        return tool_tiles(ToolGrid::outline, {}, true, *find_tool(ToolGrid::outline, id), false);
    };
    EXPECT_EQ(outline_tile("length-balance").hint, "Instant");
    EXPECT_FALSE(outline_tile("three-act").hint);
    // The outline grid takes no pins, so its tiles have no pin tooltip at all, not even a disabled
    // one.
    EXPECT_FALSE(outline_tile("three-act").pinTooltip);
    const ToolTile board = outline_tile("board");
    EXPECT_EQ(board.description, "Your scenes as draggable cards, linked to chapters");
    EXPECT_FALSE(board.badge);
}

// The helpers work on whichever id is in book, so a test can switch to another manuscript by
// assigning to it.
class Grids : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string book;

    void SetUp() override { book = add_book("en"); }
    // Returns the new id without making it current; the caller has to store it in book.
    std::string add_book(const std::string& language) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(),
                                        store::NewProject{.title = "B", .manuscript_language = language},
                                        {{"One", "", 0}}, 1);
    }
    // Writes the text as given, past the checks of tool_grid_pin, so a test can plant broken JSON
    // or too many pins. nullopt stores a null column.
    void store_pins(const std::optional<std::string>& json) {
        auto lock = library->lock();
        // Parameters are bound by number, not by place in the statement: book is ?1 although ?2
        // comes first in the text.
        store::execute(lock.connection(), "UPDATE project SET pinned_tools = ?2 WHERE id = ?1", {book, json});
    }
    std::optional<std::string> pins_column() {
        auto lock = library->lock();
        // The star unwraps the row, which must exist; the optional that remains is empty for a
        // null column.
        return *store::read_one(lock.connection(), "SELECT pinned_tools FROM project WHERE id = ?1", {book},
                                [](const store::Row& row) { return row.optional_text(0); });
    }
    ToolGridContent view(ToolGrid grid, const std::string& search = "") {
        return tool_grid_view(*library, book, grid, search);
    }
    static std::vector<std::string> titles(const ToolGridContent& content) {
        std::vector<std::string> titles;
        for (const auto& section : content.sections) titles.push_back(section.title);
        return titles;
    }
    static std::vector<std::string> tile_ids(const ToolSection& section) {
        std::vector<std::string> ids;
        for (const auto& tile : section.tiles) ids.push_back(tile.id);
        return ids;
    }
};

TEST_F(Grids, SearchKeepsMatchingTilesAndWholeMatchingCategories) {
    auto content = view(ToolGrid::analysis, "  PACING ");
    ASSERT_EQ(titles(content), std::vector<std::string>{"Pacing & tension"});
    EXPECT_EQ(tile_ids(content.sections[0]), std::vector<std::string>{"pacing"});
    EXPECT_FALSE(content.empty);

    // The category name itself matches, so its whole section stays, including "velocity" and
    // "reading-time", whose ids do not contain the word.
    content = view(ToolGrid::analysis, "progress");
    ASSERT_EQ(titles(content), std::vector<std::string>{"Progress"});
    EXPECT_EQ(tile_ids(content.sections[0]), (std::vector<std::string>{"progress", "velocity", "reading-time"}));

    content = view(ToolGrid::analysis, "Dialogue");
    EXPECT_EQ(titles(content), std::vector<std::string>{"Dialogue"});

    content = view(ToolGrid::analysis, " Zzq ");
    EXPECT_TRUE(content.sections.empty());
    // The message quotes the search trimmed but in the user's own capitals, although matching
    // ignores case.
    EXPECT_EQ(content.empty, "No tools match \"Zzq\".");

    // Neither the section title nor the tile id contains "glance", so other text of the tile must
    // be searched too. Featured sections are filtered like the rest.
    content = view(ToolGrid::publishing, "glance");
    ASSERT_EQ(titles(content), std::vector<std::string>{"Essentials"});
    EXPECT_TRUE(content.sections[0].featured);
    EXPECT_EQ(tile_ids(content.sections[0]), std::vector<std::string>{"publishing"});

    content = view(ToolGrid::outline);
    EXPECT_EQ(content.heading, "Outline");
    EXPECT_EQ(content.subheading,
              "Plan the story before and while you write it: boards, structure, tension, and scene work.");
    EXPECT_FALSE(content.pinsEnabled);
    // A blank search shows everything: the featured section first and then the grid's four
    // categories, which makes index 4 below the last one.
    EXPECT_EQ(titles(content), (std::vector<std::string>{"Start here", "Planning boards", "Structure",
                                                         "Tension & payoff", "Chapters & scenes"}));
    EXPECT_EQ(tile_ids(content.sections[4]), std::vector<std::string>{"matrix"});
    EXPECT_FALSE(content.sections[0].tiles[0].hint);
    EXPECT_EQ(view(ToolGrid::analysis).subheading,
              "Every tool for understanding your manuscript. Results are saved, so re-opening an analysis is free.");
}

TEST_F(Grids, DamagedOrMissingPinsReadAsNone) {
    // In turn a null column, an array where an object is expected, text that is not JSON, and an
    // object whose list is a string. Each must leave the grid usable with nothing pinned.
    for (const std::optional<std::string>& stored :
         {std::optional<std::string>(), std::optional<std::string>(R"(["pacing"])"),
          std::optional<std::string>("pacing"), std::optional<std::string>(R"({"analysis":"pacing"})")}) {
        store_pins(stored);
        const auto content = view(ToolGrid::analysis);
        // Pinned tools come as the first section when there are any, so looking at the first title
        // is enough.
        EXPECT_NE(content.sections[0].title, "Pinned") << stored.value_or("NULL");
        EXPECT_EQ(content.sections[0].tiles[0].pinTooltip, "Pin");
    }
    store_pins(R"({"outline":["board","canvas"]})");
    // The outline list is well formed but still ignored, because that grid does not support pins.
    EXPECT_EQ(titles(view(ToolGrid::outline))[0], "Start here");
}

TEST_F(Grids, PinsAreValidDistinctAndAtMostTwelve) {
    store_pins(R"({"analysis":["pacing","pacing","no-such-tool",7,"pov"]})");
    {
        // load_pins works on a connection, so the caller holds the lock. The block gives it back
        // before the next helper locks the library.
        auto lock = library->lock();
        // The repeat, the unknown id and the number are dropped, and the order of the rest is
        // kept.
        EXPECT_EQ(load_pins(lock.connection(), book, ToolGrid::analysis).ids,
                  (std::vector<std::string>{"pacing", "pov"}));
    }
    // A screen of the grid's mode is a valid pin too, though it has no tile.
    store_pins(R"({"characters":["home","relationships","nope"],)"
               R"("analysis":["pacing","pacing","no-such-tool",7,"pov"]})");
    {
        auto lock = library->lock();
        EXPECT_EQ(load_pins(lock.connection(), book, ToolGrid::characters).ids,
                  (std::vector<std::string>{"home", "relationships"}));
    }
    // "home" survives loading but has no tile, so the section shows one tile for two pins.
    EXPECT_EQ(tile_ids(view(ToolGrid::characters).sections[0]), std::vector<std::string>{"relationships"});
    auto content = view(ToolGrid::analysis);
    ASSERT_EQ(content.sections[0].title, "Pinned");
    EXPECT_FALSE(content.sections[0].featured);
    EXPECT_EQ(tile_ids(content.sections[0]), std::vector<std::string>{"pacing"});
    EXPECT_FALSE(content.sections[0].tiles[0].hint);
    EXPECT_EQ(content.sections[0].tiles[0].pinTooltip, "Unpin");

    // Fifteen valid ids. Reading stops at twelve, so "rhetorical" is the last one in and the three
    // after it are ignored.
    store_pins(R"({"analysis":["readability","words","vocabulary","vocab-complexity","sentences","sentence-starters",)"
               R"("para-length","passive","adverb-scanner","filler-words","repetition","rhetorical","prose-rhythm",)"
               R"("show-tell","sensory"]})");
    content = view(ToolGrid::analysis);
    ASSERT_EQ(content.sections[0].tiles.size(), 12u);
    EXPECT_EQ(content.sections[0].tiles.back().id, "rhetorical");
    // Pinned tools are also listed in their own category, so the tooltip has to agree wherever a
    // tile appears.
    for (const auto& section : content.sections)
        for (const auto& tile : section.tiles)
            EXPECT_EQ(tile.pinTooltip, tile.pinned ? "Unpin" : "Pin limit reached (12)") << tile.id;
    EXPECT_EQ(failure([&] { tool_grid_pin(*library, book, ToolGrid::analysis, "pacing"); }),
              "You can pin at most 12 tools per tab");
    // The refused call wrote nothing: "show-tell", past the limit, is still in the stored text.
    EXPECT_NE(pins_column()->find("\"show-tell\""), std::string::npos);
    // Other grids keep their own room.
    tool_grid_pin(*library, book, ToolGrid::characters, "arcs");
    // The second call on a pinned id removes it: twelve become eleven, and "pacing" then fits as
    // the twelfth. The ids beyond the limit do not move up into the free place, or the next call
    // would be refused.
    tool_grid_pin(*library, book, ToolGrid::analysis, "words");
    content = tool_grid_pin(*library, book, ToolGrid::analysis, "pacing");
    EXPECT_EQ(content.sections[0].tiles.back().id, "pacing");
    EXPECT_EQ(content.sections[0].tiles.size(), 12u);
}

TEST_F(Grids, PinningWritesTheWholeObjectCompactAndClean) {
    tool_grid_pin(*library, book, ToolGrid::analysis, "readability");
    // The first pin writes a list for each grid that takes pins, empty ones included. Outline
    // takes none and gets no key.
    EXPECT_EQ(pins_column(), R"({"analysis":["readability"],"characters":[],"publishing":[]})");

    // Rewriting cleans the lists that take pins: the repeat and the number go, and the 3 under
    // "publishing" becomes an empty list. The outline list and the unknown key "zeta" are carried
    // over, so data this code does not use survives a pin.
    store_pins(R"({"zeta": {"a": 1}, "outline": ["board"], "publishing": 3, "analysis": ["pacing", "pacing", 7]})");
    const auto content = tool_grid_pin(*library, book, ToolGrid::analysis, "words");
    EXPECT_EQ(pins_column(),
              R"({"analysis":["pacing","words"],"characters":[],"outline":["board"],"publishing":[],"zeta":{"a":1}})");
    EXPECT_EQ(content.sections[0].title, "Pinned");
    // Pinning works as a toggle, so this call takes "pacing" off again.
    tool_grid_pin(*library, book, ToolGrid::analysis, "pacing");
    EXPECT_EQ(pins_column(),
              R"({"analysis":["words"],"characters":[],"outline":["board"],"publishing":[],"zeta":{"a":1}})");
}

TEST_F(Grids, PinningRefusals) {
    store_pins(R"({"analysis":["pov"]})");
    EXPECT_EQ(failure([&] { tool_grid_pin(*library, book, ToolGrid::outline, "board"); }), "Invalid tab");
    // Loading accepts "pov" as a pin, but toggling asks for a tool with an entry in the grid, so a
    // stored "pov" cannot be switched off this way.
    EXPECT_EQ(failure([&] { tool_grid_pin(*library, book, ToolGrid::analysis, "pov"); }), "Unknown tool id");
    EXPECT_EQ(failure([&] { tool_grid_pin(*library, book, ToolGrid::characters, "dossiers"); }), "Unknown tool id");
    EXPECT_EQ(pins_column(), R"({"analysis":["pov"]})");

    // Pinning and headers pass on the store's own error for a missing row, while the view has a
    // message about the book.
    const std::string no_row = "The library couldn't be read or saved (Query returned no rows).";
    EXPECT_EQ(failure([&] { tool_grid_pin(*library, "gone", ToolGrid::analysis, "pacing"); }), no_row);
    EXPECT_EQ(failure([&] { tool_header(*library, "gone", "analysis:pacing"); }), no_row);
    EXPECT_EQ(failure([&] { tool_grid_view(*library, "gone", ToolGrid::analysis, ""); }),
              "That book isn't in your library anymore.");
    auto lock = library->lock();
    // The refusals must not leave a transaction open on the connection, as later writes through it
    // would end up inside that transaction.
    EXPECT_FALSE(lock.connection().in_transaction());
}

TEST_F(Grids, ManuscriptLanguageDecidesEnglishOnlyTools) {
    struct Case {
        const char* language;
        bool english;
    };
    // What counts is the part before the hyphen or underscore, in any case: "EN_us" is English,
    // but "eng" is not, although it starts with the same letters.
    for (const auto& c : {Case{"en", true}, Case{"EN_us", true}, Case{"en-GB", true}, Case{"eng", false},
                          Case{"de", false}, Case{"und", false}}) {
        book = add_book(c.language);
        const auto content = view(ToolGrid::analysis);
        for (const auto& section : content.sections)
            for (const auto& tile : section.tiles) {
                // These four are the complete set for this grid. Every other tile must stay
                // available in all six languages, so making another tool English-only means adding
                // it here.
                const bool english_only = tile.id == "readability" || tile.id == "filler-words" ||
                                          tile.id == "adverb-scanner" || tile.id == "sentence-starters";
                EXPECT_EQ(tile.unavailable.has_value(), english_only && !c.english) << c.language << " " << tile.id;
            }
    }
}

TEST_F(Grids, HeadersOfToolScreens) {
    // Home screens get no header, and neither does "analysis:analysis", which is where analysis
    // tools lead back to. An id known to the grid but without a tool entry, such as "pov", gets
    // none either.
    for (const char* none : {"outline:home", "characters:home", "publishing:home", "analysis:analysis",
                             "analysis:home", "outline:", "outline", "Outline:board", "analysis:pov",
                             "characters:dossiers", "plan:board"})
        EXPECT_FALSE(tool_header(*library, book, none)) << none;

    // The last field is the pin state, missing here because outline tools cannot be pinned.
    EXPECT_EQ(tool_header(*library, book, "outline:board"),
              (ToolHeader{ToolGrid::outline, "board", "Outline", "outline:home", "Outline Board", std::nullopt}));
    const auto readability = tool_header(*library, book, "analysis:readability");
    ASSERT_TRUE(readability);
    EXPECT_EQ(readability->backScreenId, "analysis:analysis");
    EXPECT_EQ(readability->backLabel, "Analysis");
    EXPECT_EQ(readability->pin, (PinState{false, "Pin", "Pin", true}));
    tool_grid_pin(*library, book, ToolGrid::characters, "arcs");
    // The header reads the stored pins anew, so it shows the change made one line earlier.
    EXPECT_EQ(tool_header(*library, book, "characters:arcs")->pin, (PinState{true, "Pinned", "Unpin", true}));
}

}  // namespace
}  // namespace quenbar::tool_grid
