/*
 * Reads two figures about the running process from the kernel's text files under /proc. Neither
 * reader keeps state, and both return nothing when the file can't be read or the field isn't
 * found.
 */
#include "selfcheck/ProcessFigures.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace processfigures {

std::optional<double> msSinceStart() {
    std::ifstream file("/proc/self/stat");
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    // The program's name may hold spaces and parentheses; the fields follow its last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // Skipping two characters drops ")" and the space after it, so the first field read is the
    // third.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // The state is the third field and the start time the 22nd.
    for (int i = 3; i < 22; ++i)
        if (!(fields >> field)) return std::nullopt;
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return std::nullopt;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    // Start ticks and CLOCK_BOOTTIME both count from boot. At 100 ticks a second, 12345 ticks are
    // 123450 ms.
    return nowMs - static_cast<double>(ticks) * 1000.0 / static_cast<double>(perSecond);
}

std::optional<uint64_t> residentBytes() {
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        std::istringstream value(line.substr(6));
        uint64_t kilobytes = 0;
        if (!(value >> kilobytes)) return std::nullopt;
        // The kernel gives this value in kB of 1024 bytes.
        return kilobytes * 1024;
    }
    return std::nullopt;
}

}  // namespace processfigures
