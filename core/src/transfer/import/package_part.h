#pragma once
// Members of a document package, read as UTF-8 text and parsed as XML.

#include <optional>
#include <string>
#include <string_view>

#include "transfer/archive/zip_reader.h"
#include "shared/xml/xml_reader.h"

namespace quenbar::import {

// The member as text, or none when the package has no such member. Throws
// archive::ReadFailure for a member that cannot be read or is not UTF-8.
std::optional<std::string> read_package_part(archive::ZipReader& package, std::string_view name);

// The member that must be there.
std::string required_package_part(archive::ZipReader& package, std::string_view name);

bool is_valid_utf8(std::string_view text);

}  // namespace quenbar::import
