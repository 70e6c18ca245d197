#include "library/LibraryModel.h"

#include "platform/SecretStore.h"
#include "writing_ai_service/Voices.h"

// Made on first use, scoped by the library's path, so every library file keeps its own
// profiles under its own key.
Voices& LibraryModel::voices() {
    if (!voices_) {
        if (!secrets_) secrets_ = SecretStore::keychain();
        voices_ = std::make_shared<Voices>(defaults_, QString::fromStdString(databasePath_), secrets_);
    }
    return *voices_;
}
