/*
 * Replaces a file as a whole by filling a sibling under a process-wide lock and renaming it over
 * the target. write_output_file is the streaming form with one buffer to write;
 * write_output_stream owns the descriptor and lends it to OutputFile while `fill` runs.
 */
#include "store/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "store/core_error.h"
#include "store/file_handles.h"
#include "store/location.h"

namespace quenbar::export_ {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Removes the sibling on every way out but a finished rename.
class Sibling {
public:
    explicit Sibling(std::string path) : path_(std::move(path)) {}
    ~Sibling() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Sibling(const Sibling&) = delete;
    Sibling& operator=(const Sibling&) = delete;
    void renamed() { path_.clear(); }

private:
    std::string path_;
};

}  // namespace

std::mutex& write_lock() {
    static std::mutex lock;
    return lock;
}

void OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(descriptor_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw error_from_io(last_error());
        // The system may take fewer bytes than offered: if 4 of 10 are written, the next pass
        // offers the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void write_output_file(const std::string& path, std::string_view bytes) {
    write_output_stream(path, [bytes](OutputFile& file) { file.write(bytes); });
}

void write_output_stream(const std::string& path, const std::function<void(OutputFile&)>& fill) {
    // The mutex isn't recursive, so `fill` must not start another output write on this thread.
    std::lock_guard guard(write_lock());
    const std::string sibling_path = location::partial_path(path);
    if (::unlink(sibling_path.c_str()) != 0 && errno != ENOENT) throw error_from_io(last_error());
    // Exclusive creation: a file that appears at the sibling meanwhile is not ours to overwrite.
    auto fd = file_handles::open_file(sibling_path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    Sibling sibling(sibling_path);
    OutputFile file(fd.get());
    fill(file);
    // Synced before the rename, so the final name can't reach the disk ahead of the content.
    if (::fsync(fd.get()) != 0) throw error_from_io(last_error());
    fd.close();
    if (::rename(sibling_path.c_str(), path.c_str()) != 0) throw error_from_io(last_error());
    // Cleared before the folder sync, which may throw when there is no sibling left to delete.
    sibling.renamed();
    location::sync_parent_folder(path);
}

}  // namespace quenbar::export_
