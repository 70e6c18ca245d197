/*
 * Checks how a stored outline_card row is turned into an OutlineCard. Rows are written with raw
 * SQL rather than through the card operations, so a test can store values those operations might
 * not produce, and are read back through card_columns and card_row. Two outcomes are kept apart:
 * tags text that can't be used reads as no tags, while a column of the wrong type or range makes
 * the whole read fail.
 */
#include <gtest/gtest.h>

#include "planning/outline.h"
#include "store/library.h"

namespace quenbar::outline {
namespace {

class OutlineCardRowTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    void SetUp() override {
        run("INSERT INTO project (id, title, created_at, updated_at) VALUES ('b', 'B', 1, 1)");
        run("INSERT INTO chapter (id, project_id, title, position, created_at, updated_at) "
            "VALUES ('c', 'b', 'C', 0, 1, 1)");
    }
    void run(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), sql, params);
    }
    std::vector<OutlineCard> cards() {
        auto lock = library->lock();
        // The column list and the row reader belong together: card_row is given rows that hold
        // just the columns named in card_columns, so a change to one must suit the other.
        const std::string sql = std::string("SELECT ") + card_columns + " FROM outline_card ORDER BY position";
        return store::collect_rows(lock.connection(), sql, {}, card_row);
    }
};

TEST_F(OutlineCardRowTest, EveryColumnBecomesItsField) {
    run("INSERT INTO outline_card (id, project_id, title, summary, pov_character, location, tags, story_date, position, "
        "chapter_id) VALUES ('k', 'b', 'Arrival', 'He comes.', 'Watson', 'London', '[\"war\",\"\u00E9t\u00E9\"]', "
        "'1881-03-04', 4, 'c')");
    EXPECT_EQ(cards(), (std::vector<OutlineCard>{{.id = "k",
                                                  .title = "Arrival",
                                                  .summary = "He comes.",
                                                  .povCharacter = "Watson",
                                                  .location = "London",
                                                  .tags = {"war", "\u00E9t\u00E9"},
                                                  .storyDate = "1881-03-04",
                                                  .position = 4,
                                                  .chapterId = "c"}}));
}

TEST_F(OutlineCardRowTest, BadTagsReadAsNoneAndNullsAsAbsent) {
    int position = 0;
    // Only an array made up of strings counts as tags. One number in the list discards all of it,
    // so the "a" beside it isn't kept either.
    for (const char* tags : {"[]", "not json", "[\"a\", 1]", "{\"a\": \"b\"}", "\"a\"", "[\"a\""}) {
        // The loop number doubles as the id, so a failing check names its case. The columns left
        // out of the insert are the ones expected to read as absent.
        run("INSERT INTO outline_card (id, project_id, title, tags, position) VALUES (?1, 'b', 'T', ?2, ?3)",
            {std::to_string(position), tags, position});
        ++position;
    }
    for (const OutlineCard& card : cards()) {
        EXPECT_TRUE(card.tags.empty()) << card.id;
        EXPECT_FALSE(card.summary || card.povCharacter || card.location || card.storyDate || card.chapterId);
    }
}

TEST_F(OutlineCardRowTest, AColumnOfTheWrongKindFailsTheRead) {
    // 4294967296 is one more than a 32-bit unsigned position can hold. A blob is refused even for
    // tags, where unusable text would merely read as none.
    for (const char* change : {"position = -1", "position = 4294967296", "position = 'x'", "title = X'41'",
                               "tags = X'5B5D'", "summary = X'41'"}) {
        // Starting from a fresh valid row leaves the changed column as the only possible cause of
        // the error.
        run("DELETE FROM outline_card");
        run("INSERT INTO outline_card (id, project_id, title, position) VALUES ('k', 'b', 'T', 0)");
        run(std::string("UPDATE outline_card SET ") + change);
        try {
            cards();
            ADD_FAILURE() << change;
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::Storage) << change;
        }
    }
}

}  // namespace
}  // namespace quenbar::outline
