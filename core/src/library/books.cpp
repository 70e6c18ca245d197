/*
 * Creates, edits, deletes and reads books as rows of the project table, and turns a ProjectSummary
 * into the settings form and the library card. Functions that take a Library lock it themselves,
 * so one of them may call another only while it holds no lock. Changes are made inside a
 * transaction, and those that return a book read it back with project_summary after the commit.
 * Genres are one comma-joined text in the row and a list in the form, so update_book_settings and
 * split_genres must agree on the separator.
 */
#include "library/books.h"

#include <limits>
#include <optional>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "localization/compact_count.h"
#include "localization/languages.h"
#include "localization/localization.h"
#include "library/chapters.h"
#include "store/ids.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text_helpers.h"
#include "shared/time_util.h"

namespace quenbar::store {
namespace {

constexpr const char* untitled_book = "Untitled book";

// Throws when the tag cannot be parsed. Callers run it before taking the lock, so a bad tag is
// refused before anything is written.
std::string normalised_tag(const std::string& language) {
    auto tag = languages::parse_tag(language);
    if (!tag) throw CoreError::refused("Invalid language tag");
    return std::move(*tag);
}

// Built on the first call and shared from then on by create_book and create_project, so both start
// a book with the same blank chapter.
const std::vector<NewChapter>& first_chapter() {
    static const std::vector<NewChapter> chapters{{.title = "Chapter 1", .content_html = "", .word_count = 0}};
    return chapters;
}

// Walks the UTF-8 title one code point at a time and returns the first letter or digit in upper
// case, so a title of "(42 days)" gives "4". A title with neither gives "?".
std::string book_initial(const std::string& title) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(title.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(title.data(), i, length, c);
        // U8_NEXT yields a negative value for ill-formed bytes and still moves i on, so broken
        // text is skipped and the loop ends.
        if (c < 0 || !u_isalnum(c)) continue;
        // Full upper-casing: a sharp s gives "SS".
        icu::UnicodeString upper(c);
        // The root locale keeps the initial independent of the user's language; Turkish rules, for
        // one, would turn i into a dotted capital.
        upper.toUpper(icu::Locale::getRoot());
        std::string out;
        upper.toUTF8String(out);
        return out;
    }
    return "?";
}

// Picks a tile from 0 to 5 from the id alone, so a book keeps its tile when it is renamed. The
// hash wraps as unsigned arithmetic: "ab" gives 97 × 31 + 98 = 3105, and 3105 % 6 is tile 3. An
// empty id gives 0.
uint8_t book_tile(const std::string& id) {
    uint32_t h = 0;
    for (unsigned char b : id) h = h * 31u + b;
    return static_cast<uint8_t>(h % 6u);
}

// Reads month and day from the end of the local date, so the length of the year does not matter: a
// date ending in 03-07 gives "Last edited Mar 7". If the end has another shape, the bare prefix is
// returned.
std::string edited_date(int64_t updated_at_ms) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = time_util::local_date(updated_at_ms);
    std::string text = "Last edited ";
    // The length test must come first, as the unsigned subtractions here and below would wrap on a
    // shorter text.
    if (date.size() < 5 || date[date.size() - 3] != '-') return text;
    const std::string month_part = date.substr(date.size() - 5, 2);
    const std::string day_part = date.substr(date.size() - 2);
    // std::stoi throws on text that does not start as a number and accepts signs and spaces, so
    // all four characters must be digits before it runs.
    for (char c : month_part + day_part)
        if (c < '0' || c > '9') return text;
    const int month = std::stoi(month_part);
    const int day = std::stoi(day_part);
    if (month < 1 || month > 12 || day < 1) return text;
    return text + months[month - 1] + " " + std::to_string(day);
}

}  // namespace

ProjectSummary create_book(Library& library, const NewBook& book) {
    const std::string language = normalised_tag(book.manuscriptLanguage);
    std::string title(text_helpers::trim_white_space(book.title));
    if (title.empty()) title = untitled_book;
    auto lock = library.lock();
    auto& connection = lock.connection();
    const NewProject project{.title = title, .manuscript_language = language, .target_word_count = 80000};
    const std::string id = create_project_tx(connection, project, first_chapter(), now_ms());
    return project_summary(connection, id);
}

ProjectSummary create_project(Library& library, const std::string& title) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const NewProject project{.title = title_or_default(title, untitled_book), .manuscript_language = "und"};
    const std::string id = create_project_tx(connection, project, first_chapter(), now_ms());
    return project_summary(connection, id);
}

void rename_project(Library& library, const std::string& book_id, const std::string& title) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    Transaction transaction(connection, Transaction::Kind::Deferred);
    // No row changed means there is no such book; the throw leaves before the commit.
    if (execute(connection, "UPDATE project SET title = ?2, updated_at = ?3 WHERE id = ?1",
                {book_id, title_or_default(title, untitled_book), now_ms()}) == 0)
        throw CoreError::not_found(book_gone);
    transaction.commit();
}

std::vector<std::string> split_genres(const std::string& genre_text) {
    std::vector<std::string> genres;
    size_t start = 0;
    // The bound includes the size, so the piece after the last comma is read too. For "Fantasy,
    // ,Horror", 16 characters long, start goes 0, 8, 10 and 17; the middle piece trims to nothing
    // and is dropped.
    while (start <= genre_text.size()) {
        size_t comma = genre_text.find(',', start);
        if (comma == std::string::npos) comma = genre_text.size();
        const auto piece = text_helpers::trim_white_space(std::string_view(genre_text).substr(start, comma - start));
        if (!piece.empty()) genres.emplace_back(piece);
        start = comma + 1;
    }
    return genres;
}

// Builds the form from the copy project_card returns. That call takes the lock, so this function
// must not hold it.
BookSettingsForm book_settings_form(Library& library, const std::string& book_id) {
    const ProjectSummary book = project_card(library, book_id);
    return BookSettingsForm{
        .settings =
            BookSettings{
                .title = book.title,
                .description = book.description.value_or(""),
                .genres = book.genre ? split_genres(*book.genre) : std::vector<std::string>{},
                .targetWordCount = book.targetWordCount,
                .manuscriptLanguage = book.manuscriptLanguage,
            },
        .genrePresets = {"Fantasy", "Science Fiction", "Romance", "Mystery", "Thriller", "Horror", "Literary Fiction",
                         "Historical Fiction", "Young Adult", "Contemporary", "Dystopian", "Other"},
        .languages = languages::language_picker_choices(LanguagePicker::settings, book.manuscriptLanguage),
        .deletePrompt = "Type \"" + book.title + "\" to confirm",
    };
}

ProjectSummary update_book_settings(Library& library, const std::string& book_id, const BookSettings& settings) {
    const std::string language = normalised_tag(settings.manuscriptLanguage);
    std::string genre_text;
    for (const auto& genre : settings.genres) {
        const auto trimmed = text_helpers::trim_white_space(genre);
        if (trimmed.empty()) continue;
        // The separator depends on the text built so far, not on the position in the list, so
        // skipped blank genres leave no stray comma.
        if (!genre_text.empty()) genre_text += ", ";
        genre_text += trimmed;
    }
    auto lock = library.lock();
    auto& connection = lock.connection();
    std::optional<int64_t> target;
    // The value is bound as a signed 64-bit integer, so a larger target is capped at its maximum
    // instead of turning negative.
    if (settings.targetWordCount)
        target = static_cast<int64_t>(
            std::min<uint64_t>(*settings.targetWordCount, std::numeric_limits<int64_t>::max()));
    Transaction transaction(connection, Transaction::Kind::Deferred);
    // A blank title keeps the stored one, while a blank description, no genres or a target of 0
    // become NULL. The CASE has no ELSE, so "und" clears language_confirmed_at; another language
    // stamps it with the current time on every save, even when it has not changed.
    execute(connection,
            "UPDATE project SET title=COALESCE(NULLIF(?2,''),title), description=NULLIF(?3,''), genre=NULLIF(?4,''),\n"
            "                      target_word_count=NULLIF(?5,0), manuscript_language=?6, "
            "language_confirmed_at=CASE WHEN ?6!='und' THEN ?7 END,\n"
            "                      updated_at=?7 WHERE id=?1",
            {book_id, std::string(text_helpers::trim_white_space(settings.title)),
             std::string(text_helpers::trim_white_space(settings.description)), genre_text, target, language,
             now_ms()});
    transaction.commit();
    return project_summary(connection, book_id);
}

ProjectSummary set_book_language(Library& library, const std::string& book_id, const std::string& language) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    std::string stored(text_helpers::trim_white_space(language));
    // A blank language is stored as "und", which makes the CASE below clear the confirmation time.
    if (stored.empty()) stored = "und";
    Transaction transaction(connection, Transaction::Kind::Deferred);
    if (execute(connection,
                "UPDATE project SET manuscript_language = ?2, language_confirmed_at = CASE WHEN ?2 != 'und' THEN ?3 "
                "END, updated_at = ?3 WHERE id = ?1",
                {book_id, stored, now_ms()}) == 0)
        throw CoreError::not_found(book_gone);
    transaction.commit();
    return project_summary(connection, book_id);
}

// The project row and its settings go in one transaction, so neither is removed without the other.
// The row count is not looked at, so an id with no project row still has its settings deleted.
void delete_project(Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    Transaction transaction(connection, Transaction::Kind::Deferred);
    execute(connection, "DELETE FROM project WHERE id = ?1", {book_id});
    delete_book_settings(connection, book_id);
    transaction.commit();
}

ProjectSummary project_card(Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return project_summary(lock.connection(), book_id);
}

std::vector<ProjectSummary> project_cards(Library& library) {
    auto lock = library.lock();
    return list_project_summaries(lock.connection());
}

// Works from the summary alone, without library or lock. Singular forms are used for exactly 1, so
// a count of 0 reads "words" or "chapters".
BookCard book_card(const ProjectSummary& book) {
    std::string details = localization::compact_count(book.wordCount) + (book.wordCount == 1 ? " word" : " words") +
                          " \u00B7 " + localization::localize_number_text(std::to_string(book.chapterCount)) +
                          (book.chapterCount == 1 ? " chapter" : " chapters");
    if (book.genre) details += " \u00B7 " + *book.genre;
    // Emptiness goes by words, not chapters: a new book already has one blank chapter and must
    // still show the start hint and button.
    const bool empty = book.wordCount == 0;
    return BookCard{
        .book = book,
        .initial = book_initial(book.title),
        .tile = book_tile(book.id),
        .details = std::move(details),
        .description = book.description,
        .sampleLabel = book.isSample ? std::optional(localization::translate("Sample book")) : std::nullopt,
        .startHint = empty ? std::optional(localization::translate("Write or import a chapter to start")) : std::nullopt,
        .startLabel = empty ? std::optional(localization::translate("Start writing")) : std::nullopt,
        .edited = edited_date(book.updatedAtMs),
        .openLabel = localization::translate("Open"),
    };
}

}  // namespace quenbar::store
