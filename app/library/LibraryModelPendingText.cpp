#include "library/LibraryModel.h"

uint64_t LibraryModel::addPendingText(std::function<bool()> commit) {
    const uint64_t key = ++nextPendingText_;
    pendingTexts_[key] = std::move(commit);
    return key;
}

void LibraryModel::dropPendingText(uint64_t key) {
    pendingTexts_.erase(key);
}

bool LibraryModel::flushPendingTexts() {
    // A commit may drop or add entries (its field settles, a reload makes fields),
    // so it runs over a copy and erases only what it ran.
    const auto pending = pendingTexts_;
    bool all = true;
    for (const auto& [key, commit] : pending) {
        if (!pendingTexts_.contains(key)) continue;
        if (commit())
            pendingTexts_.erase(key);
        else
            all = false;
    }
    return all;
}
