#pragma once
// The open library: one connection behind the library lock, and the change counter
// that the automatic backup reads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "store/connection.h"

namespace quenbar::store {

using ChangeCounter = std::atomic<uint64_t>;

class Library {
public:
    // Holds the library lock for as long as it lives.
    class Lock {
    public:
        explicit Lock(Library& library) : guard_(library.mutex_), connection_(*library.connection_) {}
        Connection& connection() { return connection_; }

    private:
        std::unique_lock<std::mutex> guard_;
        Connection& connection_;
    };

    Library(std::string path, std::optional<int64_t> modified_at_open_ms, std::shared_ptr<ChangeCounter> counter,
            std::unique_ptr<Connection> connection);
    ~Library();

    Lock lock() { return Lock(*this); }
    const std::string& path() const { return path_; }

    // Read and written only by the automatic backup, under the library lock.
    const std::optional<int64_t> modified_at_open_ms;
    const std::shared_ptr<ChangeCounter> change_counter;
    uint64_t backed_up_changes = 0;
    bool backup_pending = true;

private:
    std::string path_;
    std::mutex mutex_;
    // Declared last so the connection closes before the counter its hook feeds goes.
    std::unique_ptr<Connection> connection_;
};

// Opens (creating and upgrading as needed) the library at `path`; ":memory:" opens
// a database that lives in memory only.
std::shared_ptr<Library> open_library(const std::string& path);

// Deletes every editorial project whose retention date is today or earlier, each
// in its own transaction; returns how many were deleted. Opening a library does it.
uint32_t purge_expired_editorial_projects(Library& library);

// Removes a database file and its "-wal", "-shm" and "-journal" files, ignoring failures.
void remove_database_files(const std::string& path);

// The later modification time of the file and its "-wal" file, in ms since 1970.
std::optional<int64_t> modified_time_ms(const std::string& path);

}  // namespace quenbar::store
