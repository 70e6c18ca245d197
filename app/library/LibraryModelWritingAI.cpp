#include "library/LibraryModel.h"

#include "platform/SecretStore.h"
#include "writing_ai_service/WritingConnection.h"

// Made on first use, over the library model's own preferences, so the account's library
// keeps a configuration of its own.
WritingConnection& LibraryModel::writingAI() {
    if (!writingAI_) {
        secrets_ = SecretStore::keychain();
        writingAI_ = std::make_shared<WritingConnection>(defaults_, *secrets_, ModelEndpoints::standard());
    }
    return *writingAI_;
}
