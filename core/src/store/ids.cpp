/*
 * Makes time-ordered identifiers from the wall clock, a process-wide counter and OpenSSL random
 * bytes. Each call draws 16 random bytes, settles time and counter together under one mutex,
 * writes both over the leading bytes and formats the result as text.
 */
#include "store/ids.h"

#include <array>
#include <chrono>
#include <mutex>
#include <openssl/rand.h>

#include "store/core_error.h"
#include "localization/localization.h"

namespace quenbar::store {
namespace {

struct Generator {
    std::mutex mutex;
    uint64_t last_ms = 0;
    uint16_t counter = 0;  // the 12 bits after the version
};

Generator& generator() {
    static Generator instance;
    return instance;
}

void random_bytes(unsigned char* out, int n) {
    if (RAND_bytes(out, n) != 1) throw CoreError::storage(localization::text("The system could not supply random bytes."));
}

}  // namespace

int64_t now_ms() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0;
    return duration_cast<milliseconds>(since).count();
}

std::string new_id() {
    std::array<unsigned char, 16> bytes{};
    random_bytes(bytes.data(), static_cast<int>(bytes.size()));

    uint64_t ms = static_cast<uint64_t>(now_ms());
    uint16_t counter;
    {
        Generator& g = generator();
        std::lock_guard lock(g.mutex);
        // With last_ms 1000 and the counter at 0x0fff, the next id takes 1001 and counter 0. A
        // clock that then reads 1001 still lands here and gets counter 1, so the pair never
        // repeats or goes back.
        if (ms <= g.last_ms) {
            // Same millisecond (or a clock that stepped back): count up, and move
            // into the next millisecond when the counter runs out.
            ms = g.last_ms;
            if (++g.counter > 0x0fff) {
                ++ms;
                g.counter = 0;
            }
        } else {
            // A fresh millisecond starts the counter low, leaving room to count.
            g.counter = static_cast<uint16_t>(((bytes[6] << 8) | bytes[7]) & 0x01ff);
        }
        g.last_ms = ms;
        counter = g.counter;
    }

    // The highest byte comes first, so comparing two ids as text compares their times first.
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>(ms >> (8 * (5 - i)));
    // Version 7 sits above the counter's top four bits: counter 0x1ab gives the bytes 71 ab.
    bytes[6] = static_cast<unsigned char>(0x70 | ((counter >> 8) & 0x0f));
    bytes[7] = static_cast<unsigned char>(counter & 0xff);
    bytes[8] = static_cast<unsigned char>(0x80 | (bytes[8] & 0x3f));

    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        id.push_back(hex[bytes[i] >> 4]);
        id.push_back(hex[bytes[i] & 0x0f]);
    }
    return id;
}

}  // namespace quenbar::store
