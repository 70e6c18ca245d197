#pragma once
// CoreBuffers: the core allocates and releases every one of them.

#include <string_view>

#include "byte_writer.h"
#include "quenbar_abi.h"

namespace quenbar::interface::frame {

// The zero value of a failed call: capacity 0, length 0, no address.
inline QuenbarCoreBuffer no_buffer() { return {0, 0, nullptr}; }
// A present buffer without bytes: a non-null address that owns nothing.
QuenbarCoreBuffer empty_buffer();
// Hands the writer's storage over without a copy.
QuenbarCoreBuffer wrap(wire::ByteWriter&& writer);
QuenbarCoreBuffer copy_bytes(const void* bytes, size_t count);

// The rule a received buffer breaks, or nullptr when it is well formed.
const char* malformed(const QuenbarCoreBuffer& buffer);

QuenbarCoreBuffer buffer_from_bytes(QuenbarBorrowedBytes bytes, QuenbarCallStatus* status);
void buffer_free(QuenbarCoreBuffer buffer, QuenbarCallStatus* status);

// Writing a failed call's status; the code is always set before anything is built.
void fail_message(QuenbarCallStatus* status, std::string_view message) noexcept;

}  // namespace quenbar::interface::frame
