#pragma once
// The growable byte array that values are encoded into. Its storage comes from
// malloc so a finished array can become a CoreBuffer without a copy.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quenbar::wire {

class ByteWriter {
public:
    ByteWriter() = default;
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;
    ByteWriter(ByteWriter&& other) noexcept { *this = std::move(other); }
    ByteWriter& operator=(ByteWriter&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(length_, other.length_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~ByteWriter() { std::free(data_); }

    void append(const void* bytes, size_t count) {
        if (count == 0) return;
        reserve(length_ + count);
        std::memcpy(data_ + length_, bytes, count);
        length_ += count;
    }
    void u8(uint8_t value) { append(&value, 1); }
    void u32(uint32_t value) {
        const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        append(bytes, 4);
    }
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void u64(uint64_t value) {
        u32(static_cast<uint32_t>(value >> 32));
        u32(static_cast<uint32_t>(value));
    }

    const uint8_t* data() const { return data_; }
    size_t size() const { return length_; }
    size_t capacity() const { return capacity_; }

    // Hands the storage over; the writer is empty afterwards.
    uint8_t* release() {
        uint8_t* out = data_;
        data_ = nullptr;
        length_ = capacity_ = 0;
        return out;
    }

private:
    void reserve(size_t needed) {
        if (needed <= capacity_) return;
        size_t grown = capacity_ ? capacity_ * 2 : 64;
        while (grown < needed) grown *= 2;
        void* moved = std::realloc(data_, grown);
        if (!moved) {
            // Running out of memory for a buffer stops the process.
            std::fputs("quenbar: out of memory for an interface buffer\n", stderr);
            std::abort();
        }
        data_ = static_cast<uint8_t*>(moved);
        capacity_ = grown;
    }

    uint8_t* data_ = nullptr;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

}  // namespace quenbar::wire
