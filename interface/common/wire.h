#pragma once
// The value encoding, shared by both halves: one Codec per type. The generated
// codec adds the records and enumerations; a Reader supplies the read policy
// (strict on the core side, lenient on the app side).
//
// A Reader has: take(n) -> const uint8_t*, remaining(), boolean(), option_tag(),
// count() (never negative), text(std::string&), enum_tag(name, cases), and
// leftover(n), which fails a whole read that left n bytes unread.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_writer.h"

namespace quenbar::wire {

template <class T>
struct Codec;

template <class R, class T>
void read(R& reader, T& value) {
    Codec<T>::read(reader, value);
}
template <class T>
void write(ByteWriter& writer, const T& value) {
    Codec<T>::write(writer, value);
}

inline uint64_t big_endian(const uint8_t* bytes, size_t count) {
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Counts and text lengths are signed 32-bit on the wire.
inline void write_count(ByteWriter& writer, size_t count) {
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("a text or sequence is too long for the interface encoding (" +
                                std::to_string(count) + " > 2147483647)");
    writer.i32(static_cast<int32_t>(count));
}

template <>
struct Codec<bool> {
    template <class R>
    static void read(R& r, bool& v) { v = r.boolean(); }
    static void write(ByteWriter& w, bool v) { w.u8(v ? 1 : 0); }
};

template <class T>
struct FixedCodec {
    template <class R>
    static void read(R& r, T& v) {
        const uint64_t bits = big_endian(r.take(sizeof(T)), sizeof(T));
        if constexpr (std::is_same_v<T, double>) {
            std::memcpy(&v, &bits, sizeof v);
        } else {
            v = static_cast<T>(bits);
        }
    }
    static void write(ByteWriter& w, T v) {
        uint64_t bits;
        if constexpr (std::is_same_v<T, double>) {
            std::memcpy(&bits, &v, sizeof bits);
        } else {
            bits = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
        }
        uint8_t bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(bits >> (8 * (sizeof(T) - 1 - i)));
        w.append(bytes, sizeof(T));
    }
};

template <> struct Codec<uint8_t> : FixedCodec<uint8_t> {};
template <> struct Codec<int32_t> : FixedCodec<int32_t> {};
template <> struct Codec<uint32_t> : FixedCodec<uint32_t> {};
template <> struct Codec<int64_t> : FixedCodec<int64_t> {};
template <> struct Codec<uint64_t> : FixedCodec<uint64_t> {};
template <> struct Codec<double> : FixedCodec<double> {};

template <>
struct Codec<std::string> {
    template <class R>
    static void read(R& r, std::string& v) { r.text(v); }
    static void write(ByteWriter& w, const std::string& v) {
        write_count(w, v.size());
        w.append(v.data(), v.size());
    }
};

// Raw bytes; a sequence of UInt8 has the very same bytes.
template <>
struct Codec<std::vector<uint8_t>> {
    template <class R>
    static void read(R& r, std::vector<uint8_t>& v) {
        const int32_t n = r.count();
        const uint8_t* bytes = r.take(static_cast<size_t>(n));
        v.assign(bytes, bytes + n);
    }
    static void write(ByteWriter& w, const std::vector<uint8_t>& v) {
        write_count(w, v.size());
        w.append(v.data(), v.size());
    }
};

template <class T>
struct Codec<std::optional<T>> {
    template <class R>
    static void read(R& r, std::optional<T>& v) {
        if (!r.option_tag()) {
            v.reset();
            return;
        }
        T value{};
        wire::read(r, value);
        v = std::move(value);
    }
    static void write(ByteWriter& w, const std::optional<T>& v) {
        w.u8(v ? 1 : 0);
        if (v) wire::write(w, *v);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    template <class R>
    static void read(R& r, std::vector<T>& v) {
        const int32_t n = r.count();
        v.clear();
        // Every element takes at least one byte, so a corrupt count never
        // reserves more than the buffer could hold.
        v.reserve(std::min(static_cast<size_t>(n), r.remaining()));
        for (int32_t i = 0; i < n; ++i) {
            T element{};
            wire::read(r, element);
            v.push_back(std::move(element));
        }
    }
    static void write(ByteWriter& w, const std::vector<T>& v) {
        write_count(w, v.size());
        for (const auto& element : v) wire::write(w, static_cast<const T&>(element));
    }
};

// The value a read starts from; a type without a default value specialises it.
template <class T>
T blank() {
    return T{};
}

// Exactly one value from the front of the bytes, with every byte used.
template <class Reader, class T>
T read_whole(const uint8_t* data, size_t size) {
    Reader reader(data, size);
    T value = blank<T>();
    wire::read(reader, value);
    if (reader.remaining() != 0) reader.leftover(reader.remaining());
    return value;
}

}  // namespace quenbar::wire
