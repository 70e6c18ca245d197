#pragma once
// Descriptors and directory streams that close themselves, so that no way out of
// a file call, an exception included, leaves one open.

#include <dirent.h>
#include <sys/types.h>

#include <memory>
#include <string>

namespace quenbar::file_handles {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now: a failing close can be the first report of a lost write, so it
    // throws CoreError through the file rule.
    void close();

private:
    int fd_;
};

// Opens with close-on-exec; a failure throws CoreError through the file rule.
FileDescriptor open_file(const std::string& path, int flags, mode_t mode = 0666);

struct CloseDirectory {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
// Empty when opendir failed.
using Directory = std::unique_ptr<DIR, CloseDirectory>;

}  // namespace quenbar::file_handles
