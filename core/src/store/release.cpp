/*
 * Makes sure that one process at a time works on a library, by taking a flock on a file beside it.
 * acquire_instance_lock creates the folder, asks lock_file_path for the name, opens that file and
 * tries for the lock until the deadline. The lock lives as long as the returned InstanceLock, so
 * the caller must keep that pointer while the library is in use.
 */
#include "store/release.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>

#include "store/core_error.h"
#include "localization/localization.h"

namespace quenbar::release {
namespace {

namespace fs = std::filesystem;

CoreError os_error(int number) { return error_from_io(std::error_code(number, std::system_category())); }

}  // namespace

std::string lock_file_path(const std::string& library_path) {
    if (library_path.empty()) throw error_from_io(std::string("cannot make an empty path absolute"));
    const fs::path path(library_path);
    std::error_code error;
    // For an existing library the links are resolved in the file name too, so a link to the
    // library leads to the same lock as the library itself.
    if (fs::exists(path, error)) {
        const auto canonical = fs::canonical(path, error);
        if (error) throw error_from_io(error);
        return canonical.string() + ".lock";
    }
    // Not there yet: resolve the folder, so that a start through a symbolic link and
    // a later start through the real path lock the same file.
    const fs::path absolute = fs::absolute(path, error);
    if (error) throw error_from_io(error);
    const auto folder = fs::canonical(absolute.parent_path(), error);
    // Without a folder that can be resolved, the plain absolute path has to do.
    if (error) return absolute.string() + ".lock";
    return (folder / absolute.filename()).string() + ".lock";
}

std::shared_ptr<InstanceLock> acquire_instance_lock(const std::string& library_path, int wait_seconds) {
    const fs::path parent = fs::path(library_path).parent_path();
    // The folder must exist before the lock file can be opened in it. A bare file name has no
    // parent, so there is nothing to create.
    if (!parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) throw error_from_io(error);
    }
    const std::string lock_path = lock_file_path(library_path);
    auto fd = file_handles::open_file(lock_path, O_RDWR | O_CREAT, 0666);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
    for (;;) {
        // LOCK_NB makes flock return at once instead of blocking, which is what lets this loop
        // keep its own deadline. The deadline is checked after the attempt, so a wait of 0 seconds
        // still tries once.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return std::make_shared<InstanceLock>(std::move(fd));
        // A lock held elsewhere or an interrupting signal is worth another try; other errors won't
        // pass by waiting.
        if (errno != EWOULDBLOCK && errno != EINTR) throw os_error(errno);
        if (std::chrono::steady_clock::now() >= deadline)
            throw CoreError::refused(
                localization::translate("Another copy of Quenbar is using your library. Switch to it to keep writing."));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace quenbar::release
