/*
 * One slot, guarded by a mutex, holds at most one opening: start() fills it with a future that
 * runs on a thread of its own, and take() empties it when the path matches, then waits for the
 * answer. A failed open travels inside the result as an exception pointer, so take() itself
 * doesn't throw it.
 */
#include "library/LibraryOpening.h"

#include <mutex>

namespace {

struct Pending {
    std::string path;
    std::future<LibraryOpening::Opened> result;
};

std::mutex pendingLock;
std::optional<Pending> pending;

LibraryOpening::Opened open(const std::string& path) {
    LibraryOpening::Opened opened;
    try {
        opened.layouts = quenbar::bindings::stageLayouts();
    } catch (...) {
        // The model asks again and meets the fault itself.
    }
    try {
        opened.library = std::make_shared<quenbar::bindings::BookLibrary>(path);
    } catch (...) {
        opened.openError = std::current_exception();
        return opened;
    }
    try {
        opened.home = opened.library->booksHome("");
    } catch (...) {
        // The model reads the home itself and shows why it failed.
    }
    return opened;
}

}  // namespace

void LibraryOpening::start(const std::string& path) {
    const std::lock_guard guard(pendingLock);
    pending = Pending{path, std::async(std::launch::async, open, path)};
}

std::optional<LibraryOpening::Opened> LibraryOpening::take(const std::string& path) {
    std::optional<Pending> taken;
    {
        const std::lock_guard guard(pendingLock);
        if (!pending || pending->path != path) return std::nullopt;
        taken = std::move(pending);
        // A moved-from optional still counts as full, so the slot is emptied by hand. The wait
        // comes after the lock is released.
        pending.reset();
    }
    return taken->result.get();
}
