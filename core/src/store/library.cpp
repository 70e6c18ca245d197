/*
 * Opens a library database and readies it for use, and looks after its files and expired projects.
 * open_library turns away synced folders, runs restore recovery before SQLite touches the path,
 * then sets up the connection, upgrades the schema, attaches the change counter and purges. The
 * hook goes in after the upgrade and before the purge, so rows the upgrade writes are not counted
 * while projects the purge deletes are. Libraries open on the same file in this process share one
 * counter.
 */
#include "store/library.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/backup/recovery.h"
#include "store/ids.h"
#include "store/location.h"
#include "store/schema.h"
#include "store/settings.h"
#include "shared/text.h"
#include "shared/time_util.h"

namespace quenbar::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* memory_path = ":memory:";

std::optional<int64_t> file_time_ms(const std::string& path) {
    struct stat info{};
    // A missing file and a time before 1970 both give no value. Nanoseconds are cut down to whole
    // milliseconds: 5 s and 250999999 ns give 5250.
    if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return std::nullopt;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

void create_parent_folders(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) throw error_from_io(error);
}

// One counter per database file in this process, alive while a library uses it.
std::shared_ptr<ChangeCounter> counter_for(sqlite3* db) {
    const char* name = sqlite3_db_filename(db, "main");
    // An in-memory database has no file name to share a counter under, so it gets one of its own.
    if (!name || !*name || !text::is_valid_utf8(name)) return std::make_shared<ChangeCounter>(0);
    // Resolving links and relative parts gives one key per file, however its path was spelled when
    // it was opened.
    char* resolved = ::realpath(name, nullptr);
    if (!resolved) return std::make_shared<ChangeCounter>(0);
    const std::string key(resolved);
    std::free(resolved);

    static std::mutex mutex;
    // The map holds weak pointers so that it keeps no counter alive; the entries of closed
    // libraries are swept out on the next call.
    static std::map<std::string, std::weak_ptr<ChangeCounter>> counters;
    std::lock_guard lock(mutex);
    std::erase_if(counters, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = counters.find(key); it != counters.end())
        if (auto counter = it->second.lock()) return counter;
    auto counter = std::make_shared<ChangeCounter>(0);
    counters[key] = counter;
    return counter;
}

void count_change(void* counter, int, const char*, const char* table, sqlite3_int64) {
    // SQLite calls this for each row changed. Rows of app_setting are left out, so changing a
    // setting alone does not move the counter.
    if (std::strcmp(table, "app_setting") != 0)
        static_cast<ChangeCounter*>(counter)->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Library::Library(std::string path, std::optional<int64_t> modified_at_open, std::shared_ptr<ChangeCounter> counter,
                 std::unique_ptr<Connection> connection)
    : modified_at_open_ms(modified_at_open),
      change_counter(std::move(counter)),
      path_(std::move(path)),
      connection_(std::move(connection)) {}

Library::~Library() = default;

std::optional<int64_t> modified_time_ms(const std::string& path) {
    const auto file = file_time_ms(path);
    const auto wal = file_time_ms(location::with_suffix(path, "-wal"));
    // In write-ahead mode recent commits may sit only in the "-wal" file, so the main file's time
    // can lag behind the last change.
    if (file && wal) return std::max(*file, *wal);
    return file ? file : wal;
}

std::shared_ptr<Library> open_library(const std::string& path) {
    const bool in_memory = path == memory_path;
    if (!in_memory) {
        if (auto service = location::synced_folder_kind(path, location::candidate_folders()))
            throw CoreError(CoreError::Kind::SyncedFolder, location::synced_folder_message(*service));
    }
    // Taken before anything below runs, since opening and upgrading can write to the files and so
    // move their times.
    const auto modified = modified_time_ms(path);
    if (!in_memory) {
        create_parent_folders(path);
        backup::recover_restore(path);
    }

    auto connection = std::make_unique<Connection>(
        path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
    // A statement that meets another connection's lock retries for up to five seconds before it
    // fails as busy.
    if (const int rc = sqlite3_busy_timeout(connection->handle(), 5000); rc != SQLITE_OK) throw connection->error(rc);
    // Switching to WAL rewrites the header, so a newer file is refused first.
    refuse_newer_schema(*connection);
    read_one(*connection, "PRAGMA journal_mode=WAL", {}, [](const Row&) { return 0; });
    connection->execute_batch("PRAGMA synchronous=NORMAL");
    connection->execute_batch("PRAGMA foreign_keys=ON");
    // Reads through a mapping skip a copy per page; totals stored after long chapter texts
    // walk every overflow page, which otherwise dominates opening a large library.
    connection->execute_batch(Connection::mapping_pragma);

    upgrade_schema(*connection, in_memory ? std::nullopt : std::optional<std::string>(path));

    auto counter = counter_for(connection->handle());
    // The hook gets a bare pointer, so the counter must outlive the connection; the library built
    // next owns both.
    sqlite3_update_hook(connection->handle(), count_change, counter.get());

    auto library = std::make_shared<Library>(path, modified, std::move(counter), std::move(connection));
    purge_expired_editorial_projects(*library);
    return library;
}

uint32_t purge_expired_editorial_projects(Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const std::string today = time_util::local_date(now_ms());
    // The ids are gathered first, so the deletions run one by one from a finished list and not
    // from a query over the rows they remove.
    const auto ids = collect_rows(connection, "SELECT project_id FROM editorial_project WHERE delete_after<=?",
                                  {today}, text_column);
    uint32_t deleted = 0;
    for (const auto& id : ids) {
        Transaction transaction(connection, Transaction::Kind::Immediate);
        // The date is tested again inside the transaction, because another connection may have
        // moved it or removed the project since the list was read. Then no row changes, the book's
        // settings stay and the project is not counted.
        const int changed = execute(
            connection,
            "DELETE FROM project WHERE id=?1 AND EXISTS(SELECT 1 FROM editorial_project WHERE project_id=?1 AND "
            "delete_after<=?2)",
            {id, today});
        if (changed > 0) {
            delete_book_settings(connection, id);
            ++deleted;
        }
        transaction.commit();
    }
    return deleted;
}

void remove_database_files(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink(location::with_suffix(path, suffix).c_str());
}

}  // namespace quenbar::store
