// The series continuity check: the request's material, budget, coverage and user
// message, and the reply reader against fixed replies.

#include <gtest/gtest.h>

#include "shared/safe_json.h"
#include "series/continuity.h"
#include "series/series.h"
#include "support/failure.h"
#include "support/series_library.h"
#include "shared/text_helpers.h"
#include "ai/writing_catalogs.h"

namespace quenbar::series::continuity {
namespace {

using testing::failure;

// One message covers refusals of many kinds: a quote that isn't in the cited book, a single cited
// book, an unknown type, even a missing issues array. The caller can't tell them apart by text.
constexpr const char* no_match =
    "The series report did not include matching passages from two different books for each finding.";
// Expected when the reply holds no JSON at all, such as plain prose or an empty string.
constexpr const char* incomplete = "The model returned an incomplete report. Try again or choose another model.";

// Appends the whole piece each time, so a two-byte letter is never split: repeat("é", 6979) gives
// 6979 characters in 13958 bytes.
std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct SeriesContinuityTest : ::testing::Test {
    testing::SeriesLibrary fixture;
    // Must stay below fixture, since members are initialised in declaration order and this
    // reference is taken from it.
    store::Library& library = *fixture.library;

    // Adds the books in the order given, and the tests rely on that order for labels and request
    // positions. A book may sit in one series only, so each call needs books not used by an
    // earlier one.
    std::string series_of(const std::vector<std::string>& books, const std::string& description = "") {
        const std::string id = create_series(library, "Saga", description).id;
        for (const auto& book : books) add_book(library, id, book);
        return id;
    }
};

// Three books are added but one has no canon, so the request keeps two and numbers its labels over
// those. The second book of the series therefore becomes "Book 1", and coverage still counts it
// against all three.
TEST_F(SeriesContinuityTest, BudgetLabelsCoverageAndMessage) {
    fixture.book("empty", "No canon");
    fixture.book("long", "Long \"one\"");
    fixture.book("short", "Short");
    // "[character] A · bio: " is 21 characters; the rest are two-byte letters.
    fixture.entry("long", "character", "A", R"({"bio":")" + repeat("é", 6979) + R"("})");
    fixture.chapter("short", "s1", "T", 10, repeat("x", 2996));
    // A summary of spaces adds nothing, not even its title, so the material of this book is the
    // first chapter alone.
    fixture.chapter("short", "s2", "Blank", 10, "   ");
    const std::string id = series_of({"empty", "long", "short"});

    const SeriesReviewRequest request = build_input(library, id);
    // Stops the test here on a wrong count, because the lines below index both books.
    ASSERT_EQ(request.books.size(), 2u);
    EXPECT_EQ(request.books[0].label, "Book 1");
    EXPECT_EQ(request.books[0].id, "long");
    EXPECT_EQ(request.books[1].label, "Book 2");
    // The entry is 21 + 6979 = 7000 characters and is cut to 6000. The limit counts characters,
    // not bytes, so no letter is cut in half.
    EXPECT_EQ(text_helpers::scalar_count(request.books[0].material), 6000u);
    // The prefix is 22 bytes because its middle dot takes two. The 6000 - 21 = 5979 letters that
    // remain take two bytes each, and no ellipsis is added.
    EXPECT_EQ(request.books[0].material.size(), 22u + 2 * 5979);
    // "T — " is four characters, so this material is exactly 3000 and comes through whole.
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long strings.
    EXPECT_TRUE(request.books[1].material == "T — " + repeat("x", 2996));
    EXPECT_EQ(request.coverage,
              "Read canon from 2 of 3 books, up to 20 story bible entries and 8 chapter summaries per book. "
              "Longer entries were excerpted.");
    EXPECT_EQ(request.prompt.maxTokens, 1500u);
    EXPECT_DOUBLE_EQ(request.prompt.temperature, 0.2);
    EXPECT_TRUE(request.prompt.jsonOutput);
    const std::string& catalogue = writing_catalogs::text(writing_catalogs::writer_actions(), "seriesContinuity");
    // The catalogue text must come first and be followed by a line break; the citing rule is
    // looked for anywhere in the prompt.
    EXPECT_EQ(request.prompt.system.substr(0, catalogue.size() + 1), catalogue + "\n");
    EXPECT_NE(request.prompt.system.find("Cite two different books for each issue."), std::string::npos);

    // These 29 characters pin the start of the passage: books first, and in each book its label
    // before the material.
    EXPECT_EQ(request.prompt.passage.substr(0, 29), R"({"books":[{"book":"Book 1","m)");
    const std::string file = fixture.dir.file("passage.json");
    // The passage goes through a file so that the quotes in the title and the long material never
    // meet the shell. Python then parses it independently, shows the empty description as None and
    // counts 6000 characters, not bytes.
    testing::write_file(file, request.prompt.passage);
    EXPECT_EQ(testing::run("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                           "print(type(d).__name__, list(d), d[\"description\"], d[\"books\"][0][\"title\"], "
                           "len(d[\"books\"][0][\"material\"]))' " + file),
              "dict ['books', 'description', 'series'] None Long \"one\" 6000\n");
}

TEST_F(SeriesContinuityTest, EntryLinesAndRefusals) {
    fixture.book("a", "A");
    fixture.book("b", "B");
    fixture.book("c", "C");
    // Only text fields with something in them reach the line, trimmed and sorted by key: alpha
    // comes before zeta, while the number, the blank and the list are dropped.
    fixture.entry("a", "character", "Anna", R"({"zeta":" last ","age":41,"blank":"  ","alpha":"first","list":["x"]})");
    // Valid JSON that isn't an object is no error; the entry is reduced to its heading.
    fixture.entry("a", "location", "Town", "[1,2]");
    fixture.chapter("b", "b1", "Opening", 5, "Anna leaves.");
    const std::string id = series_of({"a", "b"}, " About ");
    const SeriesReviewRequest request = build_input(library, id);
    EXPECT_EQ(request.books[0].material, "[character] Anna · alpha: first · zeta: last\n[location] Town");
    EXPECT_EQ(request.books[1].material, "Opening — Anna leaves.");
    EXPECT_EQ(request.coverage,
              "Read canon from 2 of 2 books, up to 20 story bible entries and 8 chapter summaries per book.");
    EXPECT_NE(request.prompt.passage.find(R"("description":"About","series":"Saga"})"), std::string::npos);

    // A series with one book can't reach the minimum of two books with material.
    const std::string lonely = series_of({"c"});
    EXPECT_EQ(failure([&] { build_input(library, lonely); }),
              "Add story bible entries or chapter summaries to at least two books in this series.");
    EXPECT_EQ(failure([&] { build_input(library, "nope"); }), "Series not found");
    // One unreadable entry fails the whole request instead of being skipped. It is added last
    // because no request for this series can succeed afterwards.
    fixture.entry("b", "item", "Key", "{not json");
    EXPECT_EQ(failure([&] { build_input(library, id); }), "A story bible entry could not be read.");
}

TEST(SeriesReviewParse, RepliesAgainstFixedBooks) {
    // Quotes are searched for in the material, so the replies below depend on its exact wording.
    // The two eye colours give a real conflict to cite.
    const std::vector<SeriesReviewBook> books = {
        {"id1", "Book 1", "Dawn", "[character] Anna · eyes: green\nArrival — Anna meets Bram."},
        {"id2", "Book 2", "Dusk", "[character] Anna · eyes: blue"},
    };
    const std::string green = R"({"book":"Book 1","quote":"eyes: green"})";
    // The spaces around this quote are deliberate: quotes are trimmed before the search, so it
    // still matches.
    const std::string blue = R"({"book":"Book 2","quote":" eyes: blue "})";
    // The extra text is placed before the evidence and must bring its own trailing comma.
    const auto issue = [](const std::string& evidence, const std::string& extra = "") {
        return R"({"type":"character","severity":"high","description":"Eye colour","suggestion":" Pick one ",)" +
               extra + R"("evidence":[)" + evidence + "]}";
    };
    const auto reply = [](const std::string& issues) {
        return R"({"issues":[)" + issues + R"(],"summary":" One issue. "})";
    };
    // Accepted rows show the tolerance: prose before the JSON, a third quote from an already cited
    // book, spaces around a severity. Refused rows show the strictness: "Eyes" for "eyes", a space
    // before a label, "High" or "Plot" with a capital, nine quotes or nine issues even when both
    // books are cited.
    const struct {
        std::string reply;
        const char* error;  // null when the reply is read
        // Quotes expected in the single finding. Zero with a null error means a readable reply
        // without findings; refused rows don't use it.
        std::size_t sources;
    } cases[] = {
        {reply(issue(green + "," + blue)), nullptr, 2},
        {"Here is my review:\n" + reply(issue(green + "," + blue)), nullptr, 2},
        {reply(issue(green + "," + blue + R"(,{"book":"Book 1","quote":"Anna meets"})")), nullptr, 3},
        {R"({"issues":[],"summary":"No cross-book continuity issues detected."})", nullptr, 0},
        {reply(issue(R"({"book":"Book 1","quote":"Eyes: green"})" "," + blue)), no_match, 0},
        {reply(issue(R"({"book":"Book 2","quote":"eyes: green"})" "," + blue)), no_match, 0},
        {reply(issue(R"({"book":" Book 1","quote":"eyes: green"})" "," + blue)), no_match, 0},
        {reply(issue(green + R"(,{"book":"Book 1","quote":"Anna meets"})")), no_match, 0},
        {reply(issue(green)), no_match, 0},
        {reply(issue(repeat(green + ",", 8) + blue)), no_match, 0},
        {reply(repeat(issue(green + "," + blue) + ",", 8) + issue(green + "," + blue)), no_match, 0},
        {reply(R"({"type":"plot","severity":"High","description":"x","evidence":[)" + green + "," + blue + "]}"),
         no_match, 0},
        {reply(R"({"type":"plot","severity":" low ","description":"x","evidence":[)" + green + "," + blue + "]}"),
         nullptr, 2},
        {reply(R"({"type":"Plot","severity":"low","description":"x","evidence":[)" + green + "," + blue + "]}"),
         no_match, 0},
        {reply(R"({"type":"plot","severity":"low","description":"  ","evidence":[)" + green + "," + blue + "]}"),
         no_match, 0},
        {reply(issue(R"({"book":"Book 1","quote":"  "})" "," + blue)), no_match, 0},
        {reply(issue(R"({"book":1,"quote":"eyes: green"})" "," + blue)), no_match, 0},
        {reply(R"("not an issue")"), no_match, 0},
        {R"({"summary":"No issues."})", no_match, 0},
        {R"({"issues":[],"summary":"  "})", no_match, 0},
        {R"({"issues":{},"summary":"x"})", no_match, 0},
        {"I could not find any problems.", incomplete, 0},
        {"", incomplete, 0},
    };
    for (const auto& c : cases) {
        if (c.error) {
            EXPECT_EQ(failure([&] { parse_report(books, c.reply); }), c.error) << c.reply;
            continue;
        }
        // Declared outside the assertion so that the parsed report is still there for the checks
        // that follow.
        SeriesReviewResult result;
        ASSERT_NO_THROW(result = parse_report(books, c.reply)) << c.reply;
        if (c.sources == 0) {
            EXPECT_TRUE(result.findings.empty());
            EXPECT_EQ(result.summary, "No cross-book continuity issues detected.");
            continue;
        }
        ASSERT_EQ(result.findings.size(), 1u) << c.reply;
        EXPECT_EQ(result.findings[0].sources.size(), c.sources) << c.reply;
        // The summary keeps its outer spaces, unlike quotes and suggestions, which are trimmed.
        EXPECT_EQ(result.summary, " One issue. ");
    }

    // The issue's own "books" list has no effect: the sources come from the evidence, with id and
    // title taken from the book whose label was cited.
    const SeriesReviewResult read = parse_report(books, reply(issue(green + "," + blue, R"("books":["Dawn"],)")));
    const SeriesReviewFinding& finding = read.findings[0];
    EXPECT_EQ(finding.category, "character");
    EXPECT_EQ(finding.suggestion, "Pick one");
    EXPECT_EQ(finding.sources[1].bookId, "id2");
    EXPECT_EQ(finding.sources[1].title, "Dusk");
    EXPECT_EQ(finding.sources[1].quote, "eyes: blue");
    // A suggestion of the wrong type becomes empty text and doesn't refuse the report, whereas a
    // bad description or quote does.
    const auto bare = parse_report(books, reply(R"({"type":"timeline","severity":"low","description":"d",)"
                                                R"("suggestion":7,"evidence":[)" + green + "," + blue + "]}"));
    EXPECT_EQ(bare.findings[0].suggestion, "");
}

}  // namespace
}  // namespace quenbar::series::continuity
