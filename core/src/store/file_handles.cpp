#include "store/file_handles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "store/core_error.h"

namespace quenbar::file_handles {

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

void FileDescriptor::close() {
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close fails, so it is never retried.
    if (fd >= 0 && ::close(fd) != 0)
        throw error_from_io(std::error_code(errno, std::system_category()));
}

FileDescriptor open_file(const std::string& path, int flags, mode_t mode) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) throw error_from_io(std::error_code(errno, std::system_category()));
    return FileDescriptor(fd);
}

}  // namespace quenbar::file_handles
