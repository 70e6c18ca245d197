#pragma once
// One interface dictionary as the program stores it: a zlib stream of a flat JSON
// object, inflated and parsed the first time it is asked for, once, even when
// several threads ask at the same moment (the others wait and share the result).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "localization/localization.h"
#include "localization/inflate.h"

namespace quenbar::localization {

class PackedDictionary {
public:
    using Inflate = std::string (*)(std::string_view packed);

    explicit PackedDictionary(std::string_view packed, Inflate inflate = inflate_zlib)
        : packed_(packed), inflate_(inflate) {}
    PackedDictionary(const PackedDictionary&) = delete;
    PackedDictionary& operator=(const PackedDictionary&) = delete;

    const Dictionary& get() const;

private:
    std::string_view packed_;
    Inflate inflate_;
    mutable std::once_flag once_;
    mutable std::unique_ptr<const Dictionary> map_;
};

// The text of a dictionary as parsed JSON; the embedded files are checked when they
// are built, so a failure here is a defect of the build and throws.
Dictionary parse_dictionary(std::string_view json);

}  // namespace quenbar::localization
