// The entry frame, driven through the probe definition's extern "C" entries.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "call_status.h"
#include "handles.h"
#include "probe/codec.h"
#include "probe/records_testing.h"
#include "probe_objects.h"
#include "test_bytes.h"

namespace quenbar {
namespace {

using probe::Sample;
using probe::Stage;
using testing::buffer;
using testing::encoded;
using testing::hex;
using testing::Status;
using testing::take;

namespace frame = interface::frame;

// Gives each test its own probe object. An entry uses up the handle it is called with, whether it
// succeeds or fails, so tests pass call_handle() and keep handle_ for TearDown.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Status status;
        handle_ = probe_Probe_new(&status);
        ASSERT_EQ(status.code(), 0);
    }
    void TearDown() override {
        Status status;
        probe_Probe_free(handle_, &status);
    }
    // Adds a reference for one call to consume. Passing handle_ itself would give away the
    // reference that the fixture still has to free.
    uint64_t call_handle() {
        Status status;
        return probe_Probe_clone(handle_, &status);
    }
    // Reading the counter is an entry call like the others, so it needs a clone of its own.
    uint64_t calls() {
        Status status;
        return probe_Probe_calls(call_handle(), &status);
    }

    uint64_t handle_ = 0;
};

TEST_F(FrameTest, AnArgumentThatCannotBeReadIsReportedByNameAndTheOperationDoesNotRun) {
    // This counter does not belong to the fixture's object, so the test compares it with its
    // earlier value instead of with zero.
    const uint64_t functions_before = probe::objects::function_calls;
    struct Case {
        std::function<void(QuenbarCallStatus*)> call;
        std::string message;
    };
    // The message is the argument's name, a line break and the strict reader's own text. A plain
    // boolean argument is checked too: full arrives as a byte and 2 is refused. In the sample 01
    // 02, the two bytes fill two one-byte fields, and the four-byte read after them finds nothing.
    const Case cases[] = {
        {[](QuenbarCallStatus* s) { probe_fn_stage_after(buffer(hex("00 00 00 00")), s); },
         "Failed to convert arg 'stage':\nInvalid Stage enum value: 0"},
        {[](QuenbarCallStatus* s) { probe_fn_stage_after(buffer(hex("00 00")), s); },
         "Failed to convert arg 'stage':\nnot enough bytes remaining in buffer (2 < 4)"},
        {[](QuenbarCallStatus* s) { probe_fn_optional_text(buffer(hex("02")), s); },
         "Failed to convert arg 'value':\nunexpected tag byte for Option"},
        {[](QuenbarCallStatus* s) { probe_fn_mixed(buffer(""), 2, buffer(hex("00 00 00 01")), 0, s); },
         "Failed to convert arg 'full':\nunexpected byte for Boolean"},
        {[](QuenbarCallStatus* s) { probe_fn_word_list(buffer(hex("01 02")), s); },
         "Failed to convert arg 'sample':\nnot enough bytes remaining in buffer (0 < 4)"},
        {[](QuenbarCallStatus* s) {
             auto bytes = encoded(Sample{});
             // The record itself reads completely, so the failure is about the 3 bytes left over.
             bytes.insert(bytes.end(), {1, 2, 3});
             probe_fn_word_list(buffer(bytes), s);
         },
         "Failed to convert arg 'sample':\njunk data left in buffer after lifting (count: 3)"},
        {[](QuenbarCallStatus* s) {
             auto bytes = encoded(Sample{});
             // Byte 0 is Sample's leading boolean, for which 2 is out of range.
             bytes[0] = 2;
             probe_fn_word_list(buffer(bytes), s);
         },
         "Failed to convert arg 'sample':\nunexpected byte for Boolean"},
    };
    for (const auto& c : cases) {
        Status status;
        c.call(&status);
        EXPECT_EQ(status.code(), 2);
        EXPECT_EQ(status.message(), c.message);
    }
    EXPECT_EQ(probe::objects::function_calls, functions_before);

    // Only the first bad argument is named.
    Status status;
    // Both buffers are bad here: 9 is no Stage and the other is too short. The entry stops at the
    // first and returns 0.
    EXPECT_EQ(probe_Probe_both(call_handle(), buffer(hex("00 00 00 09")), buffer(hex("00 00")), &status), 0u);
    EXPECT_EQ(status.message(), "Failed to convert arg 'first':\nInvalid Stage enum value: 9");
    Status second;
    // With a valid first argument, reading reaches the second, which has one byte too many.
    probe_Probe_both(call_handle(), buffer(hex("00 00 00 01")), buffer(hex("00 00 00 01 00")), &second);
    EXPECT_EQ(second.message(), "Failed to convert arg 'second':\njunk data left in buffer after lifting (count: 1)");
    // Neither call got as far as the object.
    EXPECT_EQ(calls(), 0u);
}

// Code 1 means the error buffer holds an encoded CoreError, with number and counted message. Code
// 2 means it holds plain text without a count. A caller must look at the code before it interprets
// the bytes.
TEST_F(FrameTest, FailuresOfTheOperationBecomeTheirStatus) {
    Status not_found;
    probe_Probe_fail(call_handle(), 1, buffer("abc"), &not_found);
    EXPECT_EQ(not_found.code(), 1);
    EXPECT_EQ(not_found.bytes(), hex("00 00 00 01 00 00 00 03 61 62 63"));

    Status refused;
    probe_Probe_fail(call_handle(), 7, buffer(""), &refused);
    EXPECT_EQ(refused.code(), 1);
    EXPECT_EQ(refused.bytes(), hex("00 00 00 07 00 00 00 00"));

    Status boom;
    probe_Probe_fail_runtime(call_handle(), buffer("boom"), &boom);
    EXPECT_EQ(boom.code(), 2);
    EXPECT_EQ(boom.message(), "boom");

    Status unknown;
    // This failure has no text of its own, so the status carries a fixed one.
    probe_Probe_fail_unknown(call_handle(), &unknown);
    EXPECT_EQ(unknown.code(), 2);
    EXPECT_EQ(unknown.message(), "Unknown panic!");

    // A failing constructor returns handle 0, a failing compound result the empty buffer.
    Status constructor;
    EXPECT_EQ(probe_Probe_refused(buffer("no"), &constructor), 0u);
    EXPECT_EQ(constructor.bytes(), hex("00 00 00 07 00 00 00 02 6E 6F"));
    Status compound;
    // 02 is not a boolean, so the sample cannot be read. The result has no data, so there is
    // nothing to give back.
    const QuenbarCoreBuffer result = probe_fn_word_list(buffer(hex("02")), &compound);
    EXPECT_EQ(result.capacity, 0u);
    EXPECT_EQ(result.length, 0u);
    EXPECT_EQ(result.data, nullptr);
}

TEST_F(FrameTest, ASuccessLeavesTheStatusByteForByte) {
    QuenbarCallStatus before;
    // memset clears any padding as well, which memcmp would otherwise compare with undefined
    // contents.
    std::memset(&before, 0, sizeof before);
    QuenbarCallStatus after = before;
    const auto sample = encoded(Sample{});
    EXPECT_EQ(take(probe_Probe_echo(call_handle(), buffer(sample), &after)), sample);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(probe_Probe_flag(call_handle(), 1, &after), 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(FrameTest, ResultsAndArgumentsTravelByKind) {
    Status status;
    // The parts of the sum show that each argument arrived: 5 for the length of "hello", 1000 for
    // the flag, 100 times stage 2, and the final 7.
    EXPECT_EQ(probe_fn_mixed(buffer("hello"), 1, buffer(hex("00 00 00 02")), 7, &status), 5u + 1000 + 200 + 7);
    // An empty text argument may come with or without an address.
    EXPECT_EQ(probe_fn_mixed(QuenbarCoreBuffer{0, 0, nullptr}, 0, buffer(hex("00 00 00 01")), 0, &status), 100u);
    EXPECT_EQ(probe_fn_mixed(buffer(""), 0, buffer(hex("00 00 00 01")), 0, &status), 100u);

    const QuenbarCoreBuffer empty_text = probe_Probe_echo_text(call_handle(), buffer(""), &status);
    // An empty text result still has an address, unlike the buffer of a failed call, so it must be
    // given back like other results.
    EXPECT_EQ(empty_text.length, 0u);
    EXPECT_NE(empty_text.data, nullptr);
    take(empty_text);
    // A text result is its bare bytes, C3 A9 with no count, while the optional, enum and list
    // results below use the value encoding.
    EXPECT_EQ(take(probe_Probe_echo_text(call_handle(), buffer("\xC3\xA9"), &status)), hex("C3 A9"));
    EXPECT_EQ(take(probe_fn_optional_text(buffer(hex("00")), &status)), hex("00"));
    // The stage after the last one, 4, wraps round to 1.
    EXPECT_EQ(take(probe_fn_stage_after(buffer(hex("00 00 00 04")), &status)), hex("00 00 00 01"));
    // An empty sample gives a list with one empty word: count 1, then a text of length 0.
    EXPECT_EQ(take(probe_fn_word_list(buffer(encoded(Sample{})), &status)), hex("00 00 00 01 00 00 00 00"));
    // Success leaves the status untouched, so one check at the end covers all the calls above: an
    // earlier failure would still show here.
    EXPECT_EQ(status.code(), 0);
}

TEST(FrameBufferTest, BufferServicesFollowTheirRules) {
    Status negative;
    // The length is reported first, although the data is null as well. The message only has to
    // start with this text.
    const QuenbarCoreBuffer refused = probe_core_buffer_from_bytes(QuenbarBorrowedBytes{-1, nullptr}, &negative);
    EXPECT_EQ(negative.code(), 2);
    EXPECT_EQ(negative.message().rfind("bytes length negative or overflowed", 0), 0u);
    EXPECT_EQ(refused.data, nullptr);

    Status null_data;
    // Null data is refused as soon as the length is not zero; the zero-length call below accepts
    // it.
    probe_core_buffer_from_bytes(QuenbarBorrowedBytes{3, nullptr}, &null_data);
    EXPECT_EQ(null_data.code(), 2);
    EXPECT_NE(null_data.message().find("null"), std::string::npos);

    Status ok;
    // The empty buffer has capacity 0 but a non-null address, and it goes through free like a full
    // one.
    const QuenbarCoreBuffer empty = probe_core_buffer_from_bytes(QuenbarBorrowedBytes{0, nullptr}, &ok);
    EXPECT_EQ(empty.capacity, 0u);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_NE(empty.data, nullptr);
    probe_core_buffer_free(empty, &ok);
    const uint8_t bytes[] = {1, 2, 3};
    const QuenbarCoreBuffer copy = probe_core_buffer_from_bytes(QuenbarBorrowedBytes{3, bytes}, &ok);
    EXPECT_EQ(copy.capacity, 3u);
    EXPECT_EQ(copy.length, 3u);
    EXPECT_EQ(std::memcmp(copy.data, bytes, 3), 0);
    probe_core_buffer_free(copy, &ok);
    EXPECT_EQ(ok.code(), 0);

    // A received buffer that breaks the rules is a fault naming the rule.
    uint8_t data[4] = {0, 0, 0, 1};
    // The fields are capacity, length and data. The first case points at an array on the stack, so
    // the entry must refuse it before anything tries to free that memory.
    const std::pair<QuenbarCoreBuffer, std::string> broken[] = {
        {{4, 5, data}, "the buffer's length exceeds its capacity"},
        {{4, 0, nullptr}, "a buffer without data has a non-zero capacity"},
        {{0, 4, nullptr}, "a buffer without data has a non-zero length"},
    };
    for (const auto& [raw, message] : broken) {
        Status status;
        probe_fn_stage_after(raw, &status);
        EXPECT_EQ(status.code(), 2);
        EXPECT_EQ(status.message(), message);
    }
}

// Each path out of an entry has to drop the references it was handed. The loop mixes successes,
// unreadable arguments and failing operations, so a leak on one path would leave a count above
// one.
TEST_F(FrameTest, ReferenceCountsReturnToOneAfterMixedCalls) {
    Status status;
    const uint64_t other = probe_Probe_new(&status);
    std::mt19937_64 rng(3);
    for (int i = 0; i < 1000; ++i) {
        Status s;
        switch (rng() % 7) {
            case 0: take(probe_Probe_echo(call_handle(), buffer(encoded(testing::arbitrary<Sample>(rng))), &s)); break;
            // 05 is not a boolean, so the call fails before the operation runs, yet the handle
            // must still be released.
            case 1: take(probe_Probe_echo(call_handle(), buffer(hex("05")), &s)); break;
            case 2: probe_Probe_fail(call_handle(), 1 + rng() % 7, buffer("x"), &s); break;
            case 3: probe_Probe_fail_runtime(call_handle(), buffer("boom"), &s); break;
            case 4: probe_Probe_fail_unknown(call_handle(), &s); break;
            case 5: probe_Probe_both(call_handle(), buffer(hex("00 00 00 01")), buffer(hex("00")), &s); break;
            // Two references go in, one to the object called and one to other, which is why both
            // counts are checked below.
            case 6: probe_Probe_adopt(call_handle(), probe_clone_handle(other, &s), &s); break;
        }
    }
    EXPECT_EQ(frame::strong_count(handle_), 1);
    EXPECT_EQ(frame::strong_count(other), 1);
    // Shows that some calls did reach the object, so the counts were not kept merely because
    // nothing ran.
    EXPECT_GT(calls(), 0u);

    // Clone then free leaves the object alive; the last free destroys it.
    std::weak_ptr<probe::objects::Probe> watch = frame::payload_of<probe::objects::Probe>(other);
    // The count goes from 1 to 2 and back. The weak pointer adds no ownership, so it shows whether
    // the object itself is alive.
    probe_Probe_free(probe_Probe_clone(other, &status), &status);
    EXPECT_FALSE(watch.expired());
    probe_Probe_free(other, &status);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(status.code(), 0);
}

}  // namespace
}  // namespace quenbar
