/*
 * Makes pseudo-random values by type: arbitrary<T>() forwards to Arbitrary<T>::make, and the
 * container versions call arbitrary() again for their contents. Every draw comes from the caller's
 * generator, so within one build the same seed and the same order of calls give the same values.
 */
#pragma once
// Random interface values for property tests; the generated records_testing.h
// adds every record and enumeration.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quenbar::testing {

// Declared without a body, so asking for a type that has no specialisation fails to compile.
template <class T>
struct Arbitrary;

template <class T>
T arbitrary(std::mt19937_64& rng) {
    return Arbitrary<T>::make(rng);
}

template <>
struct Arbitrary<bool> {
    static bool make(std::mt19937_64& rng) { return rng() & 1; }
};

template <class T>
struct ArbitraryInteger {
    // Edge values often, so widths and signs are exercised.
    static T make(std::mt19937_64& rng) {
        // Half of the draws are a limit of the type; the rest keep the low bits of a 64-bit draw.
        switch (rng() % 4) {
            case 0: return std::numeric_limits<T>::min();
            case 1: return std::numeric_limits<T>::max();
            default: return static_cast<T>(rng());
        }
    }
};
template <> struct Arbitrary<uint8_t> : ArbitraryInteger<uint8_t> {};
template <> struct Arbitrary<int32_t> : ArbitraryInteger<int32_t> {};
template <> struct Arbitrary<uint32_t> : ArbitraryInteger<uint32_t> {};
template <> struct Arbitrary<int64_t> : ArbitraryInteger<int64_t> {};
template <> struct Arbitrary<uint64_t> : ArbitraryInteger<uint64_t> {};

// Never NaN, which equals nothing.
template <>
struct Arbitrary<double> {
    static double make(std::mt19937_64& rng) {
        switch (rng() % 5) {
            case 0: return -0.0;
            case 1: return std::numeric_limits<double>::infinity();
            case 2: return std::numeric_limits<double>::denorm_min();
            // The magnitude is at most 2^63 and the exponent runs from -100 to 99, so the result
            // stays below 2^163 and is finite.
            default: return std::ldexp(static_cast<double>(static_cast<int64_t>(rng())), int(rng() % 200) - 100);
        }
    }
};

// Valid UTF-8 mixing ASCII, two-, three- and four-byte characters.
template <>
struct Arbitrary<std::string> {
    static std::string make(std::mt19937_64& rng) {
        // "\xC3\xA9" and "e\xCC\x81" are the same accented letter, composed and decomposed, so
        // texts that differ in bytes but are canonically equivalent can turn up.
        static const char* const pieces[] = {"a", "Z", " ", "\n", "\xC3\xA9", "e\xCC\x81", "\xE2\x80\x94",
                                             "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "'", "\"", ""};
        std::string out;
        const size_t n = rng() % 8;
        for (size_t i = 0; i < n; ++i) out += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        return out;
    }
};

template <class T>
struct Arbitrary<std::optional<T>> {
    static std::optional<T> make(std::mt19937_64& rng) {
        if (rng() % 3 == 0) return std::nullopt;
        return arbitrary<T>(rng);
    }
};

template <class T>
struct Arbitrary<std::vector<T>> {
    static std::vector<T> make(std::mt19937_64& rng) {
        // Shorter with depth, so a type that nests itself stays finite.
        static thread_local int depth = 0;
        std::vector<T> out;
        // The counter is kept per element type and thread. Depths 0 to 3 draw up to three
        // elements; from depth 4 on the vector is empty, which ends the recursion.
        const size_t n = depth > 3 ? 0 : rng() % 4;
        ++depth;
        for (size_t i = 0; i < n; ++i) out.push_back(arbitrary<T>(rng));
        --depth;
        return out;
    }
};

}  // namespace quenbar::testing
