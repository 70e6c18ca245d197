/*
 * Builds, checks and frees the buffers that cross the C boundary. Capacity tells whether a buffer
 * owns storage: at zero there is nothing to free, even when the address is set. Storage taken from
 * a writer or from malloc goes back through free.
 */
#include "buffers.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace quenbar::interface::frame {
namespace {

// Its address is what counts, not its value: it sets an empty buffer apart from the null one of a
// failed call.
uint8_t present_marker;

}  // namespace

QuenbarCoreBuffer empty_buffer() { return {0, 0, &present_marker}; }

QuenbarCoreBuffer wrap(wire::ByteWriter&& writer) {
    // An empty writer keeps whatever it reserved; the caller gets the marker, which owns nothing.
    if (writer.size() == 0) return empty_buffer();
    const uint64_t length = writer.size(), capacity = writer.capacity();
    return {capacity, length, writer.release()};
}

QuenbarCoreBuffer copy_bytes(const void* bytes, size_t count) {
    wire::ByteWriter writer;
    writer.append(bytes, count);
    return wrap(std::move(writer));
}

const char* malformed(const QuenbarCoreBuffer& buffer) {
    if (buffer.data == nullptr) {
        if (buffer.capacity != 0) return "a buffer without data has a non-zero capacity";
        if (buffer.length != 0) return "a buffer without data has a non-zero length";
        return nullptr;
    }
    // Length 5 in capacity 4 is refused; 5 in 5 is simply full.
    if (buffer.length > buffer.capacity) return "the buffer's length exceeds its capacity";
    return nullptr;
}

QuenbarCoreBuffer buffer_from_bytes(QuenbarBorrowedBytes bytes, QuenbarCallStatus* status) {
    if (bytes.length < 0) {
        fail_message(status, "bytes length negative or overflowed");
        return no_buffer();
    }
    // A null address with length 0 passes both checks and becomes a present, empty buffer.
    if (bytes.length > 0 && bytes.data == nullptr) {
        fail_message(status, "bytes data address is null with a non-zero length");
        return no_buffer();
    }
    if (bytes.length == 0) return empty_buffer();
    auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes.length)));
    if (!data) std::abort();
    std::memcpy(data, bytes.data, static_cast<size_t>(bytes.length));
    const auto count = static_cast<uint64_t>(bytes.length);
    return {count, count, data};
}

void buffer_free(QuenbarCoreBuffer buffer, QuenbarCallStatus*) {
    // Only buffers the core handed out come back; one that breaks the rules is left alone.
    if (buffer.capacity > 0 && !malformed(buffer)) std::free(buffer.data);
}

void fail_message(QuenbarCallStatus* status, std::string_view message) noexcept {
    if (!status) return;
    status->code = 2;
    status->error_buf = copy_bytes(message.data(), message.size());
}

}  // namespace quenbar::interface::frame
