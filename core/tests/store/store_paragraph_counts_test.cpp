// A save counts only the paragraphs that changed since the last save. Whatever the
// edit, the sum must be the count of the whole text, as the chapter's words were
// counted before.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/document.h"
#include "text/editor_text.h"
#include "transfer/sample.h"
#include "library/chapters.h"
#include "store/paragraph_counts.h"
#include "store/queries.h"
#include "draft/save.h"
#include "shared/text_helpers.h"

namespace quenbar::store {
namespace {

// The reference value: the document is flattened to one text and counted as a whole, without going
// paragraph by paragraph.
uint64_t full_count(const Document& document) { return editor_text::count_text_words(document::plain_text(document)); }

DocBlock paragraph(std::string text) {
    return DocBlock{.kind = BlockType{BlockType::paragraph{}},
                    .containers = {},
                    .runs = {TextRun{.text = std::move(text), .marks = {}}}};
}

// Pieces the word rules treat apart, put where paragraphs meet: a joiner sequence
// (and its halves), marks that extend the letter before them, flags, quotes and signs
// that join letters or digits around them, a carriage return, Hebrew and Katakana.
const std::vector<std::string> kEdgePieces{
    "\U0001F469\u200d\U0001F4BB", "\U0001F469\u200d", "\U0001F4BB", "\u200d", "\u0301", "\u00ad",
    "\U0001F1E9\U0001F1EA", "\U0001F1E9", "\u00e9t\u00e9", "\u2019", "'", ".", ",", ":", "_", "3", "\r", "\n", "\u2028",
    "\u05d0\"", "\u05d1", "\u30ab", " ", "",
};

using Random = std::mt19937_64;

// Returns an index from 0 to size - 1. size must be at least 1, because for 0 the subtraction
// wraps round to the largest std::size_t.
std::size_t pick(Random& random, std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
}

// A code point boundary of the text, its ends included.
std::size_t any_place(Random& random, std::string_view text) {
    // Position 0 is there from the start, so an empty text still has one place. For "é3", with é
    // as two bytes, the places are 0, 2 and 3; cutting at 1 would leave broken UTF-8.
    std::vector<std::size_t> places{0};
    for (std::size_t pos = 0; pos < text.size();) {
        text_helpers::next_char(text, pos);
        places.push_back(pos);
    }
    return places[pick(random, places.size())];
}

// Removing paragraphs can leave a document with no blocks at all. Edits that need one call this
// first, which also keeps pick from being given a size of zero.
void keep_a_block(Document& document) {
    if (document.blocks.empty()) document.blocks.push_back(paragraph(""));
}

// May add a block to the document. The index holds until blocks are inserted or erased.
std::size_t any_block(Random& random, Document& document) {
    keep_a_block(document);
    return pick(random, document.blocks.size());
}

// Replaces the whole block and not just its text: a rule becomes a paragraph, and containers and
// marks are dropped.
void set_text(DocBlock& block, std::string text) { block = paragraph(std::move(text)); }

const std::string& any_piece(Random& random) { return kEdgePieces[pick(random, kEdgePieces.size())]; }

void insert_at(Random& random, Document& document, std::size_t block, std::string_view piece) {
    std::string text = document::block_text(document.blocks[block]);
    text.insert(any_place(random, text), piece);
    set_text(document.blocks[block], std::move(text));
}

// apply changes the document in place and draws its choices from the generator it is given, so the
// same seed repeats the same edits.
struct Edit {
    const char* name;
    void (*apply)(Document&, Random&);
};

const Edit kEdits[] = {
    {"insert a word", [](Document& d, Random& r) { insert_at(r, d, any_block(r, d), " again "); }},
    {"delete a word",
     [](Document& d, Random& r) {
         const std::size_t block = any_block(r, d);
         std::string text = document::block_text(d.blocks[block]);
         const std::size_t from = any_place(r, text);
         // Deletes up to the next space. In "one two", from 0 gives to 3 and leaves " two"; from 3
         // finds no further space, so min turns npos into the length, 7, and "one" is left. At the
         // end of the text nothing is erased.
         const std::size_t to = std::min(text.find(' ', from + 1), text.size());
         set_text(d.blocks[block], text.erase(from, to - from));
     }},
    {"split a paragraph",
     [](Document& d, Random& r) {
         const std::size_t block = any_block(r, d);
         // A copy, because the first set_text overwrites the block that the second half is still
         // to be taken from.
         const std::string text = document::block_text(d.blocks[block]);
         const std::size_t at = any_place(r, text);
         set_text(d.blocks[block], text.substr(0, at));
         d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1, paragraph(text.substr(at)));
     }},
    {"merge two paragraphs",
     [](Document& d, Random& r) {
         const std::size_t block = any_block(r, d);
         // The last paragraph has nothing after it to merge with, so the document is counted again
         // unchanged.
         if (block + 1 == d.blocks.size()) return;
         set_text(d.blocks[block], document::block_text(d.blocks[block]) + document::block_text(d.blocks[block + 1]));
         d.blocks.erase(d.blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1);
     }},
    {"edit the first paragraph",
     [](Document& d, Random& r) {
         keep_a_block(d);
         insert_at(r, d, 0, "Once ");
     }},
    {"edit the last paragraph",
     [](Document& d, Random& r) {
         keep_a_block(d);
         insert_at(r, d, d.blocks.size() - 1, " The end.");
     }},
    {"repeat a paragraph",
     [](Document& d, Random& r) {
         const std::size_t block = any_block(r, d);
         // Makes two equal neighbours, where matching old and new paragraphs by their text could
         // pair the wrong ones. vector::insert copes with a source inside the same vector.
         d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(block), d.blocks[block]);
     }},
    {"add an empty paragraph",
     [](Document& d, Random& r) {
         // The + 1 makes the end a possible place and keeps the size above zero when the document
         // is empty.
         d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(pick(r, d.blocks.size() + 1)), paragraph(""));
     }},
    {"add a rule",
     [](Document& d, Random& r) {
         d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(pick(r, d.blocks.size() + 1)),
                         DocBlock{.kind = BlockType{BlockType::horizontalRule{}}, .containers = {}, .runs = {}});
     }},
    {"empty a paragraph", [](Document& d, Random& r) { set_text(d.blocks[any_block(r, d)], ""); }},
    {"remove a paragraph",
     [](Document& d, Random& r) {
         if (d.blocks.empty()) return;
         d.blocks.erase(d.blocks.begin() + static_cast<std::ptrdiff_t>(pick(r, d.blocks.size())));
     }},
    {"piece at a paragraph's start",
     [](Document& d, Random& r) {
         DocBlock& block = d.blocks[any_block(r, d)];
         set_text(block, any_piece(r) + document::block_text(block));
     }},
    {"piece at a paragraph's end",
     [](Document& d, Random& r) {
         DocBlock& block = d.blocks[any_block(r, d)];
         set_text(block, document::block_text(block) + any_piece(r));
     }},
    {"pieces on both sides of a paragraph break",
     [](Document& d, Random& r) {
         // Splits the paragraph and puts a random piece on each side of the new break, so
         // characters that would join if they touched end up in different paragraphs.
         const std::size_t block = any_block(r, d);
         const std::string text = document::block_text(d.blocks[block]);
         const std::size_t at = any_place(r, text);
         set_text(d.blocks[block], text.substr(0, at) + any_piece(r));
         d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                         paragraph(any_piece(r) + text.substr(at)));
     }},
    {"a joiner sequence cut by a paragraph break",
     [](Document& d, Random& r) {
         const std::size_t block = any_block(r, d);
         // The two code points added here and the one that starts the next paragraph form a single
         // emoji when they stand together. With the break between them, the sum must still agree
         // with the count of the whole text.
         set_text(d.blocks[block], document::block_text(d.blocks[block]) + "\U0001F469\u200d");
         d.blocks.insert(d.blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1, paragraph("\U0001F4BB code"));
     }},
    {"the same text in other runs",
     [](Document& d, Random& r) {
         DocBlock& block = d.blocks[any_block(r, d)];
         const std::string text = document::block_text(block);
         const std::size_t at = any_place(r, text);
         // The text stays the same and just its division into runs changes, so the count must not.
         // One of the two runs is empty when the cut falls at an end.
         block.runs = {TextRun{.text = text.substr(0, at), .marks = {Mark{Mark::italic{}}}},
                       TextRun{.text = text.substr(at), .marks = {}}};
     }},
};

std::vector<Document> sample_documents() {
    std::vector<Document> out;
    for (const NewChapter& chapter : sample::chapters()) out.push_back(document::from_html(chapter.content_html));
    return out;
}

TEST(ParagraphCounts, TheSampleChaptersCountAsTheirWholeTexts) {
    const auto documents = sample_documents();
    // Without this, an empty list would let the loop below pass without checking anything.
    ASSERT_EQ(documents.size(), 14u);
    ParagraphCounts counts;
    for (const Document& document : documents) {
        const uint64_t words = full_count(document);
        // A new object has no earlier counts to reuse, while counts still holds those of the
        // chapter before. Both must arrive at the same number.
        EXPECT_EQ(ParagraphCounts{}.count(document.blocks), words);
        EXPECT_EQ(counts.count(document.blocks), words);  // after another chapter
        EXPECT_EQ(counts.count(document.blocks), words);  // unchanged
    }
}

TEST(ParagraphCounts, EachEditOfEachSampleChapterCountsAsAFullRecount) {
    // A fixed seed makes a failure repeatable. One generator serves the whole table, so adding or
    // moving an edit changes the choices made for those after it.
    Random random(4501);
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        for (Document document : sample_documents()) {
            ParagraphCounts counts;
            // This first count gives the object something to compare with; from here on each round
            // is counted against the one before it.
            ASSERT_EQ(counts.count(document.blocks), full_count(document));
            for (int round = 0; round < 8; ++round) {
                edit.apply(document, random);
                ASSERT_EQ(counts.count(document.blocks), full_count(document)) << "round " << round;
            }
        }
    }
}

TEST(ParagraphCounts, RandomRunsOfEditsCountAsAFullRecount) {
    Random random(20261227);
    for (Document document : sample_documents()) {
        ParagraphCounts counts;
        for (int round = 0; round < 300; ++round) {
            const Edit& edit = kEdits[pick(random, std::size(kEdits))];
            edit.apply(document, random);
            // Stops at the first mismatch, because later rounds would build on counts that are
            // already wrong.
            ASSERT_EQ(counts.count(document.blocks), full_count(document)) << edit.name << ", round " << round;
        }
    }
}

TEST(ParagraphCounts, ShortDocumentsRepeatedParagraphsAndRunsThatSpellOnlyPartOfAText) {
    // The order matters, since each step is counted against the one before. The lone run "o" is
    // just the beginning of the "one" counted a step earlier and must not pass for it; the step
    // after that spells "one three" in three runs. In the last step, "don" and "'t 3" would join
    // into one word, and "3" and ".5" into one number, if the paragraph breaks were lost.
    const std::vector<std::vector<DocBlock>> steps{
        {},
        {paragraph("one two")},
        {paragraph("one two"), paragraph("one two")},
        {paragraph("one two"), paragraph("")},
        {paragraph("one"), paragraph("two")},
        {DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {},
                  .runs = {TextRun{.text = "o", .marks = {}}}},
         paragraph("two")},
        {DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {},
                  .runs = {TextRun{.text = "o", .marks = {}}, TextRun{.text = "ne thre", .marks = {}},
                           TextRun{.text = "e", .marks = {}}}},
         paragraph("two")},
        {paragraph("two")},
        {},
        {paragraph("don"), paragraph("'t 3"), paragraph(".5")},
    };
    ParagraphCounts counts;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(counts.count(steps[i]), full_count(Document{.blocks = steps[i]})) << "step " << i;
    }
}

TEST(ParagraphCounts, EditedSavesStoreTheWholeTextsCount) {
    auto library = open_library(":memory:");
    std::string chapter_id;
    {
        // The lock is given up at the end of this block, as the saves below take the library
        // itself and not a locked connection.
        auto lock = library->lock();
        const auto book = create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                            {{"One", "", 0}}, 1000);
        chapter_id = chapter_ids(lock.connection(), book)[0];
    }
    Random random(7);
    Document document = sample_documents()[0];
    for (int round = 0; round < 20; ++round) {
        kEdits[pick(random, std::size(kEdits))].apply(document, random);
        // Goes through a real save instead of calling ParagraphCounts directly; 20 saves of one
        // chapter, each after a random edit, must report the full count.
        EXPECT_EQ(library_save_document(*library, chapter_id, document).wordCount, full_count(document));
    }
}

}  // namespace
}  // namespace quenbar::store
