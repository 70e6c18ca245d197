#pragma once
// Sentence vectors from the writer's local model server, for meaning search: which of its
// models embed text, the request for a batch of passages and the vectors in its reply.
// Only the two local servers are served; the text never goes to a hosted service.

#include <cstdint>
#include <string>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::writing_ai::embeddings {

// Where the local server lists its models with their kinds.
std::string models_url(WritingProvider provider, uint32_t port);

// The embedding models of that listing, in the server's order; empty when it lists none
// or the reply cannot be read.
std::vector<std::string> embedding_models(WritingProvider provider, const std::string& reply);

// The request that embeds `texts` in one go with `model`.
WritingHttpRequest embedding_request(WritingProvider provider, const std::string& model, uint32_t port,
                                     const std::vector<std::string>& texts);

// One vector per text, in the order they were sent; a text the server gave no numbers for
// has an empty one. A reply of another shape or count is refused.
std::vector<std::vector<double>> embedding_reply(WritingProvider provider, const std::string& reply, uint32_t count);

}  // namespace quenbar::writing_ai::embeddings
