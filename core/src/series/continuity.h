#pragma once
// The series continuity check: the model's request built from the canon of each book
// (story-bible entries and chapter summaries), and the model's reply read into findings
// whose quotes stand word for word in the material of two different books.

#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::series::continuity {

inline constexpr std::size_t entries_per_book = 20;
inline constexpr std::size_t summaries_per_book = 8;
inline constexpr std::size_t material_budget = 12000;
inline constexpr std::size_t most_books = 100;
inline constexpr std::size_t most_findings = 8;

SeriesReviewRequest build_input(store::Library& library, const std::string& series_id);

// Touches no storage; the books are those of the request the reply answers.
SeriesReviewResult parse_report(const std::vector<SeriesReviewBook>& books, const std::string& reply);

}  // namespace quenbar::series::continuity
