#pragma once
// A book as one Markdown file: its title, then each chapter's title and text.

#include <string>
#include <vector>

#include "store/library.h"

namespace quenbar::export_ {

struct MarkdownChapter {
    std::string title;
    std::string content_html;
};

// "# title", then per chapter "## title" and its Markdown-flavoured text, each
// followed by a blank line.
std::string markdown_text(const std::string& book_title, const std::vector<MarkdownChapter>& chapters);

// Writes the book to `path`; refuses a path that belongs to the open library.
void export_markdown(store::Library& library, const std::string& book_id, const std::string& path);

}  // namespace quenbar::export_
