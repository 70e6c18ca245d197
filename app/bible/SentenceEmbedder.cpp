/*
 * Supplies the shipped embedder, which returns null for every language, so callers must work
 * without a model.
 */
#include "bible/SentenceEmbedder.h"

namespace {

class NoSentenceModel final : public SentenceEmbedder {
public:
    std::shared_ptr<const Embedding> embedding(const std::string&) const override { return nullptr; }
};

}  // namespace

std::unique_ptr<SentenceEmbedder> SentenceEmbedder::shipped() { return std::make_unique<NoSentenceModel>(); }
