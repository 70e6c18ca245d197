/*
 * Turns spaced hex text into bytes and values into their wire encoding, so that a test can compare
 * the two.
 */
#pragma once
// Byte helpers shared by the interface tests.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "byte_writer.h"
#include "wire.h"

namespace quenbar::testing {

// "00 00 00 03 61" -> bytes.
inline std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

template <class T>
std::vector<uint8_t> encoded(const T& value) {
    wire::ByteWriter writer;
    wire::write(writer, value);
    // The bytes are copied out because the writer ends with this function.
    return std::vector<uint8_t>(writer.data(), writer.data() + writer.size());
}

}  // namespace quenbar::testing
