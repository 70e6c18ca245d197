#pragma once
// The SHA-256 digests that tie a report to the manuscript it was built from.

#include <memory>
#include <string>
#include <string_view>

namespace quenbar::ai_reports {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void add(std::string_view bytes);
    // The byte length as a little-endian unsigned 64-bit number, then the bytes: items
    // cannot run into each other.
    void add_item(std::string_view bytes);
    // The 32 digest bytes.
    std::string finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace quenbar::ai_reports
