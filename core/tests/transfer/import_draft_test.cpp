/*
 * Drives chapter detection and the editable import draft from small inputs up to a whole novel.
 * The detection tests hand block lists straight to chapter_lines and split_chapters, while the
 * draft tests go through load_source and compare the view that each call returns. A draft keeps
 * its state between calls, so a chapter index always refers to the list as the previous join,
 * split or removal left it. The detection note set by split_chapters reappears in the draft's
 * summary, which ties the two halves together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/headings.h"
#include "transfer/import/draft.h"
#include "sample_text.h"
#include "transfer/import/review.h"
#include "transfer/import/source.h"
#include "transfer/import/text_reader.h"
#include "transfer/split.h"
#include "store/library.h"
#include "support/temp_dir.h"

namespace quenbar::import {
namespace {

using Kind = ImportBlock::Kind;

ImportBlock paragraph(const std::string& text) { return {{{text, false, false}}, Kind::paragraph, 1}; }
ImportBlock heading(const std::string& text, uint8_t level) { return {{{text, false, false}}, Kind::heading, level}; }
ImportBlock scene_break() { return {{}, Kind::sceneBreak, 1}; }

// Gives n one-letter words with a single space between them, so words(3) is "w w w" and the word
// count is exactly n.
std::string words(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += (i ? " w" : "w");
    return text;
}

// Reduces a split to its titles, so one comparison checks number, order and wording.
std::vector<std::string> titles(const split::ChapterSplit& split) {
    std::vector<std::string> out;
    for (const auto& c : split.chapters) out.push_back(c.title);
    return out;
}

// Takes pasted text through the same load_source entry that files use. Each call makes a new
// draft, so edits in one test cannot reach another.
std::shared_ptr<ImportDraft> paste(const std::string& text) {
    return load_source(ImportSource{ImportSource::text{text}});
}

// A strong line names a chapter by itself; a weak one is a bare number such as "XII" or "12.",
// which could also be ordinary text.
TEST(ChapterLines, StrongWeakAndRejected) {
    struct Case {
        std::string line;
        bool candidate;
        bool weak;
        std::string title;
    };
    // "IIII" is no well-formed roman numeral and "12345" has too many digits, so both are
    // rejected, while "007" loses its zeros and becomes "Chapter 7". The two long lines pin the
    // length limit: "Chapter 1 " is 10 characters, so 70 more make 80, which passes, and 71 more
    // make 81, which does not.
    const std::vector<Case> cases{
        {"Chapter 4: The Storm", true, false, "Chapter 4: The Storm"},
        {"CHAPTER  TWELVE", true, false, "CHAPTER TWELVE"},
        {"Prologue", true, false, "Prologue"},
        {"IV. The Return", true, false, "IV. The Return"},
        {"IIII. Something", false, false, ""},
        {"XII", true, true, "XII"},
        {"12.", true, true, "Chapter 12"},
        {"007", true, true, "Chapter 7"},
        {"12345", false, false, ""},
        {"第十章", true, false, "第十章"},
        {"제3장", true, false, "제3장"},
        {"Chapter 1 " + std::string(70, 'x'), true, false, "Chapter 1 " + std::string(70, 'x')},
        {"Chapter 1 " + std::string(71, 'x'), false, false, ""},
        {"It was a dark night.", false, false, ""},
    };
    for (const Case& c : cases) {
        // The leading scene break moves the line to index 1, which shows that the index counts
        // blocks of every kind, not just paragraphs.
        const auto lines = headings::chapter_lines({scene_break(), paragraph(c.line)});
        // This must be an ASSERT, because lines[0] is read below and would not exist if detection
        // found nothing.
        ASSERT_EQ(lines.size(), c.candidate ? 1u : 0u) << c.line;
        if (!c.candidate) continue;
        EXPECT_EQ(lines[0].index, 1u);
        EXPECT_EQ(lines[0].weak, c.weak) << c.line;
        EXPECT_EQ(lines[0].title, c.title);
    }
}

TEST(ChapterDetection, ModesFrontMatterAndFallbacks) {
    EXPECT_TRUE(split::split_chapters({}, true).chapters.empty());
    EXPECT_TRUE(split::split_chapters({scene_break()}, true).chapters.empty());
    // With no breaks at all, the length of the text picks the title: 15 words give "Chapter 1" and
    // 25 give "Front Matter", so the cutoff lies between them.
    EXPECT_EQ(titles(split::split_chapters({paragraph(words(15))}, false)), std::vector<std::string>{"Chapter 1"});
    const auto front = split::split_chapters({paragraph(words(25))}, false);
    EXPECT_EQ(titles(front), std::vector<std::string>{"Front Matter"});
    EXPECT_EQ(front.detection_note, "No chapter breaks were found, so this is one chapter.");

    // Only level 1 breaks here. "Sub" stays in the first chapter as text, so its count is "a b",
    // "Sub" and "c", 4 words in all. The blank heading still breaks, and takes its title from its
    // position, 2.
    const auto by_headings = split::split_chapters(
        {heading("One", 1), paragraph("a b"), heading("Sub", 2), paragraph("c"), heading("  ", 1), paragraph("d")}, true);
    EXPECT_EQ(titles(by_headings), (std::vector<std::string>{"One", "Chapter 2"}));
    EXPECT_EQ(by_headings.chapters[0].word_count, 4u);
    EXPECT_EQ(by_headings.detection_note, "Chapters came from the headings in your file.");

    // Without a level 1 heading, level 2 becomes the breaking level, and "C" at level 3 stays
    // inside "B".
    const auto second_level = split::split_chapters(
        {heading("A", 2), paragraph("x"), heading("B", 2), paragraph("y"), heading("C", 3), paragraph("z")}, true);
    EXPECT_EQ(titles(second_level), (std::vector<std::string>{"A", "B"}));

    // Two strong chapter lines beat a single heading. The heading and the 18 words above "Chapter
    // 1" are too short for a Front Matter chapter, and they are not counted in the first chapter
    // either.
    const auto lines_win = split::split_chapters({heading("Title", 1), paragraph(words(18)), paragraph("Chapter 1"),
                                                  paragraph("x"), paragraph("3"), paragraph("Chapter 2"), paragraph("y")},
                                                 true);
    EXPECT_EQ(titles(lines_win), (std::vector<std::string>{"Chapter 1", "Chapter 2"}));
    EXPECT_EQ(lines_win.chapters[0].word_count, 2u);  // the weak "3" stays as text
    EXPECT_EQ(lines_win.detection_note, "Chapters were found from the chapter lines in your text.");

    // With no strong line in the text, the weak numbers do become breaks, unlike the "3" above.
    const auto numbers = split::split_chapters({paragraph("1"), paragraph("a"), paragraph("2"), paragraph("b")}, false);
    EXPECT_EQ(titles(numbers), (std::vector<std::string>{"Chapter 1", "Chapter 2"}));

    // Splitting at both headings would leave two chapters without text, so the result falls back
    // to one chapter that keeps both headings as blocks.
    const auto empty_headings = split::split_chapters({heading("A", 1), heading("B", 1)}, true);
    ASSERT_EQ(titles(empty_headings), std::vector<std::string>{"Chapter 1"});
    EXPECT_EQ(empty_headings.chapters[0].blocks.size(), 2u);
}

TEST(ChapterDetection, ALoneTopHeadingAboveChaptersTitlesTheBook) {
    // "The Book" is the only level 1 heading and stands above two level 2 headings, so it moves to
    // the title and the breaks come from level 2. The short "by Ann" gets no chapter of its own.
    const auto titled = split::split_chapters({heading("The Book", 1), paragraph("by Ann"), heading("One", 2),
                                               paragraph("a b"), heading("Two", 2), paragraph("c")},
                                              true);
    EXPECT_EQ(titles(titled), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(titled.title, "The Book");
    EXPECT_EQ(titled.detection_note, "Chapters came from the headings in your file.");

    // Below the chapters it is a part heading: it stays in the text and names nothing.
    const auto part = split::split_chapters(
        {heading("One", 2), paragraph("a"), heading("Part Two", 1), paragraph("b"), heading("Two", 2), paragraph("c")},
        true);
    EXPECT_EQ(titles(part), (std::vector<std::string>{"One", "Two"}));
    // The three blocks are "a", the part heading and "b". The chapter's own heading became its
    // title and is not repeated among them.
    EXPECT_EQ(part.chapters[0].blocks.size(), 3u);
    EXPECT_FALSE(part.title);

    // One heading of the next level is not a set of chapters.
    const auto single = split::split_chapters({heading("Book", 1), paragraph("a"), heading("Only", 2), paragraph("b")}, true);
    // "Only" stays as text inside "Book". A heading used as a chapter title does not also name the
    // book.
    EXPECT_EQ(titles(single), std::vector<std::string>{"Book"});
    EXPECT_FALSE(single.title);

    // Level-3 headings never break, so a lone second-level heading still does.
    const auto third = split::split_chapters({heading("Book", 2), paragraph("a"), heading("Night", 3), paragraph("b"),
                                              heading("Day", 3), paragraph("e")},
                                             true);
    EXPECT_EQ(titles(third), std::vector<std::string>{"Book"});
    EXPECT_FALSE(third.title);
}

TEST(ImportDraftReview, LabelsAdviceAndLimits) {
    // The chapter lines turn into titles and leave the word count, so only "one two" and "three"
    // add up to the 3 words in the summary.
    auto draft = paste("Chapter 1\none two\nChapter 2\nthree\n");
    DraftView view = draft->review();
    EXPECT_EQ(view.countLabel, "2 chapters");
    EXPECT_EQ(view.summary, "· 3 words. Chapters were found from the chapter lines in your text.");
    EXPECT_EQ(view.importLabel, "Import 2 chapters");
    ASSERT_EQ(view.chapters.size(), 2u);
    EXPECT_EQ(view.chapters[0].joinTooltip, "Nothing above to join this to");
    EXPECT_EQ(view.chapters[1].joinTooltip, "Join into \"Chapter 1\"");
    EXPECT_EQ(view.chapters[1].words, "1 word");
    EXPECT_TRUE(view.importable);

    // Builds a fresh draft for each size. The advice starts above 5,000 words, not at it.
    const auto one = [](std::size_t n) { return paste(words(n))->review(); };
    EXPECT_FALSE(one(5000).oneChapterTitle);
    EXPECT_EQ(one(5001).oneChapterTitle, "This came in as one chapter");

    std::string many;
    // One chapter over the limit of 400. The view still lists the problem, but the draft can no
    // longer be imported.
    for (int i = 1; i <= 401; ++i) many += "Chapter " + std::to_string(i) + "\nword\n";
    const DraftView too_many = paste(many)->review();
    EXPECT_EQ(too_many.tooMany, "Too many chapters (max 400)");
    EXPECT_FALSE(too_many.importable);

    // "<p>" and "</p>" take 7 units; an emoji counts twice.
    const std::string emoji = "\xF0\x9F\x98\x80";
    std::string big;
    // The limit is 3,500,000 units. (3,500,000 - 7) / 2 rounds down to 1,749,996 emoji, or
    // 3,499,992 units; with one "x" and the 7 tag units that is exactly the limit, and "xx" goes
    // one over. The closing newline adds nothing.
    for (std::size_t i = 0; i < (review::size_limit - 7) / 2; ++i) big += emoji;
    EXPECT_TRUE(paste(big + "x\n")->review().importable);
    const DraftView over = paste(big + "xx\n")->review();
    EXPECT_EQ(over.tooLarge,
              "This manuscript is 3,500,001 characters, over the 3,500,000 import limit. Split it into two projects and "
              "import each.");
}

TEST(ImportDraftReview, JoinSplitRenameLeaveOutAndParagraphs) {
    // Chapter 2 gets three blocks, "two", a scene break and 100 x's, so the splits below have both
    // kinds of block to start from.
    auto draft = paste("Chapter 1\none\nChapter 2\ntwo\n* * *\n" + std::string(100, 'x') + "\nChapter 3\nthree\n");
    // The first chapter has nothing above it and a split before block 0 would leave an empty part,
    // so both calls return the draft unchanged.
    EXPECT_EQ(draft->join_chapter(0).chapters.size(), 3u);
    EXPECT_EQ(draft->split_chapter(1, 0).chapters.size(), 3u);
    // The new chapter starts at the scene break, which has no words to make a title from, hence
    // "New chapter". The next split starts at the x's and uses their first 60 characters.
    DraftView view = draft->split_chapter(1, 1);
    ASSERT_EQ(view.chapters.size(), 4u);
    EXPECT_EQ(view.chapters[2].title, "New chapter");
    view = draft->split_chapter(2, 1);
    EXPECT_EQ(view.chapters[3].title, std::string(60, 'x'));
    view = draft->rename_chapter(0, "  ");
    EXPECT_EQ(view.chapters[0].title, "Chapter 1");
    view = draft->rename_chapter(0, "  Start ");
    EXPECT_EQ(view.chapters[0].title, "Start");
    // There are five chapters by now, and joining index 1 upward leaves four. The joined title is
    // kept as a level 3 heading, so its two words count: "one", "Chapter 2" and "two" make 4.
    view = draft->join_chapter(1);
    ASSERT_EQ(view.chapters.size(), 4u);
    const auto contents = draft->chapters();
    EXPECT_EQ(contents[0].html, "<p>one</p><h3>Chapter 2</h3><p>two</p>");
    EXPECT_EQ(contents[0].wordCount, 4u);
    view = draft->leave_out_chapter(3);
    EXPECT_EQ(view.chapters.size(), 3u);
    // Chapter 1 is now the one that holds just the scene break, listed as three dots. As the first
    // block it offers no split.
    EXPECT_EQ(draft->paragraphs(1).paragraphs.at(0).text, "· · ·");
    EXPECT_FALSE(draft->paragraphs(1).paragraphs.at(0).canSplit);
    // An index past the last chapter gives an empty list, not an exception.
    EXPECT_TRUE(draft->paragraphs(9).paragraphs.empty());

    std::string long_chapter = "Chapter 1\n";
    // 41 paragraphs are one more than the list shows, so 40 are listed and the remaining 1 is put
    // into the note.
    for (int i = 0; i < 41; ++i) long_chapter += "p\n";
    const DraftParagraphs listed = paste(long_chapter + "Chapter 2\nq\n")->paragraphs(0);
    EXPECT_EQ(listed.paragraphs.size(), 40u);
    EXPECT_EQ(listed.more, "…and 1 more paragraphs. A break further in is easier to make in the editor.");
}

TEST(ImportDraftReview, HardWrappedTextRejoinedOnce) {
    // The sample book's novel, a hard-wrapped text of Project Gutenberg.
    testing::TempDir dir;
    const std::string path = dir.file("a-study-in-scarlet.txt");
    testing::write_file(path, std::string(embedded::sample_novel()));
    auto draft = load_source(ImportSource{ImportSource::file{path}});
    DraftView view = draft->review();
    EXPECT_TRUE(view.hardWrapped);
    // Detecting again first rejoins the wrapped lines, which clears the flag. The second call
    // below must find nothing more to join and give the same number of chapters.
    view = draft->detect_chapters();
    EXPECT_FALSE(view.hardWrapped);
    std::size_t chapter_lines = 0;
    for (const auto& chapter : view.chapters)
        if (chapter.title.starts_with("CHAPTER")) ++chapter_lines;
    EXPECT_EQ(chapter_lines, 14u);
    const DraftView again = draft->detect_chapters();
    EXPECT_EQ(again.chapters.size(), view.chapters.size());
    // Looks the chapter up by title, since text ahead of it can shift its index. Finding the
    // opening and closing words in one paragraph proves that the wrapped lines were joined.
    for (uint32_t i = 0; i < view.chapters.size(); ++i) {
        if (view.chapters[i].title != "CHAPTER I. MR. SHERLOCK HOLMES.") continue;
        const std::string first = draft->paragraphs(i).paragraphs.at(0).text;
        EXPECT_TRUE(first.starts_with("In the year 1878 I took my degree")) << first;
        EXPECT_TRUE(first.ends_with("at once entered upon my new duties.")) << first;
    }
}

}  // namespace
}  // namespace quenbar::import
