/*
 * Checks the compressed dictionaries from the zlib stream up to the finished map. The first tests
 * use a small packed fixture to show that a dictionary is inflated once however many threads ask
 * for it, and that damaged streams throw. The later ones unpack each embedded dictionary and hold
 * it to one strict form, then check the template list that goes with them.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "localization/localization.h"
#include "localization/inflate.h"
#include "localization/packed_dictionary.h"
#include "localization_data.h"

namespace quenbar::localization {
namespace {

// compressBound gives the worst-case size for the buffer; compress2 then writes the real length
// into size, and the buffer is cut to it.
std::string pack(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

const std::string fixture = pack(R"({
  "Close": "Fermer",
  "Use {language}": "Utiliser {language}"
})");

// Atomic because several threads may inflate at once if the guard fails. It is not reset, so
// another test using slow_counted_inflate would have to compare with the count it started from.
std::atomic<int> inflations{0};

std::string slow_counted_inflate(std::string_view packed) {
    ++inflations;
    // Widens the window in which a second thread could start a second build.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return inflate_zlib(packed);
}

TEST(PackedDictionaryTest, ManyThreadsAtOnceInflateItOnce) {
    PackedDictionary dictionary(fixture, slow_counted_inflate);
    constexpr int thread_count = 16;
    // Holds the threads until all 16 have arrived, so that their first calls to get() overlap.
    std::barrier start(thread_count);
    std::vector<const Dictionary*> seen(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each thread writes its own slot of a vector that is already full size, so no lock is
            // needed; the slots are read only after the joins.
            seen[t] = &dictionary.get();
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(inflations.load(), 1);
    for (const Dictionary* map : seen) EXPECT_EQ(map, seen[0]);
    EXPECT_EQ(seen[0]->at("Close"), "Fermer");
    EXPECT_EQ(seen[0]->size(), 2u);
}

// The same race through the public function. Nothing counts inflations here, so equal addresses
// are the evidence that one map is shared.
TEST(PackedDictionaryTest, EmbeddedDictionariesAreSharedAcrossThreads) {
    std::vector<const Dictionary*> seen(16);
    std::barrier start(16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = dictionary("ru");
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const Dictionary* map : seen) EXPECT_EQ(map, seen[0]);
}

TEST(PackedDictionaryTest, DamagedStreamsAreRefused) {
    EXPECT_THROW(inflate_zlib("not a zlib stream"), std::runtime_error);
    // A zlib stream ends in a four-byte checksum. Cutting three bytes leaves the compressed data
    // whole and the checksum short, which must still be refused.
    EXPECT_THROW(inflate_zlib(std::string_view(fixture).substr(0, fixture.size() - 3)), std::runtime_error);
    // Empty text packs to a valid stream, so an empty result is not a failure.
    EXPECT_EQ(inflate_zlib(pack("")), "");
}

struct Stored {
    const char* code;
    std::string_view (*packed)();
};

// The 17 interface languages besides English, which has no dictionary because its texts are the
// keys.
const Stored stored[] = {
    {"ar", embedded::dictionary_ar}, {"zh", embedded::dictionary_zh}, {"zh-tw", embedded::dictionary_zh_tw},
    {"es", embedded::dictionary_es}, {"de", embedded::dictionary_de}, {"fr", embedded::dictionary_fr},
    {"pt", embedded::dictionary_pt}, {"hi", embedded::dictionary_hi}, {"ko", embedded::dictionary_ko},
    {"it", embedded::dictionary_it}, {"ru", embedded::dictionary_ru}, {"vi", embedded::dictionary_vi},
    {"ja", embedded::dictionary_ja}, {"nl", embedded::dictionary_nl}, {"pl", embedded::dictionary_pl},
    {"id", embedded::dictionary_id}, {"ro", embedded::dictionary_ro},
};

TEST(StoredDictionariesTest, EveryDictionaryHasTheStoredForm) {
    const auto templates = nlohmann::json::parse(embedded::interface_templates()).get<std::set<std::string>>();
    // Matches a bare placeholder such as "{count}", but not the opening of "{count, plural, ...}".
    const std::regex placeholder(R"(\{[A-Za-z][A-Za-z0-9_]*\})");
    for (const Stored& entry : stored) {
        SCOPED_TRACE(entry.code);
        const std::string text = inflate_zlib(entry.packed());
        // The parsed object sorts its keys and keeps one entry per key, so writing it out again
        // and comparing exposes unsorted or repeated keys in the stored text.
        const auto object = nlohmann::json::parse(text);
        ASSERT_TRUE(object.is_object());
        // Two-space indentation with keys in code-point order.
        EXPECT_EQ(text, object.dump(2) + "\n");
        for (const auto& [key, value] : object.items()) {
            ASSERT_TRUE(value.is_string()) << key;
            EXPECT_FALSE(value.get<std::string>().empty()) << key;
            // An entry equal to its key is dead weight, since a missing key already falls back to
            // the key itself.
            EXPECT_NE(value.get<std::string>(), key);
            if (std::regex_search(key, placeholder)) {
                EXPECT_TRUE(templates.count(key)) << key;
            }
        }
        // Confirms that the loaded map dropped no entry of the JSON.
        EXPECT_EQ(dictionary(entry.code)->size(), object.size());
    }
}

TEST(StoredDictionariesTest, TemplatesAllHaveAPlaceholder) {
    const std::regex placeholder(R"(\{[A-Za-z][A-Za-z0-9_]*\})");
    for (const auto& entry : nlohmann::json::parse(embedded::interface_templates())) {
        EXPECT_TRUE(std::regex_search(entry.get<std::string>(), placeholder)) << entry;
    }
}

}  // namespace
}  // namespace quenbar::localization
