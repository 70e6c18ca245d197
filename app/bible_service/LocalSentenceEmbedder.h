#pragma once
// Sentence vectors from the writer's local model server (Ollama or LM Studio on this
// computer), the stand-in for a platform sentence model: it is asked only while writing AI
// is on with one of those two chosen, and only when that lists an embedding model, so
// manuscript text never goes to a hosted service. Its calls wait for the server on the calling thread, which is the
// meaning search's own worker, never the main thread.

#include <QtGlobal>
#include <mutex>

#include "bible_service/SentenceEmbedder.h"
#include "writing_ai_service/WritingConfiguration.h"

class LocalSentenceEmbedder final : public SentenceEmbedder {
public:
    // Passages sent in one request.
    static constexpr int batchSize = 32;

    explicit LocalSentenceEmbedder(const WritingConfiguration& configuration);
    // Takes the writer's current choice; called on the main thread as it changes.
    void follow(const WritingConfiguration& configuration);

    // Every language: the server's model is the one model there is. None when writing AI
    // is off, the chosen service is not a local server, the server cannot be reached or it
    // lists no embedding model.
    std::shared_ptr<const Embedding> embedding(const std::string& language) const override;

private:
    struct Choice {
        bool enabled = false;
        ModelService service = ModelService::ollama;
        quint16 port = 0;
        QString model;
    };
    static Choice choiceOf(const WritingConfiguration& configuration);

    mutable std::mutex mutex_;
    Choice choice_;
};
