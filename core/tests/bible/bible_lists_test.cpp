// The story-bible screen's groups and filters, the dock's cards, the fact card of a
// selection, the folded flag and the dock's chapter list.

#include <gtest/gtest.h>

#include "bible/bible.h"
#include "bible/bible_lists.h"
#include "planning/outline_dock.h"
#include "store/queries.h"
#include "store/settings.h"
#include "support/failure.h"

namespace quenbar::bible {
namespace {

// These tests check what the bible screen, the dock and the fact card show for the same entries,
// along with the folded flag and the dock's chapter list. The fixture opens a library in memory
// and creates a book with two empty chapters; the tests add entries through it and compare the
// lists built from them. Code that needs a connection holds the library's lock for a short scope,
// so the lock is free again when a function that takes the whole library is called.
class BibleListsTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string book;

    void SetUp() override {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "B", .manuscript_language = "en"},
                                        {{"One", "", 0}, {"Two", "", 0}}, 1);
    }
    std::string add(EntryType type, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& pairs = {}) {
        auto lock = library->lock();
        return insert_entry(lock.connection(), book, type, name, pairs);
    }
    std::vector<std::string> dock_names(const std::string& search) {
        std::vector<std::string> names;
        for (const auto& row : entry_cards(*library, book, search).rows) names.push_back(row.name);
        return names;
    }
    std::optional<std::string> card_name(const std::string& text) {
        // No card gives nullopt, so a test can check for a name or for a miss with the same call.
        const auto card = entries_in_text(*library, book, text);
        return card ? std::optional(card->name) : std::nullopt;
    }
};

TEST_F(BibleListsTest, FiltersGroupsAndSearch) {
    add(EntryType::character, "Mara", {{"occupation", "Reactor engineer"}, {"notes", "Quiet"}});
    add(EntryType::character, "Bo");
    add(EntryType::character, "Cy");
    BibleList list = bible_sections(*library, book, std::nullopt, "");
    // "All" comes first and the five types follow in group order, so a type's filter sits one
    // place after its group: items are group 4 and filter 5.
    ASSERT_EQ(list.filters.size(), 6u);
    EXPECT_EQ(list.filters[0].label, "All");
    EXPECT_TRUE(list.filters[0].selected);
    // A type's filter shows its number of entries as the label; the type's name is in the tooltip.
    EXPECT_EQ(list.filters[1].label, "3");
    EXPECT_EQ(list.filters[1].tooltip, "Characters");
    EXPECT_EQ(list.filters[3].label, "0");
    ASSERT_EQ(list.groups.size(), 5u);
    EXPECT_EQ(list.groups[0].rows.size(), 3u);
    EXPECT_FALSE(list.groups[0].empty);
    // Without a type filter, a type that has no entries keeps its group and explains itself with a
    // text.
    EXPECT_EQ(list.groups[2].empty, "No world rules yet");
    EXPECT_EQ(list.addTypes,
              (std::vector<EntryType>{EntryType::character, EntryType::location, EntryType::worldRule}));

    list = bible_sections(*library, book, EntryType::item, "");
    ASSERT_EQ(list.groups.size(), 1u);
    EXPECT_EQ(list.groups[0].empty, "No items yet");
    EXPECT_FALSE(list.filters[0].selected);
    EXPECT_TRUE(list.filters[5].selected);

    list = bible_sections(*library, book, std::nullopt, "  ENGINEER ");
    // The search text is trimmed and compared without case, and it reaches field values: Mara is
    // found through her occupation. The dock's search doesn't find her by the same text.
    ASSERT_EQ(list.groups[0].rows.size(), 1u);
    EXPECT_EQ(list.groups[0].rows[0].name, "Mara");
    EXPECT_TRUE(dock_names("  ENGINEER ").empty());

    list = bible_sections(*library, book, std::nullopt, "zzz");
    // A search that finds nothing still returns the five groups. The filter counts stay at 3,
    // since they count the book's entries and not the matches.
    EXPECT_EQ(list.groups.size(), 5u);
    EXPECT_EQ(list.groups[0].empty, "No characters yet");
    EXPECT_EQ(list.filters[1].label, "3");
}

TEST_F(BibleListsTest, DockSummariesAndEmptyTexts) {
    EXPECT_EQ(entry_cards(*library, book, "").empty, "Add entries in the Story bible to see them here.");
    add(EntryType::character, "Pia", {{"personality", "Brisk"}});
    // The summary skips a blank value: the spaces in zeta are passed over and brass from beta is
    // used.
    add(EntryType::item, "Lamp", {{"zeta", "  "}, {"beta", "brass"}});
    add(EntryType::character, "Role", {{"role", "Mentor"}});
    const DockBible dock = entry_cards(*library, book, "");
    // Lamp was added second but comes last, because the rows are grouped by type with characters
    // before items.
    ASSERT_EQ(dock.rows.size(), 3u);
    EXPECT_EQ(dock.rows[0].summary, "Brisk");
    EXPECT_EQ(dock.rows[1].summary, "Mentor");
    EXPECT_EQ(dock.rows[2].summary, "brass");
    EXPECT_EQ(dock.rows[2].typeLabel, "Item");
    EXPECT_FALSE(dock.empty);
    EXPECT_EQ(dock_names("mentor"), std::vector<std::string>{"Role"});
    // An empty dock has two texts: one for a book without entries, one for a search without
    // matches.
    EXPECT_EQ(entry_cards(*library, book, "nothing like it").empty, "Nothing matches.");
    EXPECT_EQ(testing::failure([&] { entry_cards(*library, "gone", ""); }), "That book isn't in your library anymore.");
}

TEST_F(BibleListsTest, FactCardLookUp) {
    add(EntryType::character, "Sonie Vance", {{"notes", "n"}, {"age", "34"}, {"backstory", "b"}, {"goals", "g"}});
    add(EntryType::location, "Vance Dock");
    add(EntryType::plotThread, "Arc", {{"aliases", "The Vance; x"}});
    // The selection is trimmed, then matched as a whole word. Sonie Vance, Vance Dock and the
    // alias "The Vance" all contain it, and the character is the one shown.
    const auto card = entries_in_text(*library, book, "  Vance ");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, "Sonie Vance");
    EXPECT_EQ(card->typeLabel, "Character");
    // Four fields are filled but the card stops at three rows, so goals is left off. Template
    // fields that are blank, such as aliases, take no row.
    ASSERT_EQ(card->rows.size(), 3u);
    EXPECT_EQ(card->rows[0].label, "Notes");
    EXPECT_EQ(card->rows[1].label, "Age");
    EXPECT_EQ(card->rows[2].label, "Backstory");
    EXPECT_EQ(card->footer, "From the story bible · select any name you've recorded");
    // Part of a word is no match, so "Van" doesn't find Vance.
    EXPECT_FALSE(card_name("Van"));
    // An exact alias wins over a word of an earlier entry's name.
    EXPECT_EQ(card_name("the vance"), "Arc");
    // The full name wins over the shared word: "Vance" alone gives Sonie Vance, the whole text
    // gives the dock.
    EXPECT_EQ(card_name("vance dock"), "Vance Dock");
    const std::string long_name(61, 'a');
    // An entry with exactly this name exists, so the miss comes from the length of the selection
    // and not from a missing entry.
    add(EntryType::item, long_name);
    EXPECT_FALSE(card_name(long_name));
    EXPECT_FALSE(card_name("   "));
    // Too long or blank never reads the library, not even for a missing book.
    EXPECT_FALSE(entries_in_text(*library, "gone", ""));
}

TEST_F(BibleListsTest, FoldedFlagPerBook) {
    set_folded(*library, book, true);
    EXPECT_TRUE(bible_sections(*library, book, std::nullopt, "").folded);
    set_folded(*library, book, false);
    auto lock = library->lock();
    // Unfolding stores "0" under a key that ends in the book's id, so each book keeps its own
    // flag.
    EXPECT_EQ(store::get_setting(lock.connection(), "bible_folded:" + book), "0");
}

TEST_F(BibleListsTest, DockChapterList) {
    std::string first;
    {
        // The inner scope releases the lock before scene_list is given the library.
        auto lock = library->lock();
        first = store::chapter_ids(lock.connection(), book).at(0);
        store::execute(lock.connection(), "UPDATE chapter SET summary='The storm' WHERE id=?1", {first});
        store::execute(lock.connection(),
                       "INSERT INTO outline_card (id,project_id,chapter_id,title,pov_character,location,story_date,"
                       "position) VALUES ('k',?1,?2,'S','Mara','  ','Day 2',0)",
                       {book, first});
    }
    DockOutline dock = outline::scene_list(*library, book, "");
    ASSERT_EQ(dock.rows.size(), 2u);
    EXPECT_EQ(dock.rows[0].number, "1");
    EXPECT_EQ(dock.rows[0].synopsis, "The storm");
    // The meta line joins point of view, location and date; the location is only spaces and is
    // dropped together with its separator.
    EXPECT_EQ(dock.rows[0].meta, "Mara · Day 2");
    // The second chapter has no outline card, so it has no meta line at all.
    EXPECT_FALSE(dock.rows[1].meta);
    EXPECT_FALSE(dock.empty);
    EXPECT_EQ(outline::scene_list(*library, book, " MARA ").rows.size(), 1u);
    // The date is shown in the meta line but not searched, while the point-of-view name is found
    // in the line above.
    EXPECT_EQ(outline::scene_list(*library, book, "day 2").empty, "No chapters match.");
}

}  // namespace
}  // namespace quenbar::bible
