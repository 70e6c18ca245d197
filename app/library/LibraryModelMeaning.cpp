#include "library/LibraryModel.h"

#include "bible_service/LocalSentenceEmbedder.h"
#include "bible_service/MeaningSearch.h"
#include "writing_ai_service/WritingConnection.h"

// Made on first use with the sentence model of the writer's local model service; it lives
// as long as the model.
MeaningSearch& LibraryModel::meaningIndex() {
    if (!meaningIndex_) {
        auto embedder = std::make_unique<LocalSentenceEmbedder>(writingAI().configuration());
        LocalSentenceEmbedder* local = embedder.get();
        meaningIndex_ = std::make_shared<MeaningSearch>(std::move(embedder));
        // It follows the writer's choice of service, port and embedding model.
        connect(&writingAI(), &WritingConnection::configurationChanged, this,
                [this, local, search = std::weak_ptr<MeaningSearch>(meaningIndex_)] {
                    if (const auto alive = search.lock()) local->follow(writingAI().configuration());
                });
    }
    return *meaningIndex_;
}

void LibraryModel::useSentenceModels(std::unique_ptr<SentenceEmbedder> embedder) {
    meaningIndex_ = std::make_shared<MeaningSearch>(std::move(embedder));
}
