#pragma once
// The chapter matrix screen record, built in one read of the book.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::matrix {

// The record and, per row, the stored word count it shows in the interface language.
struct BuiltMatrix {
    ChapterMatrix matrix;
    std::vector<uint64_t> word_counts;
};

// Reads only; the caller holds the library lock.
BuiltMatrix build_matrix(store::Connection& connection, const std::string& book,
                         const std::optional<std::string>& thread_filter);

ChapterStatus parse_status(const std::string& stored);
const char* status_word(ChapterStatus status);
std::string empty_filter_text();
std::string threads_hint_text();

}  // namespace quenbar::matrix
