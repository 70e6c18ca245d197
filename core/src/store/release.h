#pragma once
// The instance lock: one running copy of the app per library file.

#include <memory>
#include <string>
#include <utility>

#include "store/file_handles.h"

namespace quenbar::release {

// Holds an exclusive advisory lock on "<library path>.lock" until destroyed.
class InstanceLock {
public:
    explicit InstanceLock(file_handles::FileDescriptor fd) : fd_(std::move(fd)) {}

private:
    // Closing the descriptor gives the lock up.
    file_handles::FileDescriptor fd_;
};

// The lock file's path: the library's resolved path followed by ".lock".
std::string lock_file_path(const std::string& library_path);

// Tries every 100 ms until the lock is taken or `wait_seconds` have passed.
std::shared_ptr<InstanceLock> acquire_instance_lock(const std::string& library_path, int wait_seconds);

}  // namespace quenbar::release
