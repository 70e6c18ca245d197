/*
 * Compares and hashes values by walking their structure: equal() and feed() pick a rule by type
 * and call themselves for the contents of optionals and vectors. Records and other class types go
 * to Ops<T>. The two sides must agree, because values that compare equal have to feed the same
 * bytes for hash_of() to be usable in a hash table.
 */
#pragma once
// Equality and hashing of interface values: texts by canonical Unicode
// equivalence, doubles by IEEE rules (-0.0 hashes as +0.0), everything else
// field by field. The generator specialises Ops for each record and for each
// enumeration with payloads.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace quenbar::records {

// 64-bit FNV-1a: each byte is mixed in before the multiplication, so the order of the bytes
// counts.
class Hasher {
public:
    void bytes(const void* data, size_t count) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < count; ++i) {
            state_ ^= p[i];
            state_ *= 0x100000001b3ull;
        }
    }
    // Feeds the bytes in the machine's own order, so hashes can differ between platforms.
    void word(uint64_t value) { bytes(&value, sizeof value); }
    size_t finish() const { return static_cast<size_t>(state_ ^ (state_ >> 29)); }

private:
    uint64_t state_ = 0xcbf29ce484222325ull;
};

bool text_equal(const std::string& a, const std::string& b);
void feed_text(Hasher& hasher, const std::string& text);

template <class T>
struct Ops;

// All overloads are declared before the first body, because argument-dependent lookup on standard
// types does not search this namespace; an optional of a vector would otherwise miss the vector
// version.
template <class T>
bool equal(const T& a, const T& b);
template <class T>
bool equal(const std::optional<T>& a, const std::optional<T>& b);
template <class T>
bool equal(const std::vector<T>& a, const std::vector<T>& b);

template <class T>
void feed(Hasher& h, const T& value);
template <class T>
void feed(Hasher& h, const std::optional<T>& value);
template <class T>
void feed(Hasher& h, const std::vector<T>& value);

template <class T>
bool equal(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::string>) {
        return text_equal(a, b);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return a == b;
    } else {
        return Ops<T>::equal(a, b);
    }
}
template <class T>
bool equal(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Presence already matches here, so an empty a means that both are empty.
    return !a || equal(*a, *b);
}
template <class T>
bool equal(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!equal(static_cast<const T&>(a[i]), static_cast<const T&>(b[i]))) return false;
    return true;
}

template <class T>
void feed(Hasher& h, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        feed_text(h, value);
    } else if constexpr (std::is_same_v<T, double>) {
        // Both zeros compare equal, so both must hash as one bit pattern.
        const double normal = value == 0.0 ? 0.0 : value;
        h.bytes(&normal, sizeof normal);
    } else if constexpr (std::is_enum_v<T>) {
        // Tags counted from 1 are fed from 0, widened to eight bytes whatever the enumeration's
        // own size.
        h.word(static_cast<uint64_t>(static_cast<int64_t>(value) - 1));
    } else if constexpr (std::is_arithmetic_v<T>) {
        h.bytes(&value, sizeof value);
    } else {
        Ops<T>::feed(h, value);
    }
}
template <class T>
void feed(Hasher& h, const std::optional<T>& value) {
    // The tag separates an empty optional from one holding zero: for uint8_t the bytes are 00
    // against 01 00.
    const uint8_t tag = value ? 1 : 0;
    h.bytes(&tag, 1);
    if (value) feed(h, *value);
}
template <class T>
void feed(Hasher& h, const std::vector<T>& value) {
    // The length marks where each vector ends: [[1],[]] feeds 2,1,1,0 while [[],[1]] feeds
    // 2,0,1,1.
    h.word(value.size());
    for (const auto& element : value) feed(h, static_cast<const T&>(element));
}

template <class T>
size_t hash_of(const T& value) {
    Hasher h;
    feed(h, value);
    return h.finish();
}

}  // namespace quenbar::records
