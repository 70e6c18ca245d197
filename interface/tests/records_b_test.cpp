// Wire bytes, equality and lenient reading of the records from ColumnBar to TourStep.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <quenbar/codec.h>
#include <quenbar/records.h>

#include "app_reader.h"
#include "binding_internal_error.h"

namespace {

using namespace quenbar;
using Bytes = std::vector<uint8_t>;

// Encodes records and compares them with bytes built from small pieces, then checks equality,
// hashing and the app's way of reading. The helpers join and text assemble expected bytes, and
// decode goes through the bindings' reader. Two tests are tables whose rows carry a description,
// so a failure names its case. Reading tolerates odd flags and broken UTF-8, but wrong tags and
// lengths have to fail with fixed messages.
template <class T>
Bytes encode(const T& value) {
    wire::ByteWriter writer;
    wire::write(writer, value);
    return Bytes(writer.data(), writer.data() + writer.size());
}

// The whole buffer has to be used up: bytes left over after the value are an error, as a later
// test shows.
template <class T>
T decode(const Bytes& bytes) {
    return bindings::read_whole<T>(bytes.data(), bytes.size());
}

// Puts the pieces one after another without separators, just as a record's fields lie on the wire.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A text as it travels: its UTF-8 length as four big-endian bytes, then the bytes.
Bytes text(const std::string& value) {
    // The length counts bytes, not characters, so a precomposed accented letter counts as 2.
    const auto n = static_cast<uint32_t>(value.size());
    Bytes out = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

const Bytes none = {0, 0, 0, 0};  // an empty text or sequence

// Both sides are computed while the table is built, and what is printed when they differ.
struct Golden {
    const char* what;
    Bytes actual;
    Bytes expected;
};

TEST(RecordsB, EncodeToTheirGoldenBytes) {
    // Nested values carry no framing. The sprint setup {1500, 500} is just 05DC and 01F4 in four
    // bytes each, followed by the sprint's own fields. For the rows {{"a", "b"}, {}} the bytes are
    // the outer count 2, the inner count 2, both texts, and a zero count for the empty row. The
    // double 0.5 is 3FE0 and six zero bytes, and -0.0 differs from 0.0 just in its first byte, 80.
    const std::vector<Golden> cases = {
        {"UInt32 fields big-endian", encode(DocPosition{1, 0x0102}), {0, 0, 0, 1, 0, 0, 1, 2}},
        {"absent optional text is one zero byte", encode(DockBible{{}, std::nullopt}), join({none, {0}})},
        {"present empty text is tag 1 and length 0", encode(DockBible{{}, ""}), join({none, {1, 0, 0, 0, 0}})},
        {"precomposed text is its UTF-8 bytes", encode(FindQuery{"\xC3\xA9", true}), {0, 0, 0, 2, 0xC3, 0xA9, 1}},
        {"decomposed text keeps its own bytes", encode(FindQuery{"e\xCC\x81", false}),
         {0, 0, 0, 3, 'e', 0xCC, 0x81, 0}},
        {"every field absent", encode(ManuscriptChanges{}), Bytes(9, 0)},
        {"Double by its bit pattern, then a plain enumeration tag",
         encode(ColumnBar{"Ch 1", "42%", 0.5, Tone::success, "", std::nullopt}),
         join({text("Ch 1"), text("42%"), {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 3}, none, {0}})},
        {"negative zero keeps its sign on the wire", encode(HourBar{23, -0.0, true, ""}),
         join({{23}, {0x80, 0, 0, 0, 0, 0, 0, 0}, {1}, none})},
        {"nested record, Int64 in two's complement, optional Int64",
         encode(Sprint{SprintSetup{1500, 500}, std::nullopt, 7, -1, 0, std::nullopt, 1700000000000}),
         join({{0, 0, 0x05, 0xDC, 0, 0, 0x01, 0xF4},
               {0},
               {0, 0, 0, 0, 0, 0, 0, 7},
               Bytes(8, 0xFF),
               Bytes(8, 0),
               {0},
               {1, 0, 0, 0x01, 0x8B, 0xCF, 0xE5, 0x68, 0x00}})},
        {"Data is its length and bytes unchanged",
         encode(ManuscriptPreview{{0x25, 0x50, 0x44, 0x46}, 3, "", {}, false}),
         join({{0, 0, 0, 4, 0x25, 0x50, 0x44, 0x46}, {0, 0, 0, 3}, none, none, {0}})},
        {"a sequence of sequences of texts",
         encode(CountTable{"", "", "", {CountColumn{"Words", true}}, {{"a", "b"}, {}}, std::nullopt, "", ""}),
         join({none, none, none, {0, 0, 0, 1}, text("Words"), {1}, {0, 0, 0, 2, 0, 0, 0, 2}, text("a"), text("b"),
               none, {0}, none, none})},
        {"UInt8 and a present optional text", encode(MentionCell{11, 4, "x"}), join({{0, 0, 0, 11, 4, 1}, text("x")})},
        {"a sequence of Bool", encode(SubplotRow{"t", "", {true, false}, {}}),
         join({text("t"), none, {0, 0, 0, 2, 1, 0}, none})},
        {"an enumeration case with a payload of its own",
         encode(QueueFilter{"", QueueStatus{QueueStatus::only{ReviewStatus::recheck}}, std::nullopt, Severity::note,
                            "", QueueSort::recentlyChanged}),
         join({none, {0, 0, 0, 6, 0, 0, 0, 7}, {0}, {1, 0, 0, 0, 3}, none, {0, 0, 0, 2}})},
        {"an enumeration case with fields after the record's own",
         encode(FindingReview{ReviewStatus::confirmed, Severity::major, "", "", "", true,
                              ProposedEditChange{ProposedEditChange::set{2, "x"}}}),
         join({{0, 0, 0, 2, 0, 0, 0, 1}, none, none, none, {1}, {0, 0, 0, 3, 0, 0, 0, 2}, text("x")})},
        {"a sequence of UInt32", encode(EditorialCandidateReview{WritingPrompt{"", "", 1500, 0.25, true}, {0, 5}}),
         join({none, none, {0, 0, 0x05, 0xDC}, {0x3F, 0xD0, 0, 0, 0, 0, 0, 0}, {1}, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 5}})},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(RecordsB, DoublesCompareByIeeeRules) {
    const ColumnBar bar{"Ch 1", "n/a", std::numeric_limits<double>::quiet_NaN(), Tone::muted, "", std::nullopt};
    // Even an exact copy is unequal, so equality must compare the numbers and not the bytes.
    const ColumnBar copy = bar;
    EXPECT_FALSE(bar == copy);

    const NodeMove positive{"n1", 0.0, 12.5};
    const NodeMove negative{"n1", -0.0, 12.5};
    EXPECT_EQ(positive, negative);
    // Equal values need equal hashes, so the sign of zero must not enter the hash, although the
    // encoded bytes keep it.
    EXPECT_EQ(std::hash<NodeMove>{}(positive), std::hash<NodeMove>{}(negative));
    EXPECT_NE(encode(positive), encode(negative));
}

TEST(RecordsB, TextsCompareByCanonicalEquivalenceOnly) {
    const FindQuery composed{"caf\xC3\xA9", false};
    const FindQuery decomposed{"cafe\xCC\x81", false};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<FindQuery>{}(composed), std::hash<FindQuery>{}(decomposed));
    // Encoding leaves the form of the text alone: 5 bytes for the composed word, 6 for the
    // decomposed one.
    EXPECT_NE(encode(composed).size(), encode(decomposed).size());

    // Compatibility equivalents are different texts: a ligature, a full-width digit.
    EXPECT_NE((FindQuery{"\xEF\xAC\x81", false}), (FindQuery{"fi", false}));
    // The first text is the full-width digit one, U+FF11, which only compatibility normalisation
    // would turn into "1".
    EXPECT_NE((FilterChoice{"\xEF\xBC\x91", ""}), (FilterChoice{"1", ""}));
}

TEST(RecordsB, AbsentTextDiffersFromEmptyText) {
    const DockBible absent{{}, std::nullopt};
    const DockBible empty{{}, ""};
    EXPECT_NE(absent, empty);
    // The hash has to tell presence apart too, not just the text's content.
    EXPECT_NE(std::hash<DockBible>{}(absent), std::hash<DockBible>{}(empty));
}

TEST(RecordsB, ReadsLenientlyAndWritesCanonically) {
    // The first flag arrives as 2, which reads as true. Writing it again gives 1, so the odd byte
    // does not survive a round trip.
    const auto settings = decode<EditorSettings>({2, 0});
    EXPECT_TRUE(settings.spellingWhileTyping);
    EXPECT_EQ(encode(settings), (Bytes{1, 0}));

    // 0xFF can occur nowhere in UTF-8. It is replaced by U+FFFD, and the flag after the text is
    // still read from its right place.
    const auto query = decode<FindQuery>({0, 0, 0, 3, 'a', 0xFF, 'b', 1});
    EXPECT_EQ(query.text, "a\xEF\xBF\xBD" "b");
    EXPECT_TRUE(query.caseSensitive);
}

struct ReadFailure {
    const char* what;
    // Holding the read as a function delays it until the loop calls it inside its try block.
    std::function<void()> read;
    const char* message;
};

TEST(RecordsB, MalformedBytesFailWithTheBindingTexts) {
    // Shared by the two cases that run out of bytes, a short record and a text length of 5 with
    // three bytes left.
    const char* past_end = "Reading the requested value would read past the end of the buffer";
    // Each row breaks one rule. DiffChunk's tags run from 1, so 0 fails as 4 does. DocPosition
    // takes exactly eight bytes, so both nine and seven are refused, with different messages.
    const std::vector<ReadFailure> cases = {
        {"optional tag 2", [] { decode<DockBible>(join({none, {2}})); }, "Unexpected optional tag; should be 0 or 1"},
        {"enumeration tag 0", [] { decode<DiffChunk>(join({{0, 0, 0, 0}, none})); },
         "Raw enum value doesn't match any cases"},
        {"enumeration tag past the last case", [] { decode<DiffChunk>(join({{0, 0, 0, 4}, none})); },
         "Raw enum value doesn't match any cases"},
        {"one byte more than the record", [] { decode<DocPosition>({0, 0, 0, 1, 0, 0, 0, 2, 0}); },
         "The buffer still has data after lifting its containing value"},
        {"one byte fewer than the record", [] { decode<DocPosition>({0, 0, 0, 1, 0, 0, 0}); }, past_end},
        {"a text length past the end", [] { decode<FindQuery>({0, 0, 0, 5, 'a', 'b', 1}); }, past_end},
    };
    for (const auto& c : cases) {
        try {
            // The value read is dropped, since only the failure matters. An exception of another
            // type is not caught here and ends the test as failed.
            c.read();
            ADD_FAILURE() << c.what << ": read without failing";
        } catch (const bindings::BindingInternalError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
}

}  // namespace
