/*
 * Reads argument bytes front to back behind one offset, checking what remains before each step, so
 * a short buffer throws ReadError instead of being read past its end. Lengths and enum tags are
 * four-byte big-endian numbers; Booleans and option tags take one byte.
 */
#pragma once
// The core's strict reader of argument bytes: every failure carries the exact
// text that the app sees after "Failed to convert arg '…':".

#include <cstdint>
#include <exception>
#include <string>

#include "utf8.h"
#include "wire.h"

namespace quenbar::interface {

class ReadError : public std::exception {
public:
    explicit ReadError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

class CoreReader {
public:
    CoreReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // offset_ moves in take alone, after the check, so it cannot pass size_ and this subtraction
    // cannot wrap.
    size_t remaining() const { return size_ - offset_; }

    void check_remaining(size_t needed) const {
        if (remaining() < needed)
            throw ReadError("not enough bytes remaining in buffer (" + std::to_string(remaining()) + " < " +
                            std::to_string(needed) + ")");
    }
    // The pointer leads into the caller's buffer, not to a copy, so it must not outlive that
    // buffer.
    const uint8_t* take(size_t count) {
        check_remaining(count);
        const uint8_t* at = data_ + offset_;
        offset_ += count;
        return at;
    }
    bool boolean() {
        const uint8_t byte = *take(1);
        if (byte > 1) throw ReadError("unexpected byte for Boolean");
        return byte == 1;
    }
    bool option_tag() {
        const uint8_t tag = *take(1);
        if (tag > 1) throw ReadError("unexpected tag byte for Option");
        return tag == 1;
    }
    int32_t count() {
        // Bytes 80 00 00 00 become a negative number and are refused, which keeps the cast to
        // size_t in text() sound.
        const auto n = static_cast<int32_t>(wire::big_endian(take(4), 4));
        if (n < 0) throw ReadError("number too small to fit in target type");
        return n;
    }
    void text(std::string& out) {
        // The length counts bytes, not characters: 00 00 00 02 C3 A9 is one letter.
        const auto n = static_cast<size_t>(count());
        const uint8_t* bytes = take(n);
        // A problem of length 0 is a sequence cut off at the end of the text; out is assigned once
        // the bytes have passed.
        if (const auto problem = wire::first_utf8_problem(bytes, n)) {
            if (problem->length == 0)
                throw ReadError("incomplete utf-8 byte sequence from index " + std::to_string(problem->index));
            throw ReadError("invalid utf-8 sequence of " + std::to_string(problem->length) + " bytes from index " +
                            std::to_string(problem->index));
        }
        out.assign(reinterpret_cast<const char*>(bytes), n);
    }
    int32_t enum_tag(const char* name, int32_t cases) {
        const auto tag = static_cast<int32_t>(wire::big_endian(take(4), 4));
        // Tags start at 1: with three cases, 1 to 3 pass while 0 and 4 throw.
        if (tag < 1 || tag > cases)
            throw ReadError(std::string("Invalid ") + name + " enum value: " + std::to_string(tag));
        return tag;
    }
    [[noreturn]] void leftover(size_t count) const {
        throw ReadError("junk data left in buffer after lifting (count: " + std::to_string(count) + ")");
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

template <class T>
T read_whole(const uint8_t* data, size_t size) {
    return wire::read_whole<CoreReader, T>(data, size);
}

}  // namespace quenbar::interface
