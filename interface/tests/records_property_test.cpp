// Every record and enumeration of the interface, with random values: what is
// written reads back equal under both read policies, every byte written is
// needed and none is left over, equal values hash alike, and every enumeration
// accepts exactly its own tags.

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <quenbar/codec.h>
#include <quenbar/records.h>
#include <quenbar/records_testing.h>

#include "app_reader.h"
#include "reader.h"

namespace {

using quenbar::bindings::BindingInternalError;
using quenbar::interface::ReadError;

// Demangles the type's name and keeps what follows the last colon, so a type quenbar::BookPhase
// gives "BookPhase". A name with no colon is kept whole, because npos + 1 wraps to 0.
template <class T>
std::string type_name() {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free and not
    // delete. On failure it returns null, and the line below falls back to the raw name.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string full = status == 0 ? name.get() : typeid(T).name();
    return full.substr(full.rfind(':') + 1);
}

template <class T>
std::vector<uint8_t> encode(const T& value) {
    quenbar::wire::ByteWriter writer;
    quenbar::wire::write(writer, value);
    return {writer.data(), writer.data() + writer.size()};
}

template <class T>
T core_read(const std::vector<uint8_t>& bytes) {
    return quenbar::interface::read_whole<T>(bytes.data(), bytes.size());
}

template <class T>
T app_read(const std::vector<uint8_t>& bytes) {
    return quenbar::bindings::read_whole<T>(bytes.data(), bytes.size());
}

template <class T>
struct is_variant : std::false_type {};
template <class... A>
struct is_variant<std::variant<A...>> : std::true_type {};

// An enumeration whose cases carry fields is a struct holding one variant.
template <class T>
constexpr bool is_payload_enum() {
    if constexpr (requires(T t) { t.value; })
        return is_variant<std::remove_cvref_t<decltype(std::declval<T>().value)>>::value;
    else
        return false;
}

// A record that merely has a field called value still counts as a record, unless that field is a
// std::variant.
template <class T>
constexpr bool is_enumeration() {
    return std::is_enum_v<T> || is_payload_enum<T>();
}

// Answers every read with the smallest value and notes the name and case count
// of the first enumeration tag asked for.
struct TagProbe {
    std::string name;
    // Zero means that no tag has been asked for yet; enum_tag relies on this to recognise the
    // first request.
    int32_t cases = 0;

    // A fixed 1048576 bytes that take never lowers, so the probe never runs short of input.
    size_t remaining() const { return 1 << 20; }
    const uint8_t* take(size_t) {
        // Static, so the pointer stays valid after the return. The requested length is ignored,
        // and the eight bytes are enough for one 64-bit number.
        static const uint8_t zeros[8] = {};
        return zeros;
    }
    bool boolean() { return false; }
    // An absent optional here, and a count of zero below, leave no elements to read, so the probe
    // does not go deeper into nested types.
    bool option_tag() { return false; }
    int32_t count() { return 0; }
    void text(std::string& out) { out.clear(); }
    int32_t enum_tag(const char* enumeration, int32_t count) {
        // Only the first request is kept. An enumeration with fields asks for its own tag before
        // it reads the fields of the chosen case, and an enumeration among those fields must not
        // overwrite the outer name and count.
        if (cases == 0) {
            name = enumeration;
            cases = count;
        }
        // Tags start at 1, so this picks the first case, where 0 would be an invalid tag.
        return 1;
    }
};

template <class T>
TagProbe probe_enumeration() {
    TagProbe probe;
    T value{};
    // The probe takes the place of a reader, so the name and count come from the call the reading
    // code itself makes and not from a table kept in the test.
    quenbar::wire::read(probe, value);
    return probe;
}

// Encodes a tag as four bytes, highest first: 258 gives 00 00 01 02 and -1 gives ff ff ff ff. The
// value is made unsigned first so that the shifts work on its plain bit pattern.
std::vector<uint8_t> tag_bytes(int32_t tag) {
    const auto u = static_cast<uint32_t>(tag);
    return {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}

constexpr int kDraws = 40;

// The two read policies throw different types, and either one counts as a refusal. Any other
// exception passes through and fails the test instead of being taken for a proper refusal.
template <class Read>
bool read_fails(Read read, const std::vector<uint8_t>& bytes) {
    try {
        read(bytes);
        return false;
    } catch (const ReadError&) {
        return true;
    } catch (const BindingInternalError&) {
        return true;
    }
}

// What one value went through; kept out of the per-type template so hundreds
// of instantiations stay small.
struct Trip {
    // RoundTrip fills these by position from a braced list. All of them are bool, so a changed
    // order here would still compile and report the wrong property.
    bool core_equal, app_equal, core_same_bytes, app_same_bytes, same_hash;
    bool shorter_fails_core, shorter_fails_app, longer_fails_core, longer_fails_app;
};

void check(const std::string& type, int draw, const Trip& t) {
    // The trace adds the type and draw to each failure below. The checks are EXPECT and not
    // ASSERT, so one bad value shows every property it breaks.
    SCOPED_TRACE(type + " draw " + std::to_string(draw));
    EXPECT_TRUE(t.core_equal);
    EXPECT_TRUE(t.app_equal);
    EXPECT_TRUE(t.core_same_bytes);
    EXPECT_TRUE(t.app_same_bytes);
    EXPECT_TRUE(t.same_hash);
    EXPECT_TRUE(t.shorter_fails_core);
    EXPECT_TRUE(t.shorter_fails_app);
    EXPECT_TRUE(t.longer_fails_core);
    EXPECT_TRUE(t.longer_fails_app);
}

// Called once for each type. The generator is held by reference, so its state runs on from one
// type to the next, and adding a type changes the values drawn for those after it.
struct RoundTrip {
    std::mt19937_64& rng;

    template <class T>
    void operator()() {
        for (int i = 0; i < kDraws; ++i) {
            const T value = quenbar::testing::arbitrary<T>(rng);
            const auto bytes = encode(value);
            T from_core{}, from_app{};
            // A valid encoding must not throw. If it does, the return ends the draws of this type
            // only, and the walk goes on to the next one.
            try {
                from_core = core_read<T>(bytes);
                from_app = app_read<T>(bytes);
            } catch (const std::exception& e) {
                ADD_FAILURE() << type_name<T>() << " draw " << i << ": " << e.what();
                return;
            }
            // One byte short must fail, which shows that the last byte is needed; one zero byte
            // too many must fail, which shows that leftovers are refused. pop_back needs a
            // non-empty vector, so each type has to encode to at least one byte.
            auto shorter = bytes;
            shorter.pop_back();
            auto longer = bytes;
            longer.push_back(0);
            // Encoding the values again backs up operator==: a field that the comparison left out
            // would still show as different bytes.
            check(type_name<T>(), i,
                  {from_core == value, from_app == value, encode(from_core) == bytes, encode(from_app) == bytes,
                   std::hash<T>{}(from_core) == std::hash<T>{}(value), read_fails(core_read<T>, shorter),
                   read_fails(app_read<T>, shorter), read_fails(core_read<T>, longer),
                   read_fails(app_read<T>, longer)});
        }
    }
};

TEST(RecordsProperty, EveryTypeReadsBackWhatWasWritten) {
    // The fixed seed starts the generator in the same state on every run, so a failure can be
    // repeated.
    std::mt19937_64 rng(20261221);
    quenbar::testing::for_each_interface_type(RoundTrip{rng});
}

// The text a read of a lone tag failed with, or "accepted".
template <class Read>
std::string refusal(Read read, int32_t tag) {
    // If the read returns normally, the result is "accepted", which matches neither text
    // check_refusal expects, so a wrongly accepted tag shows up as a plain mismatch.
    try {
        read(tag_bytes(tag));
        return "accepted";
    } catch (const ReadError& e) {
        return e.message();
    } catch (const BindingInternalError& e) {
        return e.what();
    }
}

void check_refusal(const std::string& name, int32_t tag, const std::string& core, const std::string& app) {
    SCOPED_TRACE(name + " tag " + std::to_string(tag));
    // BookPhase has three cases, so tag 4 must give "Invalid BookPhase enum value: 4" in the core.
    // The app's text is the same for every enumeration.
    EXPECT_EQ(core, "Invalid " + name + " enum value: " + std::to_string(tag));
    EXPECT_EQ(app, "Raw enum value doesn't match any cases");
}

// Tags 1 to N are the cases in order; 0, N + 1 and negative tags are refused,
// and the core names the enumeration in its refusal.
struct TagRange {
    std::mt19937_64& rng;

    template <class T>
    void operator()() {
        if constexpr (is_enumeration<T>()) {
            SCOPED_TRACE(type_name<T>());
            const TagProbe probe = probe_enumeration<T>();
            // Shows that the first tag asked for was the type's own. These are ASSERTs because the
            // loops and refusals below depend on the name and count.
            ASSERT_EQ(probe.name, type_name<T>());
            ASSERT_GT(probe.cases, 0);
            if constexpr (std::is_enum_v<T>) {
                // Keeps the first bad tag and stops there, so a broken enumeration of 148 cases
                // gives one failure and not 148. Zero can stand for "none" because the loop starts
                // at 1.
                int32_t wrong = 0;
                for (int32_t tag = 1; tag <= probe.cases && !wrong; ++tag) {
                    const T value = core_read<T>(tag_bytes(tag));
                    if (static_cast<int32_t>(value) != tag || encode(value) != tag_bytes(tag)) wrong = tag;
                }
                EXPECT_EQ(wrong, 0) << "first tag that does not read back as itself";
            } else {
                // Random values must reach every case, or the round trip above
                // leaves some unwritten.
                std::set<size_t> seen;
                // The limit keeps a case that is never drawn from looping forever: 8 cases allow
                // at most 1600 draws, and the loop ends as soon as all 8 are seen. Variant indexes
                // start at 0 and tags at 1, but only the number of distinct indexes matters here.
                for (int i = 0; i < 200 * probe.cases && seen.size() < size_t(probe.cases); ++i)
                    seen.insert(quenbar::testing::arbitrary<T>(rng).value.index());
                ASSERT_EQ(seen.size(), size_t(probe.cases));
            }
            // The nearest values outside the range on both sides, and a negative one. With three
            // cases these are 0, 4 and -1.
            for (const int32_t tag : {0, probe.cases + 1, -1})
                check_refusal(probe.name, tag, refusal(core_read<T>, tag), refusal(app_read<T>, tag));
        }
    }
};

TEST(RecordsProperty, EnumerationsAcceptExactlyTheirTags) {
    std::mt19937_64 rng(7);
    quenbar::testing::for_each_interface_type(TagRange{rng});
}

// Each enumeration by its number of cases. CoreError, the 98th, is the error
// type and is carried by the hand-written class.
const std::pair<int32_t, const char*> kEnumerationsByCaseCount[] = {
    {2, "ChecklistAction Density FieldKind ImportSource Landing LanguagePicker Milestone PanelSide PanelWidth "
        "PinSurface PreviewSize PreviewSpacing QueueSort ReadingWidth SuggestionSource TextDirection TextSize "
        "ToolFilter"},
    {3, "BackupKind BookPhase CheckScope ChecklistStepId ChoiceStyle Container DeskGroup DiffKind FindingGroup "
        "GuardianDecision GuideToggle HelpSurface InputRuleEffect PayoffStatus Platform PreviewTypeface "
        "ProposedEditChange QueryType RunnerEnd SaveStatus Severity SupportTopic ThreadStatus ToolScope WrapperKind "
        "WritingAid WritingProcess"},
    {4, "AppTheme BeatField BlockType ChapterChangeKind ChapterStatus EditorPreference FeedbackCategory "
        "FirstRunFinish IssueFilter IssueKind NoteStyle ReportFormat SearchKind SeriesPageTab Shade SprintPhase Stage "
        "SupportWanted ToolGrid"},
    {5, "EntryType ExportFormat FirstRunStep ManuscriptStatus SettingsSection ThemeEdit WriterType WritingProvider"},
    {6, "BlockChange CanvasNodeType ClueEdit PluralCategory QueueStatus RelationshipType StepStatus ThreadHealth "
        "UpdateState"},
    {7, "CardEdit MatrixEdit ReviewStatus SubmissionStatus"},
    {8, "Mark RailPanel ScenePlanEdit"},
    {10, "HelpAction WriterTour"},
    {12, "Mood ReportBlock"},
    {15, "ProofreadCheck Tone"},
    {23, "FormatCommand Preset"},
    {148, "CopyKey"},
};

struct Census {
    int records = 0;
    std::map<std::string, int32_t> enumerations;

    template <class T>
    void operator()() {
        if constexpr (is_enumeration<T>())
            enumerations[type_name<T>()] = probe_enumeration<T>().cases;
        else
            ++records;
    }
};

TEST(RecordsProperty, TheInterfaceDeclaresEveryRecordAndEnumeration) {
    Census census;
    // The totals are read from this object afterwards, so the walk has to work on it and not on a
    // copy.
    quenbar::testing::for_each_interface_type(census);
    EXPECT_EQ(census.records, 364);
    std::map<std::string, int32_t> expected;
    for (const auto& [cases, names] : kEnumerationsByCaseCount) {
        // Names are split at whitespace. The adjacent literals of the table are joined as they
        // stand, so each one that continues needs its trailing space, or two names would run
        // together.
        std::istringstream in(names);
        for (std::string name; in >> name;) expected[name] = cases;
    }
    // A name listed twice would fall together in the map and make this count too small.
    EXPECT_EQ(expected.size(), 97u);
    // This loop finds enumerations that are gone or have a different number of cases, and the next
    // finds new ones. Adding an enumeration therefore means changing the table and the 97, and
    // adding a record means changing the 364.
    for (const auto& [name, cases] : expected) {
        const auto found = census.enumerations.find(name);
        if (found == census.enumerations.end())
            ADD_FAILURE() << name << " is not declared";
        else
            EXPECT_EQ(found->second, cases) << name;
    }
    for (const auto& [name, cases] : census.enumerations)
        EXPECT_TRUE(expected.count(name)) << name << " is declared but not expected";
}

}  // namespace
