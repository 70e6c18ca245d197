#pragma once
// The count tables of a whole book (character screen time, chapter lengths) and
// the CSV file of any count table.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::count_table {

CountTable character_screen_time(store::Library& library, const std::string& book_id,
                                 const std::optional<LiveChapter>& live);
CountTable chapter_length_balancer(store::Library& library, const std::string& book_id,
                                   const std::optional<LiveChapter>& live);
// Writes the table's CSV text as it came; a path that is the library or one of its
// side files is refused.
void write_csv(store::Library& library, const CountTable& table, const std::string& path);

}  // namespace quenbar::count_table
