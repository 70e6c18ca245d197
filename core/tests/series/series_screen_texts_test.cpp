/*
 * Checks the fixed wording of the empty series list, the genre line and the notice for a series
 * without books, and how optional text turns into JSON.
 */
#include <gtest/gtest.h>

#include "series/screen_texts.h"

namespace quenbar::series {
namespace {

TEST(SeriesScreenTextsTest, FixedTextsAndOptionalJson) {
    EXPECT_EQ(empty_series(), (EmptySeries{"No series yet", "Group your novels into series for continuity tracking",
                                           "Create your first series"}));
    EXPECT_EQ(genre_line("Noir"), "Genre: Noir");
    EXPECT_EQ(no_books_text(), "No books in this series yet.");
    // Absent text must become null, not an empty string.
    EXPECT_EQ(nlohmann::json({{"a", optional_json_text(std::nullopt)}, {"b", optional_json_text("x\"")}}).dump(),
              R"({"a":null,"b":"x\""})");
}

}  // namespace
}  // namespace quenbar::series
