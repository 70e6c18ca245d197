/*
 * Lets a test call the C entries directly: buffer() turns bytes into an argument, Status receives
 * the outcome, and take() copies a result out before freeing it. The error buffer is freed by
 * ~Status, so copy what you need while the Status lives.
 */
#pragma once
// A caller's CallStatus for direct entry calls in tests, and argument buffers.

#include <cstring>
#include <string>
#include <vector>

#include "probe/entries.h"

namespace quenbar::testing {

struct Status {
    QuenbarCallStatus raw{0, {0, 0, nullptr}};

    ~Status() { probe_core_buffer_free(raw.error_buf, nullptr); }
    // Makes &status yield the address of raw, so a Status fits wherever an entry expects a
    // QuenbarCallStatus*.
    QuenbarCallStatus* operator&() { return &raw; }
    int code() const { return raw.code; }
    std::vector<uint8_t> bytes() const {
        // No error buffer reads as no bytes.
        if (!raw.error_buf.data) return {};
        return std::vector<uint8_t>(raw.error_buf.data, raw.error_buf.data + raw.error_buf.length);
    }
    std::string message() const {
        const auto b = bytes();
        return std::string(b.begin(), b.end());
    }
};

inline QuenbarCoreBuffer buffer(const std::vector<uint8_t>& bytes) {
    QuenbarCallStatus status{0, {0, 0, nullptr}};
    return probe_core_buffer_from_bytes(QuenbarBorrowedBytes{int32_t(bytes.size()), bytes.data()}, &status);
}
inline QuenbarCoreBuffer buffer(const std::string& text) {
    return buffer(std::vector<uint8_t>(text.begin(), text.end()));
}

// Takes a result buffer and gives it back.
inline std::vector<uint8_t> take(QuenbarCoreBuffer result) {
    std::vector<uint8_t> out;
    if (result.data) out.assign(result.data, result.data + result.length);
    probe_core_buffer_free(result, nullptr);
    return out;
}

}  // namespace quenbar::testing
