#pragma once
// Series of books: their reading order, the cards of the library's series section and
// the series page, which gathers what the books share.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "localization/localization.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::series {

inline constexpr const char* series_gone = QB_TEXT("Series not found");

struct SeriesRow {
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> genre;
};

struct SeriesBookRow {
    std::string id;
    std::string title;
    uint64_t words = 0;
    uint64_t chapters = 0;
};

// NotFound for an unknown series.
SeriesRow load_series(store::Connection& connection, const std::string& series_id);
// In reading order: unnumbered books last, ties by creation time and id.
std::vector<SeriesBookRow> series_books(store::Connection& connection, const std::string& series_id);
SeriesCard series_card(store::Connection& connection, const std::string& series_id);
// Numbers the books 1, 2, 3 ... in the order given and touches the series.
void renumber_books(store::Connection& connection, const std::string& series_id,
                    const std::vector<std::string>& project_ids);

SeriesTab list_series(store::Library& library);
SeriesPage series_page(store::Library& library, const std::string& series_id);
SeriesCard create_series(store::Library& library, const std::string& title, const std::string& description);
void delete_series(store::Library& library, const std::string& series_id);
SeriesCard reorder_books(store::Library& library, const std::string& series_id,
                         const std::vector<std::string>& project_ids);
SeriesCard add_book(store::Library& library, const std::string& series_id, const std::string& project_id);
SeriesCard remove_book(store::Library& library, const std::string& series_id, const std::string& project_id);

}  // namespace quenbar::series
