// The coverage line of a report input.

#include <gtest/gtest.h>

#include "ai/ai_reports/full.h"
#include "ai/ai_reports/input.h"
#include "localization/localization.h"

namespace quenbar::ai_reports {
namespace {

// The optional second field stays unset, so the expected lines rest on number, words, total and
// source alone.
ReportChapterInput chapter(uint32_t number, uint64_t words, uint64_t total, const char* source) {
    return ReportChapterInput{number, std::nullopt, words, total, source};
}

TEST(CoverageLineTest, CountsReadChaptersSampledWordsAndStandIns) {
    struct Case {
        std::vector<ReportChapterInput> chapters;
        uint64_t book_words;
        const char* expected;
    };
    // A chapter counts as read if it has sampled words or a summary stands in for it. In the last
    // row chapters 1 and 2 count and the skipped one does not, giving 2 of 3, while only the 120
    // sampled words are counted against 9000. With nothing read, the 500 words of the book are not
    // mentioned.
    const Case cases[] = {
        {{}, 0, "Book details only. No chapter prose supplied."},
        {{chapter(1, 0, 500, "Skipped"), chapter(2, 0, 0, "Empty")}, 500,
         "Book details only. No chapter prose supplied."},
        {{chapter(1, 300, 300, "Full text"), chapter(2, 0, 0, "Empty")}, 300,
         "1 of 2 chapters · about 300 of 300 manuscript words"},
        {{chapter(1, 120, 4000, "Opening"), chapter(2, 0, 3000, "Summary"), chapter(3, 0, 2000, "Skipped")}, 9000,
         "2 of 3 chapters · about 120 of 9000 manuscript words · 1 via summary · Partial input"},
    };
    for (const Case& c : cases) EXPECT_EQ(coverage_line(c.chapters, c.book_words, false), c.expected);
}

TEST(CoverageLineTest, RefreshUsesTheChaptersTotalsInTheInterfaceLanguage) {
    ReportInput empty{"rev", "stale", {}};
    full::refresh_coverage(empty);
    EXPECT_EQ(empty.summary, "Book details only. No chapter prose supplied.");

    // No book total is passed here: 2500 is the sum of the chapters' 1000 and 1500. The stale
    // summary is replaced and the revision is left alone.
    ReportInput input{"rev", "stale", {chapter(1, 40, 1000, "Full text"), chapter(2, 0, 1500, "Skipped")}};
    full::refresh_coverage(input);
    EXPECT_EQ(input.summary, "1 of 2 chapters · about 40 of 2500 manuscript words · Partial input");
    EXPECT_EQ(input.revision, "rev");
}

TEST(CoverageLineTest, TheShownLineTakesTheInterfaceDigitsAndTheModelsLineKeepsItsOwn) {
    const std::vector<ReportChapterInput> chapters{chapter(1, 3566, 4000, "Opening"), chapter(2, 0, 39569, "Summary")};
    localization::set_language("ar");
    const std::string shown = coverage_line(chapters, 43569, true);
    const std::string sent = coverage_line(chapters, 43569, false);
    // The language is shared by the whole process, so it is put back before the checks; a failed
    // one cannot leave Arabic set for later tests.
    localization::set_language("en");
    // The figures are 2, 3566 and 43. The last is just the start of 43569, which leaves open how
    // the remaining digits are grouped.
    for (const char* figure : {"\u0662", "\u0663\u0665\u0666\u0666", "\u0664\u0663"})
        EXPECT_NE(shown.find(figure), std::string::npos) << figure << " in " << shown;
    EXPECT_EQ(shown.find_first_of("0123456789"), std::string::npos) << shown;
    EXPECT_EQ(sent, "2 of 2 chapters · about 3566 of 43569 manuscript words · 1 via summary · Partial input");
}

}  // namespace
}  // namespace quenbar::ai_reports
