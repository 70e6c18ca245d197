// The sample book's chapters pin down the whole text path on real prose: the HTML
// they are stored as, the same HTML read back and written again, and their word
// counts by both counting paths. The digests were taken before the reader, writer
// and counter were made faster, so any changed byte or count shows.

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <array>
#include <string>
#include <string_view>

#include "text/document.h"
#include "text/editor_text.h"
#include "transfer/sample.h"

namespace quenbar::sample {
namespace {

// Returns the digest as lowercase hex, two characters for each byte with the high half first, so
// the byte 0xd6 becomes "d6". The tables hold their digests in this same form.
std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest does the whole hash in one call and sets length to the bytes written, 32 for
    // SHA-256, so the result has 64 characters.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

// The expected values for one chapter; html is the hex digest of the chapter's HTML, not the HTML
// itself.
struct ChapterDigest {
    const char* html;
    uint64_t words;
};

// Entries are matched to chapters by position, so they must stay in the book's order.
constexpr std::array<ChapterDigest, 14> kChapters{{
    {"d6983ed35f699884f7ea3b5b78eac5899347efc87f23dc35b437808a978a9223", 2810},
    {"880d02368f03e9f138652a127ff861f210a0c68158f7598f6ba36d03a86517f7", 3571},
    {"68ab354f3092cd550e7aa42a90d8b708b1217d56f9938786ba00d516c239fa44", 3860},
    {"a463fce58a54bf06f3978ee56fb0f345b600382b25decd10096e8ec5b7df04f6", 2577},
    {"42de790be17b792c6d54fae284853fc2a3cd10a65d2f2f6f0b91f513748010db", 2533},
    {"6e8e72047a66e105d76c8799006c7836d58196d04722264036bf1d5c3b13ad86", 3213},
    {"d46a3c49febdd84e9714c5cffbcb64745eabc6c2781130e94d06b254b16d45f1", 3334},
    {"0f9e9b271ad80992fc194f81723a39fade828ef1ed89ab70ef0efff9c3511a18", 3644},
    {"349419b55901e6f17559ad604f234c8b7baa9bbf95fd7fae36877e0f2e9deade", 2600},
    {"47e9b3cb2c1b47aeaaac4e359cd738a34f513b169d07c35ccf53545f617104fd", 1854},
    {"c1c6e479053ec3f34d799c85aae18f69112e8b7375f6d20cff9cf0e4eff9c057", 3396},
    {"6f5e1254f58960c5e0aa0612f1a588b5d52b32fde15153687ececab1dc2e142d", 3546},
    {"c954a8be596e8a4ddcd06d8cd0d51bc23feda721ace9dff4304044a4bcbd95f9", 4512},
    {"1b0594fc59c10b1c0d84ccd0edf915b7fe8b98b150604e5e83e9b3264ad437ef", 2119},
}};

TEST(SampleChapterDigest, HtmlAndWordCountsStayAsTheyWere) {
    const auto& chapters = sample::chapters();
    // Stops the test on a mismatch, since the loop below indexes kChapters with the chapter's
    // index.
    ASSERT_EQ(chapters.size(), kChapters.size());
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        SCOPED_TRACE(chapters[i].title);
        const std::string& html = chapters[i].content_html;
        const Document document = document::from_html(html);
        EXPECT_EQ(sha256_hex(html), kChapters[i].html);
        // Compares the full HTML instead of digests, so a failure shows where the rewritten text
        // differs.
        EXPECT_EQ(document::to_html(document), html);
        EXPECT_EQ(chapters[i].word_count, kChapters[i].words);
        // The count stored with the chapter and the one taken from the document's plain text must
        // both reach the same number.
        EXPECT_EQ(editor_text::count_text_words(document::plain_text(document)), kChapters[i].words);
    }
}

// The sample's prose dressed in every block kind, container and mark, with the
// characters the writer escapes, so the digest covers more than paragraphs.
Document dressed_chapter() {
    const std::vector<Mark> marks{
        Mark{Mark::bold{}},
        Mark{Mark::italic{}},
        Mark{Mark::underline{}},
        Mark{Mark::strike{}},
        Mark{Mark::code{}},
        Mark{Mark::link{"https://example.com/?a=1&b=\"2\"\u00a0"}},
        Mark{Mark::highlight{"#11223380"}},
        Mark{Mark::highlight{" Yellow "}},
        Mark{Mark::highlight{std::nullopt}},
        Mark{Mark::comment{"id-1", "note & \"quote\"\n<line>"}},
    };
    // Text added to the runs: markup characters, each form of line break, a no-break space, and
    // strings that already look like entities and must not be mistaken for escapes on the way
    // back.
    const std::string_view extras[] = {"", "&amp; <p>", "\r\n", "\r", "\u00a0", "\n", "&lt;"};
    Document source = document::from_html(sample::chapters().at(2).content_html);
    Document out;
    std::size_t n = 0;
    for (DocBlock block : source.blocks) {
        // Counts from 1, so the first block is a heading inside a quote.
        ++n;
        // 11 and 7 share no factor, so over 77 blocks each remainder for the kind meets each
        // remainder for the containers.
        switch (n % 11) {
        // The level can fall outside the usual 1 to 6: block 34 asks for level 7 and block 45 for
        // level 0.
        case 1: block.kind = BlockType{BlockType::heading{static_cast<uint8_t>(n % 9)}}; break;
        case 2: block.kind = BlockType{BlockType::codeBlock{n % 3 == 0 ? std::nullopt : std::optional<std::string>("sq\"l")}}; break;
        case 3: block.kind = BlockType{BlockType::horizontalRule{}}; break;
        default: break;
        }
        // Remainders 1, 2 and 3 fall on neighbouring blocks, so the first opens a quote and the
        // next two continue it with bullet items nested inside.
        switch (n % 7) {
        case 1: block.containers = {Container{Container::blockquote{true}}}; break;
        case 2: block.containers = {Container{Container::blockquote{false}}, Container{Container::bulletItem{true, true}}}; break;
        case 3: block.containers = {Container{Container::blockquote{false}}, Container{Container::bulletItem{n % 2 == 0, false}}}; break;
        case 4: block.containers = {Container{Container::orderedItem{3, "a", true, true}}}; break;
        case 5: block.containers = {Container{Container::orderedItem{1, "1", false, false}}}; break;
        default: break;
        }
        std::vector<TextRun> runs;
        for (std::size_t r = 0; r < block.runs.size(); ++r) {
            TextRun run = block.runs[r];
            // Adding the block number shifts the pattern from block to block, so runs at the same
            // place in different blocks get different text and marks.
            std::size_t k = n + r;
            run.text += extras[k % std::size(extras)];
            // The three conditions overlap on purpose of the arithmetic: k = 26 appends marks 6
            // and 5 and puts mark 8 in front, which gives one run two highlights and a link.
            if (k % 4 != 0) run.marks.push_back(marks[k % marks.size()]);
            if (k % 5 == 1) run.marks.push_back(marks[(k / 5) % marks.size()]);
            if (k % 6 == 2) run.marks.insert(run.marks.begin(), marks[(k / 3) % marks.size()]);
            runs.push_back(std::move(run));
            // A bold run without text, to cover marks that have nothing to enclose.
            if (k % 3 == 0) runs.push_back(TextRun{"", {marks[0]}});
        }
        block.runs = std::move(runs);
        out.blocks.push_back(std::move(block));
    }
    return out;
}

TEST(SampleChapterDigest, EveryKindOfMarkupStaysAsItWas) {
    const std::string html = document::to_html(dressed_chapter());
    // This digest depends on the remainders, the order of marks and extras, and the third sample
    // chapter; changing one of them calls for a new digest.
    EXPECT_EQ(sha256_hex(html), "30cb217a947288ca94a50c410bc7bc9c00cfb9317f996470361c8e1ab5253e0c");
    // Read back and written again: the reader's side of the same bytes.
    EXPECT_EQ(document::to_html(document::from_html(html)), html);
    // The undressed chapter counts 3860 words in kChapters, so the dressing itself moves the
    // total. Building the chapter a second time gives the same document, as nothing in it is
    // random.
    EXPECT_EQ(editor_text::count_text_words(document::plain_text(dressed_chapter())), 3906u);
}

}  // namespace
}  // namespace quenbar::sample
