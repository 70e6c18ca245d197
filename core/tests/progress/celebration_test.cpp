/*
 * Checks the celebration built when a writer finishes a chapter: its wording, its three stats and
 * its share link. Each test makes a small chapter summary, hands it to chapter_complete with a
 * milestone and a book title, and compares the returned fields. The link test also uses a
 * temporary folder and a Python process to read the link back.
 */
#include <gtest/gtest.h>

#include "progress/celebration.h"
#include "support/temp_dir.h"

namespace quenbar::celebration {
namespace {

// Position is zero-based, so the default of 0 stands for the book's first chapter.
ChapterSummary chapter(const std::string& title, uint64_t words, uint32_t position = 0) {
    return ChapterSummary{.id = "c", .projectId = "b", .title = title, .position = position, .wordCount = words};
}

// Read time is the word count over 250 words a minute, rounded up: 250 gives 1 min, 251 gives 2,
// and 12480 / 250 = 49.92 gives 50. Zero words stay at 0 min.
TEST(CelebrationTest, WordsAndReadTime) {
    struct Case {
        uint64_t words;
        std::string count_text;
        std::string read_time;
    };
    for (const Case& c : std::vector<Case>{{0, "0 words", "0 min"},
                                           {1, "1 word", "1 min"},
                                           {250, "250 words", "1 min"},
                                           {251, "251 words", "2 min"},
                                           {12480, "12,480 words", "50 min"}}) {
        const Celebration done = chapter_complete(Milestone::chapterComplete, chapter("Ch", c.words), "Book");
        EXPECT_EQ(done.line, "You finished \"Ch\". " + c.count_text + " closer to a finished novel.") << c.words;
        ASSERT_EQ(done.stats.size(), 3u);
        EXPECT_EQ(done.stats[0].label, "Words");
        // The stat holds the number alone, so the expected text is cut at its first blank: "12,480
        // words" becomes "12,480".
        EXPECT_EQ(done.stats[0].value, c.count_text.substr(0, c.count_text.find(' ')));
        EXPECT_EQ(done.stats[1].label, "Read time");
        EXPECT_EQ(done.stats[1].value, c.read_time) << c.words;
        EXPECT_EQ(done.shareText, "Just finished a chapter of Book: " + c.count_text + ". Writing with @Quenbar.");
    }
}

TEST(CelebrationTest, MilestoneChoosesTheHeadlineAndPositionCountsFromOne) {
    const Celebration first = chapter_complete(Milestone::firstChapterComplete, chapter("A", 3, 0), "B");
    EXPECT_EQ(first.milestone, Milestone::firstChapterComplete);
    EXPECT_EQ(first.headline, "You finished your first chapter.");
    EXPECT_EQ(first.stats[2].label, "Chapter");
    EXPECT_EQ(first.stats[2].value, "#1");

    const Celebration later = chapter_complete(Milestone::chapterComplete, chapter("A", 3, 6), "B");
    EXPECT_EQ(later.headline, "Chapter complete.");
    EXPECT_EQ(later.stats[2].value, "#7");
}

TEST(CelebrationTest, TheShareLinkEncodesEveryByteButTheKeptSet) {
    const Celebration plain = chapter_complete(Milestone::chapterComplete, chapter("x", 1), "A, B");
    EXPECT_EQ(plain.shareUrl,
              "https://x.com/intent/tweet?text="
              "Just%20finished%20a%20chapter%20of%20A%2C%20B%3A%201%20word.%20Writing%20with%20%40Quenbar.");

    // Left raw, the &, # and % would cut or garble the query. The title serves as the book title
    // too, because the share text names the book and not the chapter.
    const std::string title = "L'\u00C9t\u00E9 \"s\u00E9v\u00E8re\" (*!~_-) & #1 / 100%";
    const Celebration odd = chapter_complete(Milestone::chapterComplete, chapter(title, 2), title);
    EXPECT_EQ(odd.line, "You finished \"" + title + "\". 2 words closer to a finished novel.");
    const std::string query = odd.shareUrl.substr(odd.shareUrl.find("?text=") + 6);
    // Letters, digits and these marks may stay as they are; % is in the list because it starts
    // each escape.
    EXPECT_EQ(query.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!'()*-._~%"),
              std::string::npos);
    // Python's own URL reader turns the link back into the share text.
    const testing::TempDir dir;
    testing::write_file(dir.file("url"), odd.shareUrl);
    const std::string decoded = testing::run(
        "python3 -c 'import sys, urllib.parse; "
        "url = open(sys.argv[1], encoding=\"utf-8\").read(); "
        "sys.stdout.buffer.write(urllib.parse.parse_qs(urllib.parse.urlsplit(url).query)[\"text\"][0].encode())' " +
        dir.file("url"));
    EXPECT_EQ(decoded, odd.shareText);
}

}  // namespace
}  // namespace quenbar::celebration
