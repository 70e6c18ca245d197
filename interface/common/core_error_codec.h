/*
 * Writes a CoreError as a four-byte tag and a length-prefixed text, and reads them back in that
 * order; NotFound with "Hi" becomes 00 00 00 01 00 00 00 02 48 69.
 */
#pragma once
// CoreError in the value encoding: its tag (1 to 7) and its message.

#include "core_error_type.h"
#include "wire.h"

namespace quenbar::wire {

template <>
struct Codec<CoreError> {
    template <class R>
    static void read(R& r, CoreError& v) {
        const auto kind = static_cast<CoreError::Kind>(r.enum_tag("CoreError", 7));
        std::string message;
        r.text(message);
        v = CoreError(kind, std::move(message));
    }
    static void write(ByteWriter& w, const CoreError& v) {
        w.i32(static_cast<int32_t>(v.kind()));
        Codec<std::string>::write(w, v.message());
    }
};

// CoreError has no default constructor, so the general T{} would not compile; the read replaces
// this placeholder.
template <>
inline CoreError blank<CoreError>() {
    return CoreError::not_found("");
}

}  // namespace quenbar::wire
