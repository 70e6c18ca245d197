#pragma once
// What every generated binding calls: the one-time contract check, handle
// clones and releases, argument buffers, and the reading of a call's status.

#include <cstdint>
#include <mutex>
#include <string>

#include "app_reader.h"
#include "binding_internal_error.h"
#include "core_error_codec.h"
#include "quenbar_abi.h"
#include "wire.h"

namespace quenbar::bindings::runtime {

enum ContractResult { contract_matches = 0, contract_version_differs = 1, contract_checksum_differs = 2 };

// The buffer and handle services of one generated interface.
struct Api {
    QuenbarCoreBuffer (*from_bytes)(QuenbarBorrowedBytes, QuenbarCallStatus*);
    void (*free_buffer)(QuenbarCoreBuffer, QuenbarCallStatus*);
    uint64_t (*clone_handle)(uint64_t, QuenbarCallStatus*);
    int (*check_contract)();
    std::once_flag checked{};
    int contract = contract_matches;
};

[[noreturn]] void fatal(const std::string& message);

// Runs the contract check once per process; a mismatch stops the program.
void ensure_core_ready(Api& api);
uint64_t clone_handle(Api& api, uint64_t handle);
void release(Api& api, uint64_t handle, void (*free_entry)(uint64_t, QuenbarCallStatus*));
QuenbarCoreBuffer buffer_from_bytes(Api& api, const void* bytes, size_t count);
void free_buffer(Api& api, QuenbarCoreBuffer buffer);

// One call into the core: its status, its argument buffers and its result.
class Call {
public:
    explicit Call(Api& api);

    QuenbarCallStatus* status() { return &status_; }
    uint64_t clone(uint64_t handle) { return clone_handle(api_, handle); }
    QuenbarCoreBuffer text(const std::string& value) { return buffer_from_bytes(api_, value.data(), value.size()); }
    template <class T>
    QuenbarCoreBuffer value(const T& value) {
        wire::ByteWriter writer;
        wire::write(writer, value);
        return buffer_from_bytes(api_, writer.data(), writer.size());
    }

    // Throws the CoreError (code 1) or a BindingInternalError; a call declared
    // without errors stops the program instead.
    void check(bool throws);

    std::string take_text(QuenbarCoreBuffer buffer);
    template <class T>
    T lift(QuenbarCoreBuffer buffer, bool throws) {
        Returned returned{api_, buffer};
        try {
            if (!buffer.data) throw BindingInternalError(BindingInternalError::Kind::unexpectedNullPointer);
            return read_whole<T>(buffer.data, static_cast<size_t>(buffer.length));
        } catch (const BindingInternalError& error) {
            if (throws) throw;
            fatal(error.description());
        }
    }

private:
    // Gives a received buffer back to the core once it has been read.
    struct Returned {
        Api& api;
        QuenbarCoreBuffer buffer;
        ~Returned() { free_buffer(api, buffer); }
    };

    Api& api_;
    QuenbarCallStatus status_{0, {0, 0, nullptr}};
};

}  // namespace quenbar::bindings::runtime
