// The value encoding: golden bytes, the core's strict reader and the app's lenient one.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app_reader.h"
#include "core_error_codec.h"
#include "probe/codec.h"
#include "probe/records_testing.h"
#include "reader.h"
#include "test_bytes.h"

namespace quenbar {
namespace {

using probe::Inner;
using probe::Sample;
using probe::Shape;
using probe::Stage;
using testing::encoded;
using testing::hex;

// Numbers are big-endian, and a text or list starts with a four-byte count. A text's count is in
// bytes, not characters, so the single character C3 A9 has count 2. Enum cases are numbered from 1
// in four bytes, which is why Stage::revise is 00 00 00 03.
TEST(EncodingTest, EachValueKindHasItsGoldenBytes) {
    EXPECT_EQ(encoded(std::string("abc")), hex("00 00 00 03 61 62 63"));
    EXPECT_EQ(encoded(std::string()), hex("00 00 00 00"));
    EXPECT_EQ(encoded(std::string("\xC3\xA9")), hex("00 00 00 02 C3 A9"));
    EXPECT_EQ(encoded(true), hex("01"));
    EXPECT_EQ(encoded(uint8_t{0xFE}), hex("FE"));
    EXPECT_EQ(encoded(std::optional<std::string>()), hex("00"));
    EXPECT_EQ(encoded(std::optional<std::string>("abc")), hex("01 00 00 00 03 61 62 63"));
    // Present but empty is 01 and a zero count, five bytes in all, while an absent value is the
    // single byte 00.
    EXPECT_EQ(encoded(std::optional<std::string>("")), hex("01 00 00 00 00"));
    EXPECT_EQ(encoded(int32_t{-1}), hex("FF FF FF FF"));
    EXPECT_EQ(encoded(uint32_t{0x01020304}), hex("01 02 03 04"));
    EXPECT_EQ(encoded(int64_t{-2}), hex("FF FF FF FF FF FF FF FE"));
    EXPECT_EQ(encoded(uint64_t{0x0102030405060708}), hex("01 02 03 04 05 06 07 08"));
    EXPECT_EQ(encoded(1.0), hex("3F F0 00 00 00 00 00 00"));
    // Negative zero keeps its sign bit, although it compares equal to 0.0.
    EXPECT_EQ(encoded(-0.0), hex("80 00 00 00 00 00 00 00"));
    EXPECT_EQ(encoded(std::vector<bool>{true, false}), hex("00 00 00 02 01 00"));
    EXPECT_EQ(encoded(std::vector<std::string>()), hex("00 00 00 00"));
    EXPECT_EQ(encoded(std::vector<uint8_t>{0xAB, 0xCD}), hex("00 00 00 02 AB CD"));
    EXPECT_EQ(encoded(Stage::revise), hex("00 00 00 03"));
    EXPECT_EQ(encoded(Shape{Shape::sized{3}}), hex("00 00 00 02 03"));
    // Case 3, then "a" with its count of 1, then 00 for the absent second field.
    EXPECT_EQ(encoded(Shape{Shape::labelled{"a", std::nullopt}}), hex("00 00 00 03 00 00 00 01 61 00"));
    // A record is its fields and nothing else.
    EXPECT_EQ(encoded(Inner{Stage::draft, {Shape{Shape::dot{}}}}), hex("00 00 00 02 00 00 00 01 00 00 00 01"));
}

// The kind's number comes first, then the message as an ordinary text, so an empty message still
// writes its four-byte zero count.
TEST(EncodingTest, CoreErrorIsItsTagAndMessage) {
    EXPECT_EQ(encoded(CoreError::not_found("abc")), hex("00 00 00 01 00 00 00 03 61 62 63"));
    EXPECT_EQ(encoded(CoreError::refused("")), hex("00 00 00 07 00 00 00 00"));
    EXPECT_EQ(encoded(CoreError(CoreError::Kind::DiskFull, "x")), hex("00 00 00 02 00 00 00 01 78"));
}

// Returns the text of the ReadError, or "(read)" when the bytes were accepted, so an unexpected
// success shows up as a mismatch in the table below. An exception of another type passes through
// and fails the test.
template <class T>
std::string strict_failure(const std::vector<uint8_t>& bytes) {
    try {
        interface::read_whole<T>(bytes.data(), bytes.size());
    } catch (const interface::ReadError& error) {
        return error.message();
    }
    return "(read)";
}

// The order of checks is fixed here too. A bad enum number is reported even when more bytes
// follow: 5 with AA BB names the value 5. The junk count appears only once a whole value was read:
// 4 with AA BB leaves 2 bytes.
TEST(EncodingTest, TheCoreReaderFailsWithExactTexts) {
    using Text = std::string;
    using Texts = std::vector<std::string>;
    // In "(2 < 5)" the first number is what is left after the count and the second is what was
    // asked for. Counts are signed, so FF FF FF FF is -1 and too small. For text, 61 E2 82 41
    // breaks at index 1, where 41 cannot continue E2 82, so 2 bytes are invalid; 61 F0 simply ends
    // inside a character, so it is incomplete instead.
    const std::pair<std::string, std::string> cases[] = {
        {strict_failure<Text>(hex("00 00 00 05 61 62")), "not enough bytes remaining in buffer (2 < 5)"},
        {strict_failure<Text>(hex("FF FF FF FF")), "number too small to fit in target type"},
        {strict_failure<Texts>(hex("FF FF FF FF")), "number too small to fit in target type"},
        {strict_failure<Text>(hex("00 00 00 01 FF")), "invalid utf-8 sequence of 1 bytes from index 0"},
        {strict_failure<Text>(hex("00 00 00 04 61 E2 82 41")), "invalid utf-8 sequence of 2 bytes from index 1"},
        {strict_failure<Text>(hex("00 00 00 03 ED A0 80")), "invalid utf-8 sequence of 1 bytes from index 0"},
        {strict_failure<Text>(hex("00 00 00 02 61 F0")), "incomplete utf-8 byte sequence from index 1"},
        {strict_failure<Text>(hex("00 00 00 03 F0 9F 98")), "incomplete utf-8 byte sequence from index 0"},
        {strict_failure<std::optional<Text>>(hex("02")), "unexpected tag byte for Option"},
        {strict_failure<std::optional<Text>>(hex("01")), "not enough bytes remaining in buffer (0 < 4)"},
        {strict_failure<bool>(hex("02")), "unexpected byte for Boolean"},
        {strict_failure<Stage>(hex("")), "not enough bytes remaining in buffer (0 < 4)"},
        {strict_failure<Stage>(hex("00 00 00")), "not enough bytes remaining in buffer (3 < 4)"},
        {strict_failure<Stage>(hex("00 00 00 00")), "Invalid Stage enum value: 0"},
        {strict_failure<Stage>(hex("00 00 00 05")), "Invalid Stage enum value: 5"},
        {strict_failure<Stage>(hex("FF FF FF FF")), "Invalid Stage enum value: -1"},
        {strict_failure<Stage>(hex("00 00 00 05 AA BB")), "Invalid Stage enum value: 5"},
        {strict_failure<Stage>(hex("00 00 00 04 AA BB")), "junk data left in buffer after lifting (count: 2)"},
        {strict_failure<Inner>(hex("00 00 00 01 00 00 00 01 00 00 00 04")), "Invalid Shape enum value: 4"},
        {strict_failure<Inner>(hex("00 00 00 01 00 00 00 00 01 02 03")),
         "junk data left in buffer after lifting (count: 3)"},
        {strict_failure<Shape>(hex("00 00 00 03 00 00 00 00")), "not enough bytes remaining in buffer (0 < 1)"},
        {strict_failure<CoreError>(hex("00 00 00 08 00 00 00 00")), "Invalid CoreError enum value: 8"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

// A corrupt count must fail where the bytes run out, not reserve room for it.
TEST(EncodingTest, ACorruptCountNeverReservesBeyondTheBuffer) {
    // The count is 2147483647, a valid positive number. One eight-byte element is read, and the
    // second finds 0 bytes left.
    EXPECT_EQ(strict_failure<std::vector<uint64_t>>(hex("7F FF FF FF 00 00 00 00 00 00 00 01")),
              "not enough bytes remaining in buffer (0 < 8)");
    // The 01 is used up by Sample's leading boolean, and the next field's one-byte read finds
    // nothing.
    EXPECT_EQ(strict_failure<std::vector<Sample>>(hex("7F FF FF FF 01")),
              "not enough bytes remaining in buffer (0 < 1)");
    // The app's reader meets the same count with no element behind it and must throw its own error
    // type.
    EXPECT_THROW(bindings::read_whole<std::vector<Inner>>(hex("7F FF FF FF").data(), 4), bindings::BindingInternalError);
}

TEST(EncodingTest, TheCoreReaderAcceptsEveryValueItsEncodingAllows) {
    // The byte after case number 2 is unsigned: FF is 255, not -1.
    const auto heading = hex("00 00 00 02 FF");
    const auto shape = interface::read_whole<Shape>(heading.data(), heading.size());
    EXPECT_EQ(std::get<Shape::sized>(shape.value).size, 255);
    // The same character was cut to three bytes in the failure cases; with its fourth byte it is
    // valid.
    const auto four_bytes = hex("00 00 00 04 F0 9F 98 80");
    EXPECT_EQ(interface::read_whole<std::string>(four_bytes.data(), four_bytes.size()), "\xF0\x9F\x98\x80");
    EXPECT_EQ(interface::read_whole<std::vector<Shape>>(hex("00 00 00 00").data(), 4), std::vector<Shape>());
}

// Returns the kind of error that the read threw. The fallback after a read that succeeds is a kind
// no expectation below uses, so a missing failure cannot pass as the expected one.
bindings::BindingInternalError::Kind lenient_failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const bindings::BindingInternalError& error) {
        return error.kind();
    }
    return bindings::BindingInternalError::Kind::unexpectedStaleHandle;
}

TEST(EncodingTest, TheAppReaderRepairsWhatTheCoreRefuses) {
    using Kind = bindings::BindingInternalError::Kind;
    // The second argument only supplies the type to read; its value is ignored.
    auto lenient = [](const std::string& h, auto value) {
        const auto bytes = hex(h);
        return bindings::read_whole<decltype(value)>(bytes.data(), bytes.size());
    };
    // The core refuses 02 as a boolean, but here it reads as true.
    EXPECT_TRUE(lenient("02", bool{}));
    // Each broken sequence becomes one U+FFFD (EF BF BD): one for the FF and one for the cut-off
    // E2 82, not one for each byte.
    EXPECT_EQ(lenient("00 00 00 04 61 FF E2 82", std::string()), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(lenient("01 00 00 00 00", std::optional<std::string>()), std::optional<std::string>(""));

    // Leniency ends at the structure. Running out of bytes is bufferOverflow, whether inside the
    // count or inside the text, and a negative count gives the same kind. A byte left over after a
    // complete value is incompleteData.
    const std::pair<std::string, Kind> failures[] = {
        {"02", Kind::unexpectedOptionalTag}, {"01 00 00", Kind::bufferOverflow},
        {"01 00 00 00 01 61 00", Kind::incompleteData}, {"01 00 00 00 05 61", Kind::bufferOverflow},
        {"01 FF FF FF FF", Kind::bufferOverflow},
    };
    for (const auto& [h, kind] : failures)
        EXPECT_EQ(lenient_failure([&] { lenient(h, std::optional<std::string>()); }), kind) << h;
    // Stage runs from 1 to 4, so 0 and 5 are the nearest values outside it. An unknown case is
    // refused, not replaced by a default.
    EXPECT_EQ(lenient_failure([&] { lenient("00 00 00 00", Stage{}); }), Kind::unexpectedEnumCase);
    EXPECT_EQ(lenient_failure([&] { lenient("00 00 00 05", Stage{}); }), Kind::unexpectedEnumCase);
    EXPECT_EQ(lenient("00 00 00 04", Stage{}), Stage::prepare);
    EXPECT_EQ(lenient_failure([&] { lenient("00 00 00 08 00 00 00 00", CoreError::refused("")); }),
              Kind::unexpectedEnumCase);
}

// The names differ in bytes but are canonically equivalent: one has a composed é, the other an e
// with a combining accent. The ratios differ only in the sign of zero. Both pairs count as equal,
// so their hashes must agree as well.
TEST(EncodingTest, EqualityFollowsTheRecordConventions) {
    Sample a;
    a.name = "caf\xC3\xA9";
    a.ratio = 0.0;
    Sample b = a;
    b.name = "cafe\xCC\x81";
    b.ratio = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Sample>{}(a), std::hash<Sample>{}(b));
    // Equal records may still encode differently, so encoded bytes cannot stand in for equality.
    EXPECT_NE(encoded(a), encoded(b));

    // One NaN field makes a record unequal even to itself.
    Sample nan = a;
    nan.ratio = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);

    // An absent note and an empty one are different values, as they are in the encoding.
    Sample absent = a, empty = a;
    empty.note = "";
    EXPECT_NE(absent, empty);
    EXPECT_NE(std::hash<Sample>{}(absent), std::hash<Sample>{}(empty));
    EXPECT_NE(Shape{Shape::sized{1}}, Shape{Shape::sized{2}});
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_TRUE((Shape{Shape::labelled{"x", "y"}} == Shape{Shape::labelled{"x", "y"}}));
}

// The fixed seed repeats the same 2000 samples on each run with the same library. The equality
// checks below need samples without NaN, which would never compare equal.
TEST(EncodingTest, RandomValuesSurviveBothReaders) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const Sample sample = testing::arbitrary<Sample>(rng);
        const auto bytes = encoded(sample);
        const Sample strict = interface::read_whole<Sample>(bytes.data(), bytes.size());
        const Sample lenient = bindings::read_whole<Sample>(bytes.data(), bytes.size());
        ASSERT_EQ(strict, sample);
        ASSERT_EQ(lenient, sample);
        // Equality would overlook a changed sign of zero or a recomposed name, so the bytes are
        // compared as well.
        ASSERT_EQ(encoded(strict), bytes);
        if (!bytes.empty()) {
            // Dropping the last byte must always fail: no encoding of a Sample may still read as a
            // whole one when cut short.
            const auto shorter = std::vector<uint8_t>(bytes.begin(), bytes.end() - 1);
            EXPECT_THROW(interface::read_whole<Sample>(shorter.data(), shorter.size()), interface::ReadError);
        }
    }
}

}  // namespace
}  // namespace quenbar
