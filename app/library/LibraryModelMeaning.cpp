#include "library/LibraryModel.h"

#include "bible/MeaningSearch.h"
#include "bible/SentenceEmbedder.h"

// Made on first use with the computer's sentence models; it lives as long as the model.
MeaningSearch& LibraryModel::meaningIndex() {
    if (!meaningIndex_) meaningIndex_ = std::make_shared<MeaningSearch>(SentenceEmbedder::shipped());
    return *meaningIndex_;
}

void LibraryModel::useSentenceModels(std::unique_ptr<SentenceEmbedder> embedder) {
    meaningIndex_ = std::make_shared<MeaningSearch>(std::move(embedder));
}
