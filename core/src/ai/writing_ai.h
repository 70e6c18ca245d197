#pragma once
// What is sent to a local or cloud model service, and what is read back from it. The core
// never opens a connection and never sees a key: the app posts the body and hands the
// reply text back.

#include <cstdint>
#include <optional>
#include <string>

#include <quenbar/records.h>

namespace quenbar::writing_ai {

// The URL and compact JSON body of one request for `prompt`. `task` names the feature the
// prompt serves; `report_schema` is the JSON schema the answer must follow, if any.
WritingHttpRequest build_model_request(WritingProvider provider, const std::string& model, uint32_t port,
                                       const WritingPrompt& prompt, const std::string& task,
                                       const std::optional<std::string>& report_schema);

// The answer text inside a provider's reply, exactly as found.
std::string parse_model_reply(WritingProvider provider, const std::string& reply);

// Whether every loaded instance of `model` the local server lists runs with a context of
// at least 16384 tokens.
bool model_context_length(WritingProvider provider, const std::string& model, const std::string& reply);

}  // namespace quenbar::writing_ai
