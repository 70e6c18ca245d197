#pragma once
// The chapter matrix of a book: its view, cell edits and the writer's column set.
// Each operation holds the library lock from start to end.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::matrix {

inline constexpr const char* column_gone = "That matrix column is no longer in this book.";
inline constexpr const char* synopsis_too_long = "The chapter summary can contain up to 4,000 characters.";

ChapterMatrix matrix_view(store::Library& library, const std::string& book,
                          const std::optional<std::string>& thread_filter);
void set_cell(store::Library& library, const std::string& chapter, const MatrixEdit& edit);

void add_column(store::Library& library, const std::string& book, const std::string& name);
void delete_column(store::Library& library, const std::string& book, const std::string& column);
void move_column(store::Library& library, const std::string& book, const std::string& column,
                 const std::string& before);
// Flips the column between shown and hidden; "index" and "title" are always shown.
void set_column_hidden(store::Library& library, const std::string& book, const std::string& column);

}  // namespace quenbar::matrix
