#pragma once
// Pasted text: emphasis typed as Markdown becomes marks, and web and e-mail
// addresses become links.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::paste {

// Whether the label, lower-cased, is a top-level domain name; the caller passes the
// last dot-separated label of a host.
bool is_top_level_domain(std::string_view label);

// The fragment with typed emphasis and addresses turned into marks; `before` is the
// text in front of the paste, of which only its last character counts.
Document convert_paste(Document fragment, const std::optional<std::string>& before);

// The link target of an address the finder found, or none.
std::optional<std::string> link_target(std::string_view text, bool email);

// The target when the whole text, trimmed, is one address.
std::optional<std::string> find_links(const std::string& text);

// The address just before the caret, when the text ends in white space after it.
std::optional<LinkSpan> trailing_link(const std::string& text);

// Every address in the text that has a link target, in the order they stand.
std::vector<LinkSpan> text_links(const std::string& text);

}  // namespace quenbar::paste
