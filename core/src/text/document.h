#pragma once
// The chapter document: its canonical form, its one stored HTML form (read by
// from_html, written by to_html) and its plain texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::document {

// Never fails; unknown markup is ignored and text is kept verbatim.
Document from_html(std::string_view html);
Document from_html_text(std::string html);

// One line of HTML, no wrapper; the reader gives back the canonical document.
std::string to_html(const Document& document);

// Position of a mark in the canonical order, which is also its tag nesting order.
int mark_rank(const Mark& mark);
// Duplicates dropped (first kept), then stably sorted into the canonical order.
std::vector<Mark> canonical_marks(const std::vector<Mark>& marks);

// The block's text: its runs' texts joined, marks ignored.
std::string block_text(const DocBlock& block);
// One text per block, rules and empty blocks included.
std::vector<std::string> paragraph_texts(const std::vector<DocBlock>& blocks);
// The paragraph texts joined by line feeds.
std::string plain_text(const Document& document);

}  // namespace quenbar::document
