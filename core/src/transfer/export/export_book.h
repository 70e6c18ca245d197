#pragma once
// One book read for export: the form every format writer and the preview share.

#include <cstdint>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::export_ {

struct ExportChapter {
    std::string id;
    std::string title;
    Document document;
};

struct ExportBook {
    std::string id;
    std::string title;
    std::string author;
    std::string language;
    // Only the chapters with visible text, in their order.
    std::vector<ExportChapter> chapters;
    uint64_t words = 0;
    bool right_to_left = false;
};

// Marks an exported file may carry: the text marks, and links only to web and mail
// addresses, so nothing in a book can run a script in a reader.
bool keep_mark(const Mark& mark);

// Reads the book in one read transaction. Throws NotFound for a missing book and
// Refused "No chapters with content to export" when no chapter has text.
ExportBook load_export_book(store::Connection& connection, const std::string& book_id, const std::string& author);

}  // namespace quenbar::export_
