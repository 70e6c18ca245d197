// Exact bytes of chosen records and enumerations, and the equality rules that
// random values rarely reach: signed zeros, NaN, canonically equivalent text,
// absent against empty, and the app's lenient reading.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <quenbar/codec.h>
#include <quenbar/records.h>

#include "app_reader.h"
#include "reader.h"

namespace {

using namespace quenbar;
using quenbar::interface::ReadError;

// Pins the wire format by comparing encoded values with bytes written out in hex, then reads them
// back. Most cases go through expect_bytes, which encodes, compares and decodes with the core's
// reader. Values whose equality and bytes disagree, such as signed zeros and NaN, are checked by
// hand in tests of their own. The last test feeds the same malformed bytes to both readers, since
// the app's reader repairs what the core's refuses.
template <class T>
std::vector<uint8_t> encode(const T& value) {
    wire::ByteWriter writer;
    wire::write(writer, value);
    return {writer.data(), writer.data() + writer.size()};
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two digits and the terminating zero that snprintf writes.
    char digits[3];
    for (const uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        out += digits;
    }
    return out;
}

// Spaces may stand anywhere, so the expected text can be grouped by field: "00000002 02" gives
// five bytes. A single digit left at the end is ignored.
std::vector<uint8_t> unhex(std::string text) {
    std::erase(text, ' ');
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads as the core does, which throws ReadError on bytes it does not accept.
template <class T>
T core_read(const std::vector<uint8_t>& bytes) {
    return interface::read_whole<T>(bytes.data(), bytes.size());
}

// Reads as the app does, through the bindings' own reader.
template <class T>
T app_read(const std::vector<uint8_t>& bytes) {
    return bindings::read_whole<T>(bytes.data(), bytes.size());
}

// The value writes exactly these bytes, and the core reads them back as it.
template <class T>
void expect_bytes(const T& value, const std::string& expected) {
    // The helper's lines are shared by many calls, so the trace tells which expectation failed.
    SCOPED_TRACE(expected);
    const auto bytes = unhex(expected);
    EXPECT_EQ(hex(encode(value)), hex(bytes));
    // This relies on operator==, so a value holding NaN cannot go through this helper: it would
    // differ from itself.
    EXPECT_TRUE(core_read<T>(bytes) == value);
}

// A plain enumeration travels as a four-byte big-endian tag, and the first case is 1, not 0. The
// numbers are a contract between both sides, so a case that moves to another tag breaks this test.
TEST(RecordsGolden, EnumerationTags) {
    expect_bytes(CopyKey::diskFull, "00000001");
    expect_bytes(CopyKey::delete_, "00000009");
    expect_bytes(CopyKey::removeComment, "0000004c");
    expect_bytes(CopyKey::removeGenre, "00000088");
    expect_bytes(CopyKey::deleteForever, "00000094");
    expect_bytes(ChapterStatus::draft, "00000001");
    expect_bytes(ChapterStatus::final, "00000004");
    expect_bytes(FormatCommand::search, "00000017");
    expect_bytes(Mood::contemplative, "0000000a");
    expect_bytes(Mood::humorous, "0000000c");
    expect_bytes(EntryType::worldRule, "00000003");
    expect_bytes(AppTheme::sepia, "00000003");
    expect_bytes(BackupKind::beforeRestore, "00000003");
    expect_bytes(BookPhase::new_, "00000001");
    expect_bytes(Tone::ink2, "00000008");
    expect_bytes(Tone::ink, "00000009");
    expect_bytes(Tone::chart6, "0000000f");
    expect_bytes(WritingProvider::ollama, "00000001");
    expect_bytes(WritingProvider::openRouter, "00000005");
    expect_bytes(ReviewStatus::recheck, "00000007");
    expect_bytes(SubmissionStatus::withdrawn, "00000007");
    expect_bytes(PreviewSpacing::double_, "00000001");
    expect_bytes(PreviewSpacing::oneAndHalf, "00000002");
    expect_bytes(Stage::prepare, "00000004");
    expect_bytes(Platform::mac, "00000001");
    expect_bytes(Platform::windows, "00000002");
    expect_bytes(Platform::linux_, "00000003");
    // A sequence is its count, here 3, followed by the tags in the order given.
    expect_bytes(std::vector<HelpAction>{HelpAction::howTo, HelpAction::whatsNew, HelpAction::reportBug},
                 "00000003 00000001 0000000a 00000009");
}

TEST(RecordsGolden, EnumerationsWithFields) {
    // The colour is optional: a zero byte when absent, otherwise 1, the length 4 and the bytes of
    // "#ff0".
    expect_bytes(Mark{Mark::highlight{}}, "00000007 00");
    expect_bytes(Mark{Mark::highlight{"#ff0"}}, "00000007 01 00000004 23666630");
    expect_bytes(BlockType{BlockType::paragraph{}}, "00000001");
    expect_bytes(BlockType{BlockType::heading{2}}, "00000002 02");
    // Tags belong to their own type: heading is 1 here but 2 in BlockType. The level takes one
    // byte, while the number of an ordered list takes four.
    expect_bytes(BlockChange{BlockChange::heading{2}}, "00000001 02");
    expect_bytes(BlockChange{BlockChange::orderedList{3}}, "00000004 00000003");
    expect_bytes(RunnerEnd{RunnerEnd::failed{""}}, "00000003 00000000");
    // The payload is an enumeration itself, so its tag 7 follows the outer tag 6.
    expect_bytes(QueueStatus{QueueStatus::only{ReviewStatus::recheck}}, "00000006 00000007");
    expect_bytes(UpdateState{UpdateState::upToDate{}}, "00000003");
    expect_bytes(UpdateState{UpdateState::downloaded{"2.1"}}, "00000004 00000003 322e31");
    expect_bytes(UpdateState{UpdateState::available{}}, "00000005");
    // The mark comes first as its bare tag, then the three numbers at four bytes each.
    expect_bytes(InputRuleEffect{InputRuleEffect::markText{Mark{Mark::bold{}}, 1, 2, 3}},
                 "00000003 00000001 00000001 00000002 00000003");
    expect_bytes(CheckScope{CheckScope::passage{"c", "q"}}, "00000003 00000001 63 00000001 71");
    expect_bytes(ChecklistAction{ChecklistAction::bookSettings{"p"}}, "00000002 00000001 70");
    expect_bytes(ProposedEditChange{ProposedEditChange::set{0, ""}}, "00000003 00000000 00000000");
    expect_bytes(ReportBlock{ReportBlock::empty{"x"}}, "0000000b 00000001 78");
    expect_bytes(CardEdit{CardEdit::chapter{}}, "00000007 00");
    expect_bytes(ClueEdit{ClueEdit::status{PayoffStatus::paid}}, "00000003 00000003");
    expect_bytes(MatrixEdit{MatrixEdit::custom{"k", "v"}}, "00000007 00000001 6b 00000001 76");
    // A nested record follows its tag with no framing of its own.
    const auto table = encode(CountTable{});
    EXPECT_EQ(hex(encode(ReportBlock{ReportBlock::table{}})), "0000000c" + hex(table));
}

TEST(RecordsGolden, Records) {
    // Fields follow each other without names or padding. The 64-bit numbers take eight bytes: 1500
    // is 5dc, and the optional 80000 is a 1 and then 13880 in hex. The two absent values and the
    // false are single zero bytes.
    expect_bytes(ProjectSummary{"b", "T", 2, 1500, 1700000000000, 80000, "en", std::nullopt, "Fantasy", false,
                                std::nullopt},
                 "00000001 62 00000001 54 00000002 00000000000005dc 0000018bcfe56800 01 0000000000013880"
                 " 00000002 656e 00 01 00000007 46616e74617379 00 00");
    // The -1 is written in two's complement, which makes all eight bytes ff.
    expect_bytes(ChapterSummary{"c", "b", "One", 0, 12, -1, ChapterStatus::revised, 1, std::nullopt},
                 "00000001 63 00000001 62 00000003 4f6e65 00000000 000000000000000c ffffffffffffffff"
                 " 00000003 00000001 00");
    expect_bytes(ActRow{"c", "T", "5w", 2}, "00000001 63 00000001 54 00000002 3577 01 02");
    expect_bytes(ActRow{"c", "T", "5w", std::nullopt}, "00000001 63 00000001 54 00000002 3577 00");
    expect_bytes(ActCard{"A", "", "", std::nullopt, Tone::info, Tone::success},
                 "00000001 41 00000000 00000000 00 01 00000002 00000003");
    expect_bytes(AppPreferences{"system", AppTheme::sepia, true}, "00000006 73797374656d 00000003 01");
    // An absent text is one zero byte, while the empty text on the next line is a 1 and a zero
    // length.
    expect_bytes(BackupSettings{true, std::nullopt}, "01 00");
    expect_bytes(BackupSettings{false, ""}, "00 01 00000000");
    expect_bytes(TypeFilter{std::nullopt, "All", "All", true}, "00 00000003 416c6c 00000003 416c6c 01");
    expect_bytes(TypeFilter{EntryType::item, "", "", false}, "01 00000005 00000000 00000000 00");
    // Four different bytes make a wrong byte order visible.
    expect_bytes(WordFileInfo{3, 0x01020304}, "00000003 01020304");
    expect_bytes(WrapperBefore{WrapperKind::ordered, 2, 7}, "00000003 00000002 00000007");
    expect_bytes(WorkflowLibrary{}, "00000000 00000000");
    expect_bytes(VersionSummary{"v", "c", 12, -86400000, "", ""},
                 "00000001 76 00000001 63 000000000000000c fffffffffad9a400 00000000 00000000");
    const WorkbenchSettings workbench{Landing::read,      true,          false,           PanelSide::end,
                                      PanelWidth::compact, ReadingWidth::wide, TextSize::large, Density::compact,
                                      {},                 {}};
    // Six enumerations at four bytes, two flags at one and two empty sequences at four give 24 + 2
    // + 8 = 34.
    EXPECT_EQ(encode(workbench).size(), 34u);
    expect_bytes(workbench, "00000001 01 00 00000002 00000001 00000002 00000002 00000002 00000000 00000000");
    expect_bytes(WritingPrompt{"", "", 900, 0.3, false},
                 "00000000 00000000 00000384 3fd3333333333333 00");
}

// Since 0.0 == -0.0, both records must hash alike, or a hash table would hold equal keys twice.
// The wire still keeps the sign bit.
TEST(RecordsGolden, SignedZerosAreEqualAndHashAlikeThoughTheirBytesDiffer) {
    const ActMarker plus{0.0, "Midpoint"};
    const ActMarker minus{-0.0, "Midpoint"};
    EXPECT_TRUE(plus == minus);
    EXPECT_EQ(std::hash<ActMarker>{}(plus), std::hash<ActMarker>{}(minus));
    EXPECT_NE(encode(plus), encode(minus));
    EXPECT_TRUE(core_read<ActMarker>(encode(minus)) == plus);
    // Equality cannot see the sign, so it is checked separately.
    EXPECT_TRUE(std::signbit(core_read<ActMarker>(encode(minus)).fraction));
}

// The round trips are compared as bytes because comparing the records would fail even after a
// perfect copy.
TEST(RecordsGolden, NaNIsUnequalToItselfYetKeepsItsBits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const BarSegment segment{nan, Tone::chart1, "", std::nullopt};
    EXPECT_FALSE(segment == segment);
    const auto bytes = encode(segment);
    EXPECT_EQ(encode(core_read<BarSegment>(bytes)), bytes);
    EXPECT_EQ(encode(app_read<BarSegment>(bytes)), bytes);
}

// The accented letter is either one code point in two bytes or an e and a combining accent in
// three. Equality and hash treat them as one text, but encoding does not normalise, so the sizes
// differ.
TEST(RecordsGolden, CanonicallyEquivalentTextsAreEqualAndHashAlike) {
    const Appearance composed{"c", "Caf\xC3\xA9", ""};
    const Appearance decomposed{"c", "Cafe\xCC\x81", ""};
    EXPECT_TRUE(composed == decomposed);
    EXPECT_EQ(std::hash<Appearance>{}(composed), std::hash<Appearance>{}(decomposed));
    EXPECT_NE(encode(composed).size(), encode(decomposed).size());
    // Compatibility equivalents stay different: a ligature is not its letters.
    EXPECT_FALSE((Appearance{"c", "\xEF\xAC\x81", ""} == Appearance{"c", "fi", ""}));
}

TEST(RecordsGolden, AbsentDiffersFromEmpty) {
    const BookViewState absent{std::nullopt, false};
    const BookViewState empty{"", false};
    EXPECT_FALSE(absent == empty);
    EXPECT_NE(std::hash<BookViewState>{}(absent), std::hash<BookViewState>{}(empty));
    // One byte for the absent text and one for the flag. The empty text below takes five bytes
    // before the flag.
    EXPECT_EQ(hex(encode(absent)), "0000");
    EXPECT_EQ(hex(encode(empty)), "010000000000");
}

TEST(RecordsGolden, TheAppReadsLenientlyWhereTheCoreIsStrict) {
    // A flag of 2 is neither 0 nor 1. The app takes it as true and writes it back as 1, whereas
    // the core throws.
    const auto aids = unhex("02 00 01");
    const WritingAids read = app_read<WritingAids>(aids);
    EXPECT_TRUE(read.proofread);
    EXPECT_FALSE(read.typewriter);
    EXPECT_TRUE(read.stuckNudge);
    EXPECT_EQ(hex(encode(read)), "010001");
    EXPECT_THROW(core_read<WritingAids>(aids), ReadError);

    // "a", a lone continuation byte, "b": repaired by the app, refused by the core.
    const auto slide = unhex("00000001 78 00000003 61 80 62 00000000");
    // The bad byte becomes U+FFFD. The literal is split because a b right after \xBD would be read
    // as another hex digit.
    EXPECT_EQ(app_read<AroundSlide>(slide).title, "a\xEF\xBF\xBD" "b");
    EXPECT_THROW(core_read<AroundSlide>(slide), ReadError);
}

}  // namespace
