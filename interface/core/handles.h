#pragma once
// Object handles: the address of a core object inside one allocation that keeps
// a strong and a weak count in front of it. Every kind shares that layout, so
// one clone entry serves them all; destroying needs the kind.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace quenbar::interface::frame {

struct Counts {
    std::atomic<int64_t> strong{1};
    // 1 while any reference is held; the allocation goes when it reaches 0.
    std::atomic<int64_t> weak{1};
};

template <class T>
using Payload = std::shared_ptr<T>;

constexpr size_t payload_offset = 16;
static_assert(sizeof(Counts) <= payload_offset);

inline Counts& counts_of(uint64_t handle) {
    return *std::launder(reinterpret_cast<Counts*>(reinterpret_cast<unsigned char*>(handle) - payload_offset));
}

template <class T>
Payload<T>& payload_of(uint64_t handle) {
    return *std::launder(reinterpret_cast<Payload<T>*>(handle));
}

template <class T>
uint64_t new_handle(Payload<T> object) {
    static_assert(alignof(Payload<T>) <= payload_offset);
    auto* memory = static_cast<unsigned char*>(::operator new(payload_offset + sizeof(Payload<T>)));
    new (memory) Counts();
    new (memory + payload_offset) Payload<T>(std::move(object));
    return reinterpret_cast<uint64_t>(memory + payload_offset);
}

inline uint64_t clone_handle(uint64_t handle) {
    const int64_t before = counts_of(handle).strong.fetch_add(1, std::memory_order_seq_cst);
    if (before == INT64_MAX) {
        // A count past the largest signed 64-bit value could never be dropped safely.
        std::fputs("quenbar: an object's reference count overflowed\n", stderr);
        std::abort();
    }
    return handle;
}

inline int64_t strong_count(uint64_t handle) { return counts_of(handle).strong.load(); }

// Drops one reference; the last one destroys the object and then the allocation.
template <class T>
void drop(uint64_t handle) {
    Counts& counts = counts_of(handle);
    if (counts.strong.fetch_sub(1, std::memory_order_seq_cst) != 1) return;
    struct Release {
        Counts& counts;
        ~Release() {
            if (counts.weak.fetch_sub(1, std::memory_order_seq_cst) == 1) {
                counts.~Counts();
                ::operator delete(static_cast<void*>(&counts));
            }
        }
    } release{counts};
    payload_of<T>(handle).~Payload<T>();
}

// The one reference that came with a handle argument, dropped when the call ends.
template <class T>
class Held {
public:
    explicit Held(uint64_t handle) : handle_(handle) {}
    ~Held() {
        if (handle_) drop<T>(handle_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    T& operator*() const { return *payload_of<T>(handle_); }
    Payload<T> shared() const { return payload_of<T>(handle_); }

private:
    uint64_t handle_;
};

}  // namespace quenbar::interface::frame
