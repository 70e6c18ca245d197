/*
 * Follows the sample book from raw text to a stored project. Lines are joined into styled
 * paragraphs, paragraphs are closed into chapters, and a whole text is split by its headings
 * before the finished book is added to an in-memory library. The two closing steps each empty the
 * list they consume and append to the list they fill, so a caller can go on using the same
 * vectors. Chapter titles come from a fixed list by position, not from the headings in the text.
 */
#include <gtest/gtest.h>

#include "transfer/sample.h"
#include "library/books.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::sample {
namespace {

using blocks::StyledBlock;
using blocks::StyledRun;

TEST(SampleParagraph, LinesJoinAndUnderscoresBecomeItalics) {
    std::vector<StyledBlock> paragraphs;
    std::vector<std::string> lines;
    // With no lines gathered nothing is added, so a row of blank lines leaves no empty paragraphs
    // behind.
    close_paragraph(lines, paragraphs);
    EXPECT_TRUE(paragraphs.empty());

    // The underscores are removed and split the text into three runs, while the line break becomes
    // a single space inside the last one.
    lines = {"I _knew_ you came", "from Afghanistan."};
    close_paragraph(lines, paragraphs);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].kind, StyledBlock::Kind::paragraph);
    EXPECT_EQ(paragraphs[0].runs, (std::vector<StyledRun>{
                                      {"I ", false, false}, {"knew", true, false}, {" you came from Afghanistan.", false, false}}));
}

TEST(SampleParagraph, ChapterTakesTheNextTitleItsHtmlAndWords) {
    std::vector<StyledBlock> paragraphs{{{{"One two", false, false}}}, {{{"three", true, false}}}};
    std::vector<store::NewChapter> made;
    close_chapter(paragraphs, made);
    // A chapter without paragraphs is still added and still uses up a title, with empty HTML and
    // no words.
    std::vector<StyledBlock> none;
    close_chapter(none, made);
    EXPECT_TRUE(paragraphs.empty());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].title, "Mr. Sherlock Holmes");
    EXPECT_EQ(made[0].content_html, "<p>One two</p><p><em>three</em></p>");
    EXPECT_EQ(made[0].word_count, 3u);
    EXPECT_EQ(made[1].title, "The Science of Deduction");
    EXPECT_EQ(made[1].content_html, "");
    EXPECT_EQ(made[1].word_count, 0u);
}

TEST(SampleSplit, HeadingsParagraphsAndTheEndOfTheText) {
    // The text before PART I, the "CHAPTER 0." line included, yields no chapter. Text under a part
    // heading waits for the chapter that follows. The capitalised title line is dropped whether or
    // not a blank line comes before it, and the end marker cuts off the licence words.
    const std::string text =
        "Title page\r\nCHAPTER 0.\r\n\r\nPART I.\r\n(_A reprint._)\r\n\r\n"
        "CHAPTER I.\r\nMR. HOLMES.\r\n\r\n\r\nFirst line\r\n  second line  \r\n\r\n\r\n\r\nNext.\r\n"
        "PART II.\r\n_The Saints._\r\n\r\nCHAPTER I.\r\n\r\nON THE PLAIN.\r\nPlain text.\r\n"
        "*** END OF THE PROJECT GUTENBERG EBOOK ***\r\nLicence words.\r\n";
    const auto chapters = split_chapters(text);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0].content_html, "<p>(<em>A reprint.</em>)</p><p>First line second line</p><p>Next.</p>");
    EXPECT_EQ(chapters[1].content_html, "<p><em>The Saints.</em></p><p>Plain text.</p>");
    EXPECT_EQ(chapters[1].title, "The Science of Deduction");
}

TEST(SampleBook, ArrivesOnceWithItsFourteenChapters) {
    auto library = store::open_library(":memory:");
    const auto first = add_sample_book(*library);
    EXPECT_TRUE(first.added);
    const auto& book = first.book;
    EXPECT_EQ(book.title, "A Study in Scarlet");
    EXPECT_TRUE(book.isSample);
    EXPECT_EQ(book.manuscriptLanguage, "en");
    EXPECT_EQ(book.genre, "Mystery");
    EXPECT_EQ(book.description,
              "Public-domain Sherlock Holmes (Project Gutenberg #244). Edit or delete this project any time.");
    EXPECT_EQ(book.chapterCount, 14u);
    EXPECT_EQ(book.targetWordCount, book.wordCount);
    EXPECT_GT(book.wordCount, 40000u);

    const std::vector<std::string> titles = {
        "Mr. Sherlock Holmes", "The Science of Deduction", "The Lauriston Gardens Mystery",
        "What John Rance Had to Tell", "Our Advertisement Brings a Visitor", "Tobias Gregson Shows What He Can Do",
        "Light in the Darkness", "On the Great Alkali Plain", "The Flower of Utah",
        "John Ferrier Talks with the Prophet", "A Flight for Life", "The Avenging Angels",
        "A Continuation of the Reminiscences of John Watson, M.D.", "The Conclusion"};
    {
        // The inner scope releases the lock before add_sample_book uses the same library again.
        auto lock = library->lock();
        auto& c = lock.connection();
        const auto chapters = store::list_chapter_summaries(c, book.id);
        const auto texts = store::chapter_texts(c, book.id);
        ASSERT_EQ(chapters.size(), 14u);
        // Italics need to appear in at least one chapter, not in each of them.
        bool italics = false;
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            EXPECT_EQ(chapters[i].title, titles[i]);
            // The first seven chapters belong to part one and the rest to part two, so index 7 is
            // the first with act 2.
            EXPECT_EQ(chapters[i].act, i < 7 ? 1u : 2u) << i;
            EXPECT_GT(chapters[i].wordCount, 0u);
            const auto& html = texts[i].content_html;
            EXPECT_EQ(html.find("CHAPTER"), std::string::npos) << titles[i];
            // An underscore left over would be an italic mark that was never turned into a tag.
            EXPECT_EQ(html.find('_'), std::string::npos) << titles[i];
            italics = italics || html.find("<em>") != std::string::npos;
        }
        EXPECT_TRUE(italics);
        // The source's capitalised title lines are dropped; the text under a part heading opens the chapter.
        EXPECT_EQ(texts[0].content_html.find("MR. SHERLOCK HOLMES"), std::string::npos);
        EXPECT_TRUE(texts[0].content_html.starts_with("<p>(<em>Being a reprint from the reminiscences of</em> JOHN"));
        EXPECT_TRUE(texts[7].content_html.starts_with("<p><em>The Country of the Saints.</em></p><p>In the central"));
        EXPECT_NE(texts[1].content_html.find("I <em>knew</em> you came from Afghanistan"), std::string::npos);
    }

    const auto second = add_sample_book(*library);
    EXPECT_FALSE(second.added);
    // The second call hands back the stored book unchanged, and the list below confirms that no
    // second project was made.
    EXPECT_EQ(second.book, book);
    auto lock = library->lock();
    EXPECT_EQ(store::list_project_summaries(lock.connection()).size(), 1u);
}

TEST(SampleBook, ComesBackAfterItWasDeleted) {
    auto library = store::open_library(":memory:");
    const auto first = add_sample_book(*library);
    // What counts is whether the sample is in the library now, not whether it was ever added, so
    // deleting it lets it return as a new project with a new id.
    store::delete_project(*library, first.book.id);
    const auto again = add_sample_book(*library);
    EXPECT_TRUE(again.added);
    EXPECT_NE(again.book.id, first.book.id);
    EXPECT_EQ(again.book.chapterCount, 14u);
}

}  // namespace
}  // namespace quenbar::sample
