/*
 * Runs the app's side of a call into the core and turns its status into a normal return, an
 * exception or a stop of the program. A Call checks the contract on construction and lends out its
 * status for the entry point to fill; check() has to pass before the result is read. The clone,
 * release and buffer services use a status of their own, so preparing arguments leaves the Call's
 * status alone.
 */
#include "runtime.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quenbar::bindings::runtime {
namespace {

std::string message_text(const QuenbarCoreBuffer& buffer) {
    if (!buffer.data || buffer.length == 0) return "";
    return wire::repair_utf8(buffer.data, static_cast<size_t>(buffer.length));
}

// The services have no error type: any failure of theirs is a defect.
void check_service(Api& api, QuenbarCallStatus& status) {
    if (status.code == 0) return;
    // The message is copied before its buffer goes away. Using the raw entry instead of
    // free_buffer() keeps a failing free from leading back into this check.
    const std::string message = message_text(status.error_buf);
    if (status.error_buf.data) api.free_buffer(status.error_buf, nullptr);
    if (status.code == 1) fatal(BindingInternalError(BindingInternalError::Kind::unexpectedCallError).description());
    fatal(message.empty() ? BindingInternalError(BindingInternalError::Kind::unexpectedCallStatusCode).description()
                          : message);
}

}  // namespace

void fatal(const std::string& message) {
    std::fprintf(stderr, "Quenbar stopped: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

void ensure_core_ready(Api& api) {
    // The flag belongs to the Api: threads racing on its first use wait for one check, then all
    // read the same result.
    std::call_once(api.checked, [&] { api.contract = api.check_contract(); });
    if (api.contract == contract_version_differs)
        fatal("the core's interface contract version differs from the app's; clean the project and rebuild it.");
    if (api.contract == contract_checksum_differs)
        fatal("an entry point checksum of the core differs from the app's; clean the project and rebuild it.");
}

uint64_t clone_handle(Api& api, uint64_t handle) {
    ensure_core_ready(api);
    QuenbarCallStatus status{0, {0, 0, nullptr}};
    const uint64_t clone = api.clone_handle(handle, &status);
    check_service(api, status);
    return clone;
}

void release(Api& api, uint64_t handle, void (*free_entry)(uint64_t, QuenbarCallStatus*)) {
    // Zero stands for no handle, so releasing it does not reach the core.
    if (handle == 0) return;
    ensure_core_ready(api);
    QuenbarCallStatus status{0, {0, 0, nullptr}};
    free_entry(handle, &status);
    check_service(api, status);
}

QuenbarCoreBuffer buffer_from_bytes(Api& api, const void* bytes, size_t count) {
    ensure_core_ready(api);
    // The borrowed length is a signed 32-bit field: 2147483647 bytes still pass, one more would
    // turn negative in the cast below.
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        fatal("a value is too large to pass to the core (" + std::to_string(count) + " bytes).");
    QuenbarCallStatus status{0, {0, 0, nullptr}};
    const QuenbarCoreBuffer buffer = api.from_bytes(
        QuenbarBorrowedBytes{static_cast<int32_t>(count), static_cast<const uint8_t*>(bytes)}, &status);
    check_service(api, status);
    return buffer;
}

void free_buffer(Api& api, QuenbarCoreBuffer buffer) {
    ensure_core_ready(api);
    QuenbarCallStatus status{0, {0, 0, nullptr}};
    api.free_buffer(buffer, &status);
    check_service(api, status);
}

Call::Call(Api& api) : api_(api) { ensure_core_ready(api_); }

void Call::check(bool throws) {
    // Going through uint8_t makes a negative code large: -1 becomes 255 and ends in the last
    // branch.
    const auto code = static_cast<uint8_t>(status_.code);
    if (code == 0) return;
    const QuenbarCoreBuffer error = status_.error_buf;
    if (code == 1) {
        if (!throws) {
            // fatal() aborts without running destructors, so the buffer is freed by hand first.
            free_buffer(api_, error);
            fatal(BindingInternalError(BindingInternalError::Kind::unexpectedCallError).description());
        }
        // Gives the buffer back during unwinding, after read_whole has copied the error out.
        // Malformed bytes make read_whole throw a BindingInternalError in place of the CoreError.
        Returned returned{api_, error};
        if (!error.data) throw BindingInternalError(BindingInternalError::Kind::unexpectedNullPointer);
        throw read_whole<CoreError>(error.data, static_cast<size_t>(error.length));
    }
    if (code == 2) {
        std::string message = message_text(error);
        free_buffer(api_, error);
        auto panic = message.empty() ? BindingInternalError(BindingInternalError::Kind::corePanic)
                                     : BindingInternalError::core_panic(std::move(message));
        if (!throws) fatal(panic.description());
        throw panic;
    }
    if (code == 3) fatal("Cancellation not supported yet");
    if (!throws) fatal(BindingInternalError(BindingInternalError::Kind::unexpectedCallStatusCode).description());
    throw BindingInternalError(BindingInternalError::Kind::unexpectedCallStatusCode);
}

std::string Call::take_text(QuenbarCoreBuffer buffer) {
    // The returned text is built before this is destroyed, so the bytes are still there to copy. A
    // null buffer gives an empty text here, whereas lift() treats it as a failure.
    Returned returned{api_, buffer};
    return message_text(buffer);
}

}  // namespace quenbar::bindings::runtime
