// Any bytes may arrive as an argument or a result. Every generated reader must
// either fail with its own error or read a value; a value the core's strict
// reader accepts must write back to exactly the bytes it was read from.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app_reader.h"
#include "probe/codec.h"
#include "probe/records_testing.h"
#include "quenbar/codec.h"
#include "quenbar/records_testing.h"
#include "reader.h"

namespace {

template <class T>
void read_both_ways(const uint8_t* data, size_t size) {
    try {
        const T value = quenbar::interface::read_whole<T>(data, size);
        quenbar::wire::ByteWriter writer;
        quenbar::wire::write(writer, value);
        if (writer.size() != size || (size && std::memcmp(writer.data(), data, size) != 0)) std::abort();
    } catch (const quenbar::interface::ReadError&) {
    }
    try {
        quenbar::bindings::read_whole<T>(data, size);
    } catch (const quenbar::bindings::BindingInternalError&) {
    }
}

// Runs the reader of the type at `index` among the real and the probe types and CoreError.
void read_type(size_t index, const uint8_t* data, size_t size) {
    size_t at = 0;
    auto visit = [&]<class T>() {
        if (at++ == index) read_both_ways<T>(data, size);
    };
    quenbar::testing::for_each_interface_type(visit);
    quenbar::probe::testing::for_each_interface_type(visit);
    if (at++ == index) read_both_ways<quenbar::CoreError>(data, size);
}

size_t type_count() {
    size_t count = 1;
    auto visit = [&]<class T>() { ++count; };
    quenbar::testing::for_each_interface_type(visit);
    quenbar::probe::testing::for_each_interface_type(visit);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const size_t types = type_count();
    if (size < 2) return 0;
    read_type((data[0] | size_t(data[1]) << 8) % types, data + 2, size - 2);
    return 0;
}
