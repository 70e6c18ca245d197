// A model's completion comes off the network and the text before the caret is the
// writer's: the filter must take any bytes, never fail, and never offer more than the
// first line of the answer.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ai/completion_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\0');
    const std::string context = cut == std::string::npos ? input : input.substr(0, cut);
    const std::string raw = cut == std::string::npos ? input : input.substr(cut + 1);
    quenbar::completion_filter::classify_context(context);
    if (const auto shown = quenbar::completion_filter::filter_completion(context, raw))
        if (shown->find('\n') != std::string::npos || shown->empty()) __builtin_trap();
    return 0;
}
