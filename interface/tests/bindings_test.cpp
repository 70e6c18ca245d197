// The app side's method frame, through the probe definition's generated bindings.

#include <gtest/gtest.h>

#include <random>

#include "call_status.h"
#include "core_error_description.h"
#include "handles.h"
#include "probe/bindings.h"
#include "probe/codec.h"
#include "probe/records_testing.h"
#include "runtime.h"
#include "test_bytes.h"

namespace quenbar {
namespace {

using bindings::BindingInternalError;
using probe::Sample;
using probe::Stage;
using Kind = BindingInternalError::Kind;

// Returns the kind of the BindingInternalError that the call throws; other exceptions pass
// through. Without a throw it records a failure and returns a kind that no test here expects, so
// the comparison fails as well.
template <class F>
Kind internal_error(F&& call) {
    try {
        call();
    } catch (const BindingInternalError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no BindingInternalError";
    return Kind::unexpectedStaleHandle;
}

TEST(BindingsTest, ValuesRoundTripThroughTheCore) {
    probe::bindings::Probe probe;
    // The fixed seed repeats the same number sequence on each run, so a failing sample can be
    // reproduced.
    std::mt19937_64 rng(11);
    for (int i = 0; i < 300; ++i) {
        const Sample sample = testing::arbitrary<Sample>(rng);
        ASSERT_EQ(probe.echo(sample), sample);
    }
    EXPECT_EQ(probe.echoText("caf\xC3\xA9"), "caf\xC3\xA9");
    // An empty text crosses as a present buffer without bytes, not as the null buffer of a failed
    // call.
    EXPECT_EQ(probe.echoText(""), "");
    EXPECT_TRUE(probe.flag(false));
    EXPECT_EQ(probe.both(Stage::draft, Stage::prepare), 24u);
    EXPECT_EQ(probe::bindings::stageAfter(Stage::prepare), Stage::plan);
    // An absent value and an empty string must stay distinct on the way there and back.
    EXPECT_EQ(probe::bindings::optionalText(std::nullopt), std::nullopt);
    EXPECT_EQ(probe::bindings::optionalText(""), std::optional<std::string>(""));
    // The parts add up to 1107; their different magnitudes make a lost or misplaced argument show
    // in the sum.
    EXPECT_EQ(probe::bindings::mixed("ab", true, Stage::plan, 5), 2u + 1000 + 100 + 5);
    // 300 echo calls, two echoText, one flag and one both make 304. The static calls do not count,
    // and neither does calls() itself.
    EXPECT_EQ(probe.calls(), 304u);
}

TEST(BindingsTest, FailuresOfTheCoreAreThrown) {
    probe::bindings::Probe probe;
    try {
        probe.fail(1, "abc");
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error, CoreError::not_found("abc"));
    }
    try {
        // A failure that is not a CoreError crosses as code 2 and surfaces as corePanic, with its
        // text intact.
        probe.failRuntime("boom");
        ADD_FAILURE();
    } catch (const BindingInternalError& error) {
        EXPECT_EQ(error.kind(), Kind::corePanic);
        EXPECT_STREQ(error.what(), "boom");
    }
    try {
        probe.failUnknown();
        ADD_FAILURE();
    } catch (const BindingInternalError& error) {
        // This text comes from the frame's last catch, which has no exception object to ask for a
        // message.
        EXPECT_EQ(error.description(), "Unknown panic!");
    }
    EXPECT_THROW(probe::bindings::Probe::refused("Not now."), CoreError);
}

TEST(BindingsTest, ACoreErrorIsDescribedByItsCaseAndQuotedMessage) {
    EXPECT_EQ(bindings::error_description(CoreError::not_found("That book isn't in your library anymore.")),
              "QuenbarCore.CoreError.NotFound(message: \"That book isn't in your library anymore.\")");
    // The quotes and the line break must come out escaped, so the description stays on one line.
    EXPECT_EQ(bindings::error_description(CoreError(CoreError::Kind::SyncedFolder, "a \"b\"\n")),
              "QuenbarCore.CoreError.SyncedFolder(message: \"a \\\"b\\\"\\n\")");
    EXPECT_EQ(bindings::error_description(CoreError::refused("")), "QuenbarCore.CoreError.Refused(message: \"\")");
}

// Mixes succeeding and failing calls, because the reference passed along with a call has to be
// dropped on both paths.
TEST(BindingsTest, OneReferenceRemainsAfterEveryCall) {
    probe::bindings::Probe probe, other;
    std::mt19937_64 rng(5);
    for (int i = 0; i < 1000; ++i) {
        try {
            switch (rng() % 5) {
                case 0: probe.echo(testing::arbitrary<Sample>(rng)); break;
                case 1: probe.fail(2, "full"); break;
                case 2: probe.failRuntime("boom"); break;
                // Here a second object travels as an argument, so the count of other has to
                // balance too.
                case 3: EXPECT_EQ(probe.adopt(other), 0u); break;
                case 4: probe.flag(true); break;
            }
        } catch (const std::exception&) {
        }
    }
    // The one left belongs to the binding object. A higher count would mean that some call kept a
    // reference, a lower one that a reference was dropped twice.
    EXPECT_EQ(interface::frame::strong_count(probe.handle()), 1);
    EXPECT_EQ(interface::frame::strong_count(other.handle()), 1);

    // The move empties the source, so two destructors do not drop the same reference and the count
    // stays at 1.
    probe::bindings::Probe moved(std::move(other));
    EXPECT_EQ(other.handle(), 0u);
    EXPECT_EQ(interface::frame::strong_count(moved.handle()), 1);
    // A cloned handle is a bare reference that needs an owner. The adopted object below takes it
    // over without raising the count again, and its destructor drops it.
    const uint64_t clone = moved.cloneHandle();
    EXPECT_EQ(interface::frame::strong_count(moved.handle()), 2);
    probe::bindings::Probe adopted(clone);
    EXPECT_EQ(adopted.handle(), moved.handle());
    // A no-handle object owns nothing and gives nothing back.
    probe::bindings::Probe none{probe::bindings::Probe::NoHandle{}};
    EXPECT_EQ(none.handle(), 0u);
}

// A status as a core entry would leave it, read by the app's frame.
class StatusReadingTest : public ::testing::Test {
protected:
    // Stands in for the contract check with a constant result, while the other entries are the
    // probe's real ones.
    static int matches() { return bindings::runtime::contract_matches; }
    bindings::runtime::Api api_{&probe_core_buffer_from_bytes, &probe_core_buffer_free, &probe_clone_handle, &matches};
};

TEST_F(StatusReadingTest, StatusCodesAndBrokenBuffersBecomeInternalErrors) {
    EXPECT_EQ(internal_error([&] {
                  bindings::runtime::Call call(api_);
                  // Code 4 lies just past the cancellation code 3, and the -1 below covers the
                  // other side of the range.
                  call.status()->code = 4;
                  call.check(true);
              }),
              Kind::unexpectedCallStatusCode);
    EXPECT_EQ(internal_error([&] {
                  bindings::runtime::Call call(api_);
                  call.status()->code = -1;
                  call.check(true);
              }),
              Kind::unexpectedCallStatusCode);
    try {
        bindings::runtime::Call call(api_);
        // No message buffer is set, a state that fail_argument can leave when building its message
        // throws. The app side then supplies a text of its own.
        call.status()->code = 2;
        call.check(true);
        ADD_FAILURE();
    } catch (const BindingInternalError& error) {
        EXPECT_EQ(error.kind(), Kind::corePanic);
        EXPECT_EQ(error.description(), "The core failed without saying why");
    }
    EXPECT_EQ(internal_error([&] {
                  bindings::runtime::Call call(api_);
                  call.status()->code = 1;
                  // The first four bytes are the case number 8, which is not a CoreError case. The
                  // zero length after them is a valid empty message, so the tag is what fails.
                  call.status()->error_buf = testing::buffer(testing::hex("00 00 00 08 00 00 00 00"));
                  call.check(true);
              }),
              Kind::unexpectedEnumCase);
    EXPECT_EQ(internal_error([&] {
                  bindings::runtime::Call call(api_);
                  // Tag 1 is a valid Stage, but one byte is left over, and a value must use up its
                  // whole buffer.
                  call.lift<Stage>(testing::buffer(testing::hex("00 00 00 01 00")), true);
              }),
              Kind::incompleteData);
    EXPECT_EQ(internal_error([&] {
                  bindings::runtime::Call call(api_);
                  // This buffer is well formed by itself, with everything zero, yet a call that
                  // succeeded has to bring a value.
                  call.lift<Stage>(QuenbarCoreBuffer{0, 0, nullptr}, true);
              }),
              Kind::unexpectedNullPointer);
}

// With false, check treats the call as one that may not fail, so an error ends the process instead
// of being thrown. Code 3 does so even with true.
TEST_F(StatusReadingTest, CallsThatMayNotFailStopTheProgram) {
    EXPECT_DEATH(
        {
            bindings::runtime::Call call(api_);
            call.status()->code = 2;
            call.check(false);
        },
        "Quenbar stopped");
    EXPECT_DEATH(
        {
            bindings::runtime::Call call(api_);
            call.status()->code = 3;
            call.check(true);
        },
        "Cancellation not supported yet");
}

TEST(ContractCheckTest, AMismatchStopsTheProgramNamingTheCheck) {
    // These lambdas capture nothing, so the unary plus below can turn them into the plain function
    // pointers that Api holds.
    static auto version = [] { return int(bindings::runtime::contract_version_differs); };
    static auto checksum = [] { return int(bindings::runtime::contract_checksum_differs); };
    bindings::runtime::Api wrong_version{&probe_core_buffer_from_bytes, &probe_core_buffer_free, &probe_clone_handle,
                                         +version};
    bindings::runtime::Api wrong_checksum{&probe_core_buffer_from_bytes, &probe_core_buffer_free, &probe_clone_handle,
                                          +checksum};
    // The pattern is matched against what the dying process prints to stderr, so the message must
    // name the failed check and then mention a rebuild.
    EXPECT_DEATH(bindings::runtime::ensure_core_ready(wrong_version), "contract version differs.*rebuild");
    EXPECT_DEATH(bindings::runtime::ensure_core_ready(wrong_checksum), "checksum.*rebuild");
}

}  // namespace
}  // namespace quenbar
