#pragma once
// The frame every generated entry runs in: its argument buffers are owned from
// the first line, arguments are read in order, and whatever the operation
// throws becomes a call status; no exception ever leaves an entry.

#include <cstdlib>
#include <string>
#include <type_traits>

#include "buffers.h"
#include "store/core_error.h"
#include "core_error_codec.h"
#include "handles.h"
#include "reader.h"

namespace quenbar::interface::frame {

// An argument that could not be read, under the entry's parameter name.
struct ArgFailure {
    const char* name;
    std::string error;
};

void fail_argument(QuenbarCallStatus* status, const ArgFailure& failure) noexcept;
void fail_error(QuenbarCallStatus* status, const CoreError& error) noexcept;

// A received argument buffer; released when the entry returns, read or not.
class Received {
public:
    explicit Received(QuenbarCoreBuffer raw) : raw_(raw) {}
    ~Received() { release(); }
    Received(const Received&) = delete;
    Received& operator=(const Received&) = delete;

    // A whole String argument: its bytes as they stand, without a check.
    std::string text() {
        check();
        std::string out(reinterpret_cast<const char*>(raw_.data), static_cast<size_t>(raw_.length));
        release();
        return out;
    }

    template <class T>
    T lift(const char* name) {
        check();
        try {
            T value = read_whole<T>(raw_.data, static_cast<size_t>(raw_.length));
            release();
            return value;
        } catch (const ReadError& error) {
            release();
            throw ArgFailure{name, error.message()};
        }
    }

private:
    void check() const;
    void release();

    QuenbarCoreBuffer raw_;
    bool released_ = false;
};

inline bool flag(const char* name, uint8_t byte) {
    if (byte > 1) throw ArgFailure{name, "unexpected byte for Boolean"};
    return byte == 1;
}

// How a result travels back, by kind.
struct Nothing {
    using CType = void;
};
struct Flag {
    using CType = uint8_t;
    static uint8_t lower(bool value) { return value ? 1 : 0; }
    static uint8_t zero() { return 0; }
};
template <class T>
struct Scalar {
    using CType = T;
    static T lower(T value) { return value; }
    static T zero() { return T{}; }
};
struct Text {
    using CType = QuenbarCoreBuffer;
    static QuenbarCoreBuffer lower(const std::string& value) { return copy_bytes(value.data(), value.size()); }
    static QuenbarCoreBuffer zero() { return no_buffer(); }
};
template <class T>
struct Value {
    using CType = QuenbarCoreBuffer;
    static QuenbarCoreBuffer lower(const T& value) {
        wire::ByteWriter writer;
        wire::write(writer, value);
        return wrap(std::move(writer));
    }
    static QuenbarCoreBuffer zero() { return no_buffer(); }
};
template <class T>
struct NewObject {
    using CType = uint64_t;
    static uint64_t lower(Payload<T> object) { return new_handle<T>(std::move(object)); }
    static uint64_t zero() { return 0; }
};

template <class Lower, class Body>
typename Lower::CType run(QuenbarCallStatus* status, Body&& body) noexcept {
    try {
        if constexpr (std::is_void_v<typename Lower::CType>) {
            body();
            return;
        } else {
            return Lower::lower(body());
        }
    } catch (const ArgFailure& failure) {
        fail_argument(status, failure);
    } catch (const CoreError& error) {
        fail_error(status, error);
    } catch (const std::exception& fault) {
        fail_message(status, fault.what());
    } catch (...) {
        fail_message(status, "Unknown panic!");
    }
    if constexpr (!std::is_void_v<typename Lower::CType>) return Lower::zero();
}

// A free entry: the last reference destroys the object, inside the guard.
template <class T>
void free_handle(uint64_t handle, QuenbarCallStatus* status) noexcept {
    if (handle == 0) return;
    run<Nothing>(status, [&] { drop<T>(handle); });
}

}  // namespace quenbar::interface::frame
