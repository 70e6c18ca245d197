// The choices of the search filter menus.

#include <gtest/gtest.h>

#include "search/search_choices.h"
#include "store/library.h"
#include "support/failure.h"

namespace quenbar::search {
namespace {

// Joins each choice as value=label, so one comparison covers both fields and the order. The choice
// that sets no filter has an empty value and starts with the equals sign.
std::vector<std::string> labels(const std::vector<FilterChoice>& choices) {
    std::vector<std::string> out;
    for (const auto& choice : choices) out.push_back(choice.value + "=" + choice.label);
    return out;
}

TEST(SearchChoicesTest, ChaptersStatusesAndActs) {
    auto library = store::open_library(":memory:");
    {
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO project (id, title, created_at, updated_at) VALUES ('empty', 'E', 1, 1), "
                       "('book', 'B', 1, 1)");
        // The rows go in out of order, with c2 before c1, so the menu below can only match if it
        // is sorted by position. Acts 4 and 0 lie outside the usual 1 to 3.
        store::execute(lock.connection(),
                       "INSERT INTO chapter (id, project_id, title, position, act, created_at, updated_at) VALUES "
                       "('c2', 'book', 'Second', 1, 4, 1, 1), ('c1', 'book', 'First', 0, 0, 1, 1), "
                       "('c3', 'book', 'Third', 2, 2, 1, 1)");
    }
    const SearchChoices none = scope_choices(*library, "empty");
    EXPECT_EQ(labels(none.chapters), std::vector<std::string>{"=All chapters"});
    EXPECT_EQ(labels(none.statuses), (std::vector<std::string>{"=Any status", "draft=Draft", "writing=Writing",
                                                                "revised=Revised", "final=Final"}));
    // Acts 1 to 3 are offered even when no chapter uses them.
    EXPECT_EQ(labels(none.acts), (std::vector<std::string>{"=Any act", "1=Act 1", "2=Act 2", "3=Act 3"}));

    const SearchChoices book = scope_choices(*library, "book");
    EXPECT_EQ(labels(book.chapters), (std::vector<std::string>{"=All chapters", "c1=First", "c2=Second", "c3=Third"}));
    EXPECT_EQ(labels(book.acts),
              (std::vector<std::string>{"=Any act", "0=Act 0", "1=Act 1", "2=Act 2", "3=Act 3", "4=Act 4"}));
    // An unknown book is an error, unlike a book without chapters, which gets the default menus.
    EXPECT_EQ(testing::failure([&] { scope_choices(*library, "gone"); }), "That book isn't in your library anymore.");
}

}  // namespace
}  // namespace quenbar::search
