#pragma once
// The XML rules of the reviewed Word file: namespaces, limits and escaping.

#include <string>
#include <string_view>
#include <vector>

#include "shared/xml/xml_spans.h"

namespace quenbar::editorial::word {

inline constexpr std::string_view w_ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view rels_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view types_ns = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view comments_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr std::string_view comments_content_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
inline constexpr const char* unsupported_xml = "This Word document is too large or uses unsupported XML.";
inline constexpr const char* invalid_xml = "The Word document contains invalid XML.";

// Refuses what the limits or the parser refuse, with the editor's messages.
std::vector<xml::SpanElement> parse_part(std::string_view text);
// Inserts a fragment just inside the root's end tag, expanding "<root/>".
std::string append_to_root(const std::string& text, std::string_view fragment);

}  // namespace quenbar::editorial::word
