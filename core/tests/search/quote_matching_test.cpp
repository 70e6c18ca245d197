// A straight quote or apostrophe and its curled forms are one character to every
// literal match: find and replace, the manuscript search and story-bible mentions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/document.h"
#include "draft/find.h"
#include "bible/mentions.h"
#include "search/search.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar {
namespace {

struct Case {
    std::string query;
    std::string text;
    std::vector<std::string> found;
};

// Every pair of forms, both ways, and the characters the quotes must not swallow.
const std::vector<Case>& cases() {
    static const std::vector<Case> table{
        {"it's", "It\u2019s late.", {"It\u2019s"}},
        {"it\u2019s", "It's late.", {"It's"}},
        {"it\u2018s", "it\u2019s and it's", {"it\u2019s", "it's"}},
        {"\"Go\"", "He said \u201CGo\u201D twice.", {"\u201CGo\u201D"}},
        {"\u201CGo\u201D", "He said \"Go\" and \u201Cgo\u201D.", {"\"Go\"", "\u201Cgo\u201D"}},
        {"O'Brien", "O\u2019Brien, O'Brien, O\u2018Brien", {"O\u2019Brien", "O'Brien", "O\u2018Brien"}},
        // A single quote never stands for a double one, nor for the backtick or prime.
        {"it's", "it\"s it`s it\u2032s it\u201Ds", {}},
        {"\"", "a \u2019 b", {}},
        // Neighbouring pattern syntax stays literal around the quote classes.
        {"['x']", "[\u2018x\u2019]", {"[\u2018x\u2019]"}},
        {"a'.*", "a\u2019.* a'bc", {"a\u2019.*"}},
    };
    return table;
}

std::vector<std::string> texts(const std::string& text, const std::vector<find::ByteRange>& ranges) {
    std::vector<std::string> out;
    for (const auto& [start, end] : ranges) out.push_back(text.substr(start, end - start));
    return out;
}

TEST(QuoteMatchingTest, FindAndReplaceMatchEveryForm) {
    for (const Case& c : cases()) {
        const find::Matcher matcher(c.query, false);
        EXPECT_EQ(texts(c.text, find::regex_matches(matcher, c.text)), c.found) << c.query << " in " << c.text;
    }
    // Case still counts when asked to, quotes or not.
    const find::Matcher exact("It's", true);
    EXPECT_EQ(texts("it\u2019s It\u2019s", find::regex_matches(exact, "it\u2019s It\u2019s")),
              std::vector<std::string>{"It\u2019s"});
}

TEST(QuoteMatchingTest, MentionsFindEveryFormOfAName) {
    std::vector<std::string> found;
    const std::string text = "O\u2019Brien met O'Brien and O\u2018Briens.";
    for (const auto& span : bible::match_names(mentions::sorted_names("O'Brien", "Mr O\u2019Brien"), text))
        found.push_back(text.substr(span.start, span.end - span.start));
    EXPECT_EQ(found, (std::vector<std::string>{"O\u2019Brien", "O'Brien"}));
}

TEST(QuoteMatchingTest, ManuscriptSearchCountsAndHighlightsEveryForm) {
    auto library = store::open_library(":memory:");
    {
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO project (id, title, created_at, updated_at) VALUES ('book', 'B', 1, 1)");
        store::execute(lock.connection(),
                       "INSERT INTO chapter (id, project_id, title, position, content_html, created_at, updated_at) "
                       "VALUES ('ch', 'book', 'One', 0, ?1, 1, 1)",
                       {std::string("<p>It\u2019s late. It's later. It\"s not.</p>")});
    }
    const SearchResults results = search::search_project(*library, "book", "it's", {}, std::nullopt);
    ASSERT_EQ(results.groups.size(), 1u);
    const SearchHit& hit = results.groups[0].hits[0];
    EXPECT_EQ(hit.matchLabel, "· 2 matches");
    // The excerpt opens with the chapter's title; the mark covers the curled form.
    EXPECT_EQ(hit.excerpt.rfind("One It\u2019s late.", 0), 0u);
    ASSERT_TRUE(hit.highlight);
    EXPECT_EQ(hit.highlight->start, 4u);
    EXPECT_EQ(hit.highlight->end, 8u);
    ASSERT_TRUE(hit.reveal);
    EXPECT_EQ(hit.reveal->end, 4u);
}

}  // namespace
}  // namespace quenbar
