/*
 * Writes an output file in full to a sibling path and then renames it over the target, so the
 * target holds either its old content or the complete new one. Failures are thrown as errors after
 * the sibling has been removed.
 */
#include "export/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core_error.h"
#include "location.h"

namespace quenbar::export_ {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the loop goes on with the rest, and it retries
        // after a signal.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw error_from_io(last_error());
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

std::mutex& write_lock() {
    static std::mutex lock;
    return lock;
}

void write_output_file(const std::string& path, std::string_view bytes) {
    // The sibling's name follows from the path, so two writers of one target would delete each
    // other's file without this lock.
    std::lock_guard guard(write_lock());
    const std::string sibling = location::partial_path(path);
    if (::unlink(sibling.c_str()) != 0 && errno != ENOENT) throw error_from_io(last_error());
    try {
        // Exclusive creation: a file that appears at the sibling meanwhile is not ours to overwrite.
        const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) throw error_from_io(last_error());
        try {
            write_all(fd, bytes);
            // Synced before the rename, so that after a crash the target's name does not lead to
            // unwritten data.
            if (::fsync(fd) != 0) throw error_from_io(last_error());
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) throw error_from_io(last_error());
        if (::rename(sibling.c_str(), path.c_str()) != 0) throw error_from_io(last_error());
        location::sync_parent_folder(path);
    } catch (...) {
        ::unlink(sibling.c_str());
        throw;
    }
}

}  // namespace quenbar::export_
