#pragma once
// Writing a ZIP package straight into an open file. Every entry is stamped
// 1980-01-01 00:00 with no permission bits and no extra fields, so two packages
// of the same content differ in nothing else; entries keep the order they were added.

#include <deque>
#include <string>
#include <string_view>

struct zip;

namespace quenbar::archive {

class ZipWriter {
public:
    enum class Method { stored, deflated };

    // The descriptor is written from its current position and stays open.
    // Throws Io "Couldn't write the book ({reason})." when the archive cannot start.
    explicit ZipWriter(int descriptor);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // The bytes are held until finish writes them. Throws Io "Couldn't write the book ({reason}).".
    void add_file(std::string_view name, std::string bytes, Method method);
    // Writes the entries and the central directory. A failing file write throws
    // through the file rule (DiskFull for a full disk), an archive failure as add_file.
    void finish();

    // Called by the archive library; not for other use.
    struct Target {
        int descriptor = -1;
        int write_errno = 0;
    };

private:
    Target target_;
    zip* archive_ = nullptr;
    std::deque<std::string> contents_;
};

}  // namespace quenbar::archive
