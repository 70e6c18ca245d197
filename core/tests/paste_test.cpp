// Top-level domain names for recognising links in pasted text.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "paste.h"

namespace quenbar::paste {
namespace {

TEST(TopLevelDomainTest, KnownNamesInAnyCase) {
    // Case is ignored beyond ASCII too: the Greek name matches in lower and upper case.
    for (const char* name : {"com", "COM", "Com", "org", "uk", "ελ", "ΕΛ", "한국", "ck"})
        EXPECT_TRUE(is_top_level_domain(name)) << name;
    // The whole string must be one listed name, so a dotted suffix, a trailing space, the encoded
    // xn-- form and the empty string are refused.
    for (const char* name : {"example", "localhost", "co.uk", "xn--qxam", "", "com ", "*"})
        EXPECT_FALSE(is_top_level_domain(name)) << name;
}

TEST(TopLevelDomainTest, ManyFirstCallersShareOneSet) {
    std::vector<std::thread> threads;
    // Plain ints, because vector<bool> packs its elements into shared bytes and threads writing
    // neighbouring results would race.
    std::vector<int> found(8, 0);
    for (int i = 0; i < 8; ++i) threads.emplace_back([&found, i] { found[i] = is_top_level_domain("net"); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(found, std::vector<int>(8, 1));
}

}  // namespace
}  // namespace quenbar::paste
