// The field assistant's request: the entry's filled fields and the paragraphs that name it.

#include <gtest/gtest.h>

#include "bible/bible.h"
#include "ai/story_ai_field.h"
#include "support/failure.h"
#include "support/report_book.h"

namespace quenbar {
namespace {

using testing::failure;

TEST(StoryFieldRequest, ContextAndSourcesFollowTheEntry) {
    testing::ReportBook book;
    // The text lands inside one paragraph element, so the tags within it split the chapter into
    // three paragraphs.
    book.chapter("c1", 0, "One", "Elara sings.</p><p>Then elara laughs.</p><p>Elarasong plays.", 6);
    // The name comes after a thousand other characters, beyond the 700 that are kept of a
    // paragraph, and the paragraph must still be found.
    book.chapter("c2", 1, "Two", std::string(1000, 'x') + " Elara", 2);
    book.chapter("c3", 2, "Three", "Nobody here.", 2);
    book.chapter("c4", 3, "Four", "Elara again.", 2);
    book.chapter("c5", 4, "Five", "And Elara.", 2);
    std::string id;
    {
        // The block releases the lock before the library is handed to the request.
        auto lock = book.library->lock();
        id = bible::insert_entry(lock.connection(), book.book, EntryType::character, "ELARA",
                                 {{"age", " "}, {"mood", "calm"}});
    }
    const auto prompt = story_ai::bible_field_request(*book.library, book.book, id, "mood");
    EXPECT_EQ(prompt.maxTokens, 450u);
    EXPECT_FALSE(prompt.jsonOutput);
    EXPECT_EQ(prompt.system.substr(0, 25), "You are a fiction writing");
    EXPECT_NE(prompt.passage.find("Name: ELARA\n\nAlready filled in:\n"), std::string::npos);
    // The stored age is a single blank. It follows the colon and space untrimmed, so such a field
    // counts as filled.
    EXPECT_NE(prompt.passage.find(":  \n"), std::string::npos);
    // Names match whatever their case, so the lower-case mention is included.
    EXPECT_NE(prompt.passage.find("One: Elara sings.\nOne: Then elara laughs.\nTwo: " + std::string(700, 'x') + "\n"),
              std::string::npos) << prompt.passage;
    EXPECT_NE(prompt.passage.find("Four: Elara again.\nFive: And Elara.\n\nWrite the \""), std::string::npos);
    // Only whole words match; a longer word that starts with the name does not.
    EXPECT_EQ(prompt.passage.find("Elarasong"), std::string::npos);

    EXPECT_EQ(failure([&] { story_ai::bible_field_request(*book.library, book.book, id, "nope"); }),
              "Choose an existing field.");
    // The second book must exist, or the failure could be about a missing book and not about the
    // entry's owner.
    book.sql("INSERT INTO project (id, title, created_at, updated_at) VALUES ('other', 'O', 1, 1)");
    EXPECT_EQ(failure([&] { story_ai::bible_field_request(*book.library, "other", id, "mood"); }),
              "This entry belongs to a different book.");
}

}  // namespace
}  // namespace quenbar
