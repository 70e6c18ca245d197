#pragma once
// The process's own figures for the editor measurement, read from /proc.

#include <cstdint>
#include <optional>

namespace processfigures {

// Milliseconds since the process was started, to the kernel's clock tick (usually 10 ms).
std::optional<double> msSinceStart();

// The resident memory in bytes.
std::optional<uint64_t> residentBytes();

}  // namespace processfigures
