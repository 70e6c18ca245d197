#pragma once
// The app's lenient reader of result and error bytes: texts are repaired, any
// non-zero Bool byte is true; only a short buffer, a bad tag or leftover bytes fail.

#include <cstdint>
#include <string>

#include "binding_internal_error.h"
#include "utf8.h"
#include "wire.h"

namespace quenbar::bindings {

class AppReader {
public:
    AppReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - offset_; }

    const uint8_t* take(size_t count) {
        if (remaining() < count) throw BindingInternalError(BindingInternalError::Kind::bufferOverflow);
        const uint8_t* at = data_ + offset_;
        offset_ += count;
        return at;
    }
    bool boolean() { return *take(1) != 0; }
    bool option_tag() {
        const uint8_t tag = *take(1);
        if (tag > 1) throw BindingInternalError(BindingInternalError::Kind::unexpectedOptionalTag);
        return tag == 1;
    }
    // The core never sends a negative count; one is treated as running past the end.
    int32_t count() {
        const auto n = static_cast<int32_t>(wire::big_endian(take(4), 4));
        if (n < 0) throw BindingInternalError(BindingInternalError::Kind::bufferOverflow);
        return n;
    }
    void text(std::string& out) {
        const auto n = static_cast<size_t>(count());
        const uint8_t* bytes = take(n);
        out = wire::repair_utf8(bytes, n);
    }
    int32_t enum_tag(const char*, int32_t cases) {
        const auto tag = static_cast<int32_t>(wire::big_endian(take(4), 4));
        if (tag < 1 || tag > cases) throw BindingInternalError(BindingInternalError::Kind::unexpectedEnumCase);
        return tag;
    }
    [[noreturn]] void leftover(size_t) const { throw BindingInternalError(BindingInternalError::Kind::incompleteData); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

template <class T>
T read_whole(const uint8_t* data, size_t size) {
    return wire::read_whole<AppReader, T>(data, size);
}

}  // namespace quenbar::bindings
