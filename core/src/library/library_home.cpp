/*
 * Builds the library screen from a single read of the store. Under one lock it fetches the books,
 * the series count and the dismissal flag, then works out the rest in memory: the cards pass
 * through the search filter, while the counts, the continue card and the stats flag come from the
 * full book list. Dismissing the card writes the setting that the next build reads.
 */
#include "library/library_home.h"

#include <algorithm>

#include "localization/localization.h"
#include "library/books.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::store {
namespace {

constexpr const char* continue_dismissed_key = "library.continue_dismissed";
// Small libraries show every book; the search field appears only above this.
constexpr size_t search_threshold = 5;

// The query must already be in lower case, since only the book's text is folded here. A missing
// genre or description counts as empty.
bool matches(const ProjectSummary& book, const std::string& query) {
    const std::string haystack =
        text::to_lower(book.title + " " + book.genre.value_or("") + " " + book.description.value_or(""));
    return haystack.find(query) != std::string::npos;
}

std::optional<ContinueWriting> continue_card(const std::vector<ProjectSummary>& books, bool dismissed) {
    // The size test comes before front(), which an empty list does not have. A library with a
    // single book gets no card, nor does one whose first listed book has no words.
    if (dismissed || books.size() < 2 || books.front().wordCount == 0) return std::nullopt;
    const ProjectSummary& latest = books.front();
    return ContinueWriting{
        .label = localization::translate("Continue writing"),
        .bookId = latest.id,
        .link = latest.title + " \u2192",
        .dismissTooltip = localization::translate("Dismiss"),
        .dismissLabel = localization::translate("Dismiss continue-writing card"),
    };
}

EmptyLibrary empty_panel() {
    return EmptyLibrary{
        .title = localization::translate("No projects yet"),
        .body = localization::translate("Start a new novel, or paste an existing draft to import it."),
        .sampleButton = localization::translate("Explore a sample book"),
        .adding = localization::translate("Adding samples\u2026"),
    };
}

}  // namespace

LibraryHome library_home(Library& library, const std::string& search) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const std::vector<ProjectSummary> books = list_project_summaries(connection);
    // COUNT(*) yields one row even for an empty table, so the result can be dereferenced.
    const int64_t series = *read_one(connection, "SELECT COUNT(*) FROM series", {},
                                     [](const Row& row) { return row.integer(0); });
    const bool dismissed = get_setting(connection, continue_dismissed_key) == "1";

    const size_t n = books.size();
    const std::string trimmed(text_helpers::trim_white_space(search));
    const std::string query = text::to_lower(trimmed);
    // With five books a search text is ignored and every card is shown; with six it filters,
    // unless it is only white space.
    const bool filtering = n > search_threshold && !query.empty();

    std::vector<BookCard> cards;
    for (const auto& book : books)
        if (!filtering || matches(book, query)) cards.push_back(book_card(book));

    std::optional<std::string> no_matches;
    // Cards can be missing from a library that has books only when the filter dropped them all.
    // The message quotes the trimmed search as typed, not its lower-case form.
    if (n > 0 && cards.empty()) no_matches = "No projects match \"" + trimmed + "\".";

    return LibraryHome{
        .heading = localization::translate("Your Library"),
        .countLine = std::to_string(n) + (n == 1 ? " project" : " projects"),
        .newLabel = localization::translate("New Project"),
        .importLabel = localization::translate("Import Manuscript"),
        .continueWriting = continue_card(books, dismissed),
        .showSearch = n > search_threshold,
        .searchPlaceholder = localization::translate("Search projects..."),
        .projectsTab = "Projects (" + std::to_string(n) + ")",
        .seriesTab = "Series (" + std::to_string(series) + ")",
        .cards = std::move(cards),
        .noMatches = std::move(no_matches),
        .empty = n == 0 ? std::optional(empty_panel()) : std::nullopt,
        .showStats = std::any_of(books.begin(), books.end(), [](const auto& book) { return book.wordCount > 0; }),
        .statsHeading = localization::translate("Writing Stats"),
        .analyticsLink = localization::translate("Full Analytics"),
    };
}

void dismiss_continue_card(Library& library) {
    auto lock = library.lock();
    // The flag covers the whole library, not one book, and has to be the exact "1" that
    // library_home compares with.
    set_setting(lock.connection(), continue_dismissed_key, "1");
}

}  // namespace quenbar::store
