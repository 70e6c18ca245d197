#pragma once
// Text for the XML parts of Word and EPUB packages.

#include <string>
#include <string_view>

namespace quenbar::export_ {

// "&", "<", ">", the double quotation mark and the apostrophe as references.
std::string xml_escape(std::string_view text);

// The text without the characters XML 1.0 forbids (control characters but tab,
// line feed and carriage return; U+FFFE and U+FFFF), which chapter text can hold
// after an import and which would make the whole part unreadable.
std::string xml_allowed(std::string_view text);

}  // namespace quenbar::export_
