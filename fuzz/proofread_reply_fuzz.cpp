// A model's proofreading reply comes off the network: reading it against any passage must
// take any bytes and fail only with the core's own refusal, and every span must lie inside
// the passage's blocks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/core_error.h"
#include "ai/writing_ai/inline_proofread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The passage is what comes before the first NUL, the reply what follows it.
    const auto cut = input.find('\0');
    const std::string passage = cut == std::string::npos ? input : input.substr(0, cut);
    const std::string reply = cut == std::string::npos ? input : input.substr(cut + 1);
    const std::vector<quenbar::ProofreadCheck> checks{quenbar::ProofreadCheck::showDontTell, quenbar::ProofreadCheck::cliche};
    try {
        const auto issues = quenbar::writing_ai::parse_proofread_reply(passage, {2, 5}, reply, checks);
        if (issues.size() > 5) __builtin_trap();
        for (const auto& issue : issues)
            if (issue.span.block < 2 || issue.span.end <= issue.span.start) __builtin_trap();
    } catch (const quenbar::CoreError&) {
    }
    return 0;
}
