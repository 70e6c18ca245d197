// Replies of model services come off the network: reading them, the local servers'
// model lists and their sentence vectors, must take any bytes and fail only with the core's own refusal.

#include <cstddef>
#include <cstdint>
#include <string>

#include "store/core_error.h"
#include "ai/writing_ai.h"
#include "ai/writing_ai/embeddings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto provider = static_cast<quenbar::WritingProvider>(1 + data[0] % 5);
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        quenbar::writing_ai::parse_model_reply(provider, reply);
    } catch (const quenbar::CoreError&) {
    }
    quenbar::writing_ai::model_context_length(provider, "m", reply);
    quenbar::writing_ai::embeddings::embedding_models(provider, reply);
    try {
        quenbar::writing_ai::embeddings::embedding_reply(provider, reply, data[0] % 4);
    } catch (const quenbar::CoreError&) {
    }
    return 0;
}
