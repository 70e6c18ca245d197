/*
 * Keeps books grouped into ordered series and builds the cards and the page that show them. A
 * project row carries its series in series_id and its place in series_order, so membership changes
 * only update projects and never delete them. Each public function that takes the library holds
 * its lock and runs in one transaction; helpers that take a connection rely on that. Functions
 * that return a card build it with series_card before the commit, so it shows the new state.
 * Reordering and removing share renumber_books, which keeps places counting from 1, and add_book
 * depends on that.
 */
#include "series/series.h"

#include <map>
#include <set>
#include <utility>

#include "localization/compact_count.h"
#include "localization/localization.h"
#include "bible/mentions.h"
#include "series/screen_texts.h"
#include "store/ids.h"
#include "store/queries.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::series {
namespace {

constexpr const char* order_changed = QB_TEXT("The books in this series changed. Reload the series and try again.");
constexpr const char* cannot_add = QB_TEXT("Choose a project that isn't already in a series.");
constexpr const char* separator = " · ";

std::string trimmed(const std::string& text) { return std::string(text_helpers::trim_white_space(text)); }

// The card's short counts: "1.3k words", "1 word".
std::string compact_words(uint64_t words) {
    return localization::compact_count(words) + (words == 1 ? " word" : " words");
}

// Marks the series as just changed, which moves it to the front of list_series.
void touch(store::Connection& connection, const std::string& series_id) {
    store::execute(connection, store::Cached{"UPDATE series SET updated_at=?2 WHERE id=?1"},
                   {series_id, store::now_ms()});
}

// Offers books that are in no series and not listed in editorial_project. add_book repeats both
// conditions, so the offer and the check must change together.
std::vector<BookChoice> addable_books(store::Connection& connection) {
    return store::collect_rows(
        connection,
        store::Cached{"SELECT id,title FROM project WHERE series_id IS NULL AND id NOT IN "
                      "(SELECT project_id FROM editorial_project) ORDER BY title COLLATE NOCASE,id"},
        {}, [](const store::Row& row) { return BookChoice{row.text(0), row.text(1)}; });
}

// The books of one story-bible type, keyed by type and the trimmed, lower-cased name.
struct CrossBookIndex {
    std::map<std::pair<std::string, std::string>, CrossBookEntry> entries;

    // Files a name under its type once per book. "Mara " in one book and "mara" in the next share
    // a key and become one entry, "Mara", listing both books.
    void add(const std::string& type, const std::string& name, const BookRef& book) {
        const std::string shown = trimmed(name);
        auto [at, fresh] = entries.try_emplace({type, text::to_lower(shown)});
        // The first spelling met is the one shown; since series_page adds books in series order,
        // it comes from the earliest book.
        if (fresh) at->second.name = shown;
        auto& books = at->second.books;
        // A book that has the same name twice under one type is listed once.
        for (const BookRef& known : books)
            if (known.id == book.id) return;
        books.push_back(book);
    }

    // The map sorts by type, then lower-cased name, so the result is in name order whatever the
    // spelling shown.
    std::vector<CrossBookEntry> of_type(const std::string& type) const {
        std::vector<CrossBookEntry> out;
        for (const auto& [key, entry] : entries)
            if (key.first == type) out.push_back(entry);
        return out;
    }
};

std::string counted(const std::string& label, std::size_t n) { return label + " (" + std::to_string(n) + ")"; }

}  // namespace

// Also serves as the existence check: an unknown id throws not_found.
SeriesRow load_series(store::Connection& connection, const std::string& series_id) {
    auto row = store::read_one(connection, store::Cached{"SELECT title,description,genre FROM series WHERE id=?1"},
                               {series_id}, [](const store::Row& r) {
                                   return SeriesRow{r.text(0), r.optional_text(1), r.optional_text(2)};
                               });
    if (!row) throw CoreError::not_found(localization::text(series_gone));
    return *row;
}

std::vector<SeriesBookRow> series_books(store::Connection& connection, const std::string& series_id) {
    // The left join keeps a book without chapters, with 0 words and 0 chapters. SQLite puts NULL
    // first when sorting, so the IS NULL term comes ahead to send books without a place to the
    // end.
    return store::collect_rows(
        connection,
        store::Cached{"SELECT p.id,p.title,COALESCE(SUM(c.word_count),0),COUNT(c.id) FROM project p LEFT JOIN "
                      "chapter c ON c.project_id=p.id\n        WHERE p.series_id=?1 GROUP BY p.id ORDER BY "
                      "p.series_order IS NULL,p.series_order,p.created_at,p.id"},
        {series_id}, [](const store::Row& row) {
            return SeriesBookRow{row.text(0), row.text(1), static_cast<uint64_t>(row.integer(2)),
                                 static_cast<uint64_t>(row.integer(3))};
        });
}

// Assembles the card from several queries, so callers run it inside their own transaction to get
// figures that agree.
SeriesCard series_card(store::Connection& connection, const std::string& series_id) {
    const SeriesRow series = load_series(connection, series_id);
    const auto books = series_books(connection, series_id);
    SeriesCard card;
    card.id = series_id;
    card.title = series.title;
    card.description = series.description;
    uint64_t words = 0;
    for (const auto& book : books) words += book.words;
    card.stats = {bible::count_noun(books.size(), "book"), compact_words(words)};
    if (series.genre) card.stats.push_back(*series.genre);
    // The number shown is the position in the sorted list, not the stored series_order, so it has
    // no gaps even if the stored places do.
    for (std::size_t i = 0; i < books.size(); ++i)
        card.books.push_back(SeriesBook{books[i].id, "#" + std::to_string(i + 1), books[i].title,
                                        compact_words(books[i].words), "Remove from series"});
    if (books.empty()) card.noBooks = no_books_text();
    card.canAdd = addable_books(connection);
    card.deleteLabel = "Delete " + series.title;
    card.deleteQuestion = "Delete series \"" + series.title + "\"? Books will not be deleted.";
    return card;
}

// Gives the listed books places 1, 2, 3 and so on. Expects the full list of the series, since a
// book left out would keep its old place and could share it with another.
void renumber_books(store::Connection& connection, const std::string& series_id,
                    const std::vector<std::string>& project_ids) {
    int64_t place = 0;
    for (const std::string& id : project_ids)
        store::execute(connection,
                       store::Cached{"UPDATE project SET series_order=?1 WHERE series_id=?2 AND id=?3"},
                       {++place, series_id, id});
    touch(connection, series_id);
}

SeriesTab list_series(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    SeriesTab tab;
    for (const std::string& id :
         store::collect_rows(connection, store::Cached{"SELECT id FROM series ORDER BY updated_at DESC,id"}, {},
                             store::text_column))
        tab.cards.push_back(series_card(connection, id));
    // The invitation to create a first series is filled in only when there are no cards.
    if (tab.cards.empty()) tab.empty = empty_series();
    transaction.commit();
    return tab;
}

// Walks the books once, in series order, collecting names, chapters and plot threads as it goes,
// then groups and counts them for the tabs.
SeriesPage series_page(store::Library& library, const std::string& series_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const SeriesRow series = load_series(connection, series_id);
    const auto books = series_books(connection, series_id);

    SeriesPage page;
    page.title = series.title;
    page.description = series.description;
    if (series.genre) page.genreLine = genre_line(*series.genre);
    page.booksHeading = bible::count_noun(books.size(), "book") + " in this series";

    CrossBookIndex index;
    std::map<std::string, std::vector<ThreadRow>> threads;
    // Counts each thread read, whatever its status, while only the three statuses named further
    // down get a group.
    std::size_t thread_count = 0;
    for (const SeriesBookRow& book : books) {
        const BookRef ref{book.id, book.title};
        for (const auto& [type, name] : store::collect_rows(
                 connection,
                 store::Cached{"SELECT type,name FROM story_bible_entry WHERE project_id=?1 AND "
                               "substr(name,1,2)!='__' ORDER BY created_at,id"},
                 {book.id}, store::two_texts))
            index.add(type, name, ref);
        // Chapters are appended book by book, so the timeline follows the series order first.
        for (const auto& chapter : store::list_chapter_summaries(connection, book.id))
            page.timeline.push_back(TimelineRow{book.id, chapter.id, chapter.title,
                                                book.title + separator + "Act " + std::to_string(chapter.act),
                                                localization::word_count_text(chapter.wordCount)});
        // The status is returned beside the row because it picks the group but is not part of the
        // row. Rows are then moved, not copied, into their group.
        for (auto& [status, row] : store::collect_rows(
                 connection,
                 store::Cached{"SELECT title,status,opened_at,resolved_at FROM plot_thread WHERE project_id=?1 "
                               "ORDER BY position,created_at,id"},
                 {book.id}, [&](const store::Row& r) {
                     std::string detail = book.title;
                     // One side of the first addition must be a std::string, as two character
                     // pointers cannot be added. A thread in Ash opened in "spring" and not
                     // resolved reads "Ash · Opened: spring".
                     if (const auto opened = r.optional_text(2)) detail += separator + std::string("Opened: ") + *opened;
                     if (const auto resolved = r.optional_text(3))
                         detail += separator + std::string("Resolved: ") + *resolved;
                     return std::pair{r.text(1), ThreadRow{r.text(0), std::move(detail)}};
                 })) {
            threads[status].push_back(std::move(row));
            ++thread_count;
        }
        page.books.push_back(SeriesPageBook{
            book.id, book.title,
            localization::word_count_text(book.words) + separator + std::to_string(book.chapters) + " ch"});
    }

    page.characters = index.of_type("character");
    page.locations = index.of_type("location");
    page.worldRules = index.of_type("world_rule");
    // This list fixes the order of the groups; the map alone would put abandoned first.
    for (const auto& [status, label] : {std::pair{"open", "Open"}, std::pair{"resolved", "Resolved"},
                                        std::pair{"abandoned", "Abandoned"}}) {
        const auto group = threads.find(status);
        // A status without threads gets no heading at all, rather than one with a zero.
        if (group == threads.end()) continue;
        page.threadGroups.push_back(ThreadGroup{counted(label, group->second.size()), group->second});
    }
    // Built last because the labels count the finished lists. World adds two of them: 4 locations
    // and 3 rules give "World (7)".
    page.tabs = {
        SeriesTabLabel{SeriesPageTab::characters, counted("Characters", page.characters.size())},
        SeriesTabLabel{SeriesPageTab::world, counted("World", page.locations.size() + page.worldRules.size())},
        SeriesTabLabel{SeriesPageTab::timeline, counted("Timeline", page.timeline.size())},
        SeriesTabLabel{SeriesPageTab::threads, counted("Plot threads", thread_count)},
    };
    transaction.commit();
    return page;
}

SeriesCard create_series(store::Library& library, const std::string& title, const std::string& description) {
    const std::string name = trimmed(title);
    // Checked before the lock is taken, so a blank title touches no storage.
    if (name.empty()) throw CoreError::refused(localization::text("Title is required"));
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const std::string id = store::new_id();
    // NULLIF stores a blank description as NULL, which load_series reads back as no description.
    // ?4 gives both times the same value.
    store::execute(connection,
                   store::Cached{"INSERT INTO series (id,title,description,created_at,updated_at) "
                                 "VALUES (?1,?2,NULLIF(?3,''),?4,?4)"},
                   {id, name, trimmed(description), store::now_ms()});
    SeriesCard card = series_card(connection, id);
    transaction.commit();
    return card;
}

void delete_series(store::Library& library, const std::string& series_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    // The books are released before the series row goes. They lose their place too, and can be
    // offered to another series. An unknown id changes nothing here or below.
    store::execute(connection, store::Cached{"UPDATE project SET series_id=NULL,series_order=NULL WHERE series_id=?1"},
                   {series_id});
    store::execute(connection, store::Cached{"DELETE FROM series WHERE id=?1"}, {series_id});
    transaction.commit();
}

// Accepts only a rearrangement of the current books, so a list made before another book was added
// or removed is refused instead of half applied.
SeriesCard reorder_books(store::Library& library, const std::string& series_id,
                         const std::vector<std::string>& project_ids) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Immediate takes SQLite's write lock at the start, so another connection cannot change the
    // membership between the check and the renumbering.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const auto books = series_books(connection, series_id);
    const std::set<std::string> given(project_ids.begin(), project_ids.end());
    // Equal sizes rule out extra ids and the set rules out repeats. For books A, B and C, the list
    // A, A, B has the right length but only two distinct ids, so it is refused.
    bool matches = project_ids.size() == books.size() && given.size() == project_ids.size();
    for (const auto& book : books) matches = matches && given.count(book.id) == 1;
    if (!matches) throw CoreError::refused(localization::text(order_changed));
    renumber_books(connection, series_id, project_ids);
    SeriesCard card = series_card(connection, series_id);
    transaction.commit();
    return card;
}

SeriesCard add_book(store::Library& library, const std::string& series_id, const std::string& project_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // Called for its not_found error, so that a book is not attached to a series that does not
    // exist.
    load_series(connection, series_id);
    // The new place is the number of books plus one: a third book gets 3. This stays free because
    // remove_book closes gaps.
    const int changed = store::execute(
        connection,
        store::Cached{"UPDATE project SET series_id=?1,series_order=(SELECT COUNT(*)+1 FROM project WHERE "
                      "series_id=?1) WHERE id=?2 AND series_id IS NULL AND id NOT IN (SELECT project_id FROM "
                      "editorial_project)"},
        {series_id, project_id});
    // No row changes when the book is unknown, already in a series, this one included, or listed
    // in editorial_project.
    if (changed == 0) throw CoreError::refused(localization::text(cannot_add));
    touch(connection, series_id);
    SeriesCard card = series_card(connection, series_id);
    transaction.commit();
    return card;
}

// Takes a book out and closes the gap it leaves. Removing the second of three leaves places 1 and
// 3, renumbered to 1 and 2; otherwise the next add_book would count two books and give out 3
// again.
SeriesCard remove_book(store::Library& library, const std::string& series_id, const std::string& project_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // A book that is not in this series is left alone; the rest still runs and returns the current
    // card.
    store::execute(connection,
                   store::Cached{"UPDATE project SET series_id=NULL,series_order=NULL WHERE id=?2 AND series_id=?1"},
                   {series_id, project_id});
    std::vector<std::string> remaining;
    for (const auto& book : series_books(connection, series_id)) remaining.push_back(book.id);
    renumber_books(connection, series_id, remaining);
    // An unknown series surfaces here as not_found, before the commit.
    SeriesCard card = series_card(connection, series_id);
    transaction.commit();
    return card;
}

}  // namespace quenbar::series
