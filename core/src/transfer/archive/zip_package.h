#pragma once
// A ZIP package held in memory that is read member by member and rewritten with
// some members replaced: untouched members keep their compressed bytes, dates and
// order; replaced and new members are deflated and dated 1980-01-01 00:00.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "transfer/archive/zip_reader.h"

struct zip;

namespace quenbar::archive {

// A member inflated past the member limit, whatever size it declared.
class MemberTooLarge : public ReadFailure {
public:
    using ReadFailure::ReadFailure;
};

class ZipPackage {
public:
    // The bytes must outlive the package. Throws ReadFailure.
    explicit ZipPackage(std::span<const uint8_t> bytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Part names in packages ignore ASCII case: the first member so named.
    std::optional<uint64_t> find(std::string_view name) const;
    // Inflates in chunks, counting what comes out; throws MemberTooLarge past the
    // member limit and ReadFailure for anything the archive reader refuses.
    std::string read(uint64_t index);
    // The whole new archive; a replaced part matching no member is added at the end.
    std::string rewrite(const std::vector<std::pair<std::string, std::string>>& parts);

private:
    std::span<const uint8_t> bytes_;
    zip* archive_ = nullptr;
};

bool same_part_name(std::string_view a, std::string_view b);

}  // namespace quenbar::archive
