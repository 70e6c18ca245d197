#pragma once
// Every whole file the core writes (exports, the restore intent) is written the
// same way, one at a time: to the ".partial" sibling, synced, then renamed over
// the output path, so readers see either the old file or the whole new one.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace quenbar::export_ {

// The one process-wide lock of file writes; never taken while the library lock is held.
std::mutex& write_lock();

// Writes `bytes` to `path` under the write lock. A stale sibling is removed first;
// on a failure the sibling goes and an existing file at `path` stays as it was.
// Throws CoreError through the file rule.
void write_output_file(const std::string& path, std::string_view bytes);

// The open sibling that a writer streams into.
class OutputFile {
public:
    explicit OutputFile(int descriptor) : descriptor_(descriptor) {}
    // Writes all of `bytes`; throws CoreError through the file rule.
    void write(std::string_view bytes);
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// The same protocol with the content streamed in by `fill`; whatever `fill` throws
// ends the write, the sibling removed.
void write_output_stream(const std::string& path, const std::function<void(OutputFile&)>& fill);

}  // namespace quenbar::export_
