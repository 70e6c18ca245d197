/*
 * Covers the path of a sentence completion: the text before the cursor is sorted into a kind, a
 * prompt is built for it, and the model's reply is filtered against that same text. The kind sets
 * the word limit, so a change to the classification also changes which replies are kept.
 * Classification and filtering are tested on plain strings, while the prompt tests need a library
 * with a book, a chapter and story bible entries.
 */
#include <gtest/gtest.h>

#include "ai/completion_filter.h"
#include "store/core_error.h"
#include "store/connection.h"
#include "support/tracker_library.h"
#include "ai/writing_ai/completion.h"
#include "ai/writing_catalogs.h"

namespace quenbar::completion_filter {
namespace {

TEST(CompletionContext, ClassifiesTheLastLine) {
    // An unpaired quote mark outweighs a full stop, so He ran." counts as dialogue. Apostrophes
    // take part: the single one in "It wasn't" reads as an open quote, while the two in "wasn't"
    // and "don't" cancel out. One line break at the end is ignored, but a blank last line is
    // treated like empty text and gives SENTENCE_CONTINUATION.
    const struct {
        const char* text;
        const char* kind;
    } cases[] = {
        {"She said, \"Wait", "DIALOGUE_CONTENT"},
        {"It wasn't", "DIALOGUE_CONTENT"},
        {"It wasn't me, I don't know", "SENTENCE_CONTINUATION"},
        {"\"Go,\" she said", "DIALOGUE_ATTR_OPEN"},
        {"\"Go,\" she said in", "DIALOGUE_ATTR_PREP"},
        {"\"Go,\" she said.", "SENTENCE_START"},
        {"\"Run.\"", "SENTENCE_START"},
        {"\u201CRun.\u201D", "SENTENCE_START"},
        {"He ran.\"", "DIALOGUE_CONTENT"},
        {"The door stood open and the wind came in", "SENTENCE_CONTINUATION"},
        {"She said nothing for a long while and then she", "SENTENCE_CONTINUATION"},
        {"", "SENTENCE_CONTINUATION"},
        {"It ended.\n\n", "SENTENCE_CONTINUATION"},
        {"First line\nIt ended.\n", "SENTENCE_START"},
        {"It ended.\r\n", "SENTENCE_START"},
        {"Done!  ", "SENTENCE_START"},
        {"He WHISPERED", "DIALOGUE_ATTR_OPEN"},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_context(c.text), c.kind) << c.text;
}

TEST(CompletionFilter, KeepsOneCleanLineOrNothing) {
    const std::optional<std::string> none;
    // A reply is either returned with its leading space settled or dropped whole. The space is
    // added between two words, but not after an open parenthesis, white space, a dash or Japanese
    // text, nor before a comma. The repeated-words check ignores case: sharing "He walked into
    // the" with the context passes, while the longer "he walked into the old house" rejects the
    // reply. The thirty-word case is 26 letters plus four pairs; adding "ee" makes 31.
    const struct {
        const char* name;
        const char* context;
        const char* raw;
        std::optional<std::string> shown;
    } cases[] = {
        {"first line, quotes off, space added", "The sky went dark and", "\n\n  \"the rain kept falling\"  \nMore",
         " the rain kept falling"},
        {"blank", "and", " \n\t ", none},
        {"quotes only", "and", "\"``\"", none},
        {"json", "and", "{\"text\":\"x\"}", none},
        {"html", "and", "<p>the rain</p>", none},
        {"list", "and", "[the rain]", none},
        {"open paren before", "He waved (", "only once", "only once"},
        {"comma first", "He waved", ", slowly", ", slowly"},
        {"after white space", "He waved ", "slowly", "slowly"},
        {"after Japanese", "\u5f7c\u306f", "\u8d70\u3063\u305f", "\u8d70\u3063\u305f"},
        {"after a dash", "He waved\u2014", "then ran", "then ran"},
        {"empty context", "", "Once upon a time", "Once upon a time"},
        {"prep ends with stop", "\"Go,\" she said in", "a hushed tone.", none},
        {"prep stop not at end", "\"Go,\" she said in", "a tone, low. and hushed", " a tone, low. and hushed"},
        {"prep seven words", "\"Go,\" she said in", "a very low and very hushed tone", none},
        {"echo of last words", "She looked at the Door", "the door", none},
        {"five repeated words", "He walked into the old house again.", "Then he walked Into The Old House slowly", none},
        {"four repeated words", "He walked into the old house.", "He walked into the garden", " He walked into the garden"},
        {"over thirty words", "He ran and",
         "a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb cc dd ee", none},
        {"thirty words", "He ran and", "a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb cc dd", 
         " a b c d e f g h i j k l m n o p q r s t u v w x y z aa bb cc dd"},
    };
    for (const auto& c : cases) EXPECT_EQ(filter_completion(c.context, c.raw), c.shown) << c.name;
}

TEST(CompletionFilter, CeilingIsThreeTimesTheWordLimit) {
    // A sentence start may keep 14 words, so 42 pass the filter and 43 do not.
    std::string words;
    // Each round leaves a space at the end, so adding "w" below makes a 43rd word instead of
    // lengthening the last one.
    for (int i = 0; i < 42; ++i) words += "w ";
    EXPECT_TRUE(filter_completion("It ended.", words).has_value());
    EXPECT_FALSE(filter_completion("It ended.", words + "w").has_value());
    // Ties the numbers above to the policy: 3 × 14 = 42. If the limit is changed there, both word
    // counts in this test must follow.
    EXPECT_EQ(writing_catalogs::writing_policy()["limits"]["SENTENCE_START"], 14);
}

// A library with a single chapter, so an UPDATE without a WHERE clause changes just the row under
// test.
struct CompletionBook : testing::TrackerLibrary {
    CompletionBook() : TrackerLibrary({"One"}) {}
    void sql(const std::string& statement, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), statement, params);
    }
    WritingPrompt request(const std::string& text) { return writing_ai::completion_request(*library, chapters[0], text); }
};

TEST(CompletionRequest, GenreSummaryBibleAndTask) {
    CompletionBook book;
    // With language "und", no summary and no bible entries, the context lines drop out and the
    // passage opens directly with the task.
    book.sql("UPDATE project SET genre='Fantasy Romance', manuscript_language='und'");
    auto prompt = book.request("She ran");
    EXPECT_NE(prompt.system.find("app.\nBalance vivid world-detail"), std::string::npos);
    // A search backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(prompt.passage.rfind("FRAGMENT TASK:\nComplete this sentence fragment", 0), 0u);
    EXPECT_TRUE(prompt.passage.ends_with("\n\nCOMPLETE:\nShe ran"));
    EXPECT_EQ(prompt.maxTokens, 35u);
    EXPECT_DOUBLE_EQ(prompt.temperature, 0.82);
    EXPECT_FALSE(prompt.jsonOutput);

    // With the slash the genre text no longer brings in the guidance line: the system prompt goes
    // from "app." straight to an empty line.
    book.sql("UPDATE project SET genre='Fantasy / Romance', manuscript_language='fr'");
    // 450 characters are stored and 400 are expected in the prompt, so the summary is cut.
    book.sql("UPDATE chapter SET summary=?1", {std::string(450, 's')});
    // Only entries whose name occurs in the text are listed. "Ann" qualifies because it is part of
    // "Annabel", and "Bo" does not occur. Annabel comes first although Ann was inserted earlier.
    for (const char* name : {"Ann", "Bo", "Annabel"})
        book.sql("INSERT INTO story_bible_entry(id,project_id,type,name,data,created_at,updated_at) "
                 "VALUES(?1,?2,'character',?1,'{\"role\":\"x\"}',1,1)",
                 {std::string(name), book.book});
    prompt = book.request("It ended.\nAnnabel smiled.");
    EXPECT_NE(prompt.system.find("app.\n\nComplete the writer's"), std::string::npos);
    EXPECT_EQ(prompt.passage, "Manuscript language: fr\nChapter summary: " + std::string(400, 's') +
                                  "\nStory bible:\nAnnabel: {\"role\":\"x\"}\nAnn: {\"role\":\"x\"}\nFRAGMENT TASK:\n" +
                                  "Write the first words of the next sentence (8–14 words). Vary structure. Action, "
                                  "reaction, or sensory detail. Start with a capital letter.\n\nCOMPLETE:\nIt ended.\nAnnabel smiled.");
    // The token allowance follows the kind of context: 45 for a new sentence here, 35 for the
    // fragment above.
    EXPECT_EQ(prompt.maxTokens, 45u);
}

TEST(CompletionRequest, UnknownChapterIsAStorageError) {
    CompletionBook book;
    try {
        writing_ai::completion_request(*book.library, "nope", "x");
        FAIL();
    } catch (const CoreError& e) {
        // The error's kind is compared, not its message, so the wording can change without
        // breaking this test.
        EXPECT_EQ(e.kind(), CoreError::Kind::Storage);
    }
}

}  // namespace
}  // namespace quenbar::completion_filter
