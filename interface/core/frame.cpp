/*
 * Releases received arguments and turns failures into a call status: code 1 carries an encoded
 * CoreError, code 2 a message or nothing.
 */
#include "frame.h"

#include <cstdlib>
#include <stdexcept>

namespace quenbar::interface::frame {

void Received::check() const {
    if (const char* rule = malformed(raw_)) throw std::invalid_argument(rule);
}

void Received::release() {
    // text() and lift() release early and the destructor calls again; the flag prevents a second
    // free.
    if (released_) return;
    released_ = true;
    if (raw_.capacity > 0 && !malformed(raw_)) std::free(raw_.data);
}

void fail_argument(QuenbarCallStatus* status, const ArgFailure& failure) noexcept {
    if (!status) return;
    status->code = 2;
    try {
        const std::string message = std::string("Failed to convert arg '") + failure.name + "':\n" + failure.error;
        status->error_buf = copy_bytes(message.data(), message.size());
    } catch (...) {
        // The code alone reports the failure.
    }
}

void fail_error(QuenbarCallStatus* status, const CoreError& error) noexcept {
    if (!status) return;
    try {
        wire::ByteWriter writer;
        wire::write(writer, error);
        // The code is set last, so 1 comes with a complete error; a throw while encoding leaves 2.
        status->error_buf = wrap(std::move(writer));
        status->code = 1;
    } catch (...) {
        status->code = 2;
    }
}

}  // namespace quenbar::interface::frame
