#pragma once
// Reading ZIP packages held in memory. Every member is inflated in chunks and the
// bytes that actually come out are counted: a member's declared size is never
// trusted, so a small file that inflates to gigabytes stops at the cap.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct zip;
struct zip_source;

namespace quenbar::archive {

// Most bytes one member may inflate to, and all members of one archive together.
inline constexpr uint64_t member_limit = 80'000'000;
inline constexpr uint64_t archive_limit = 160'000'000;

// Not an archive, cut short, encrypted, damaged, or past a cap.
class ReadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipReader {
public:
    // The bytes must outlive the reader.
    explicit ZipReader(std::span<const uint8_t> bytes);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool contains(std::string_view name) const;
    // The member found by its exact name, or none when the archive has no such member.
    std::optional<std::string> read(std::string_view name);

private:
    zip* archive_ = nullptr;
    uint64_t inflated_ = 0;
};

}  // namespace quenbar::archive
