/*
 * Declares the row types and the free functions that features call to read and change books and
 * chapters on a Connection they already hold. Reads hand back plain structs, strings or lists.
 * Writes take a filled struct, or a ChapterField with its value. The caller passes the time as
 * `now` to the functions that add a book.
 */
#pragma once
// The shared reads and writes of books and chapters that nearly every feature uses.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <quenbar/records.h>

#include "localization/localization.h"
#include "store/connection.h"

namespace quenbar::store {

// English keys: translate them where they are thrown.
inline constexpr const char* book_gone = QB_TEXT("That book isn't in your library anymore.");
inline constexpr const char* chapter_gone = QB_TEXT("That chapter isn't in this book anymore.");

// A chapter summary with its status still as stored.
struct ChapterSummaryRow {
    std::string id;
    std::string projectId;
    std::string title;
    uint32_t position = 0;
    uint64_t wordCount = 0;
    int64_t updatedAtMs = 0;
    std::string status;
    uint32_t act = 1;
    // Optional, so that having no target stays distinct from a target of 0.
    std::optional<uint64_t> targetWordCount;

    // Needs no Connection: everything it works from is already in the row.
    ChapterSummary summary() const;
};

// Carries no id and no times. The three optional fields match columns of the project table that
// may be NULL.
struct NewProject {
    std::string title;
    std::string manuscript_language;
    std::optional<uint64_t> target_word_count;
    std::optional<std::string> description;
    std::optional<std::string> genre;
    bool is_sample = false;
};

// The caller supplies the count along with the HTML; nothing in this struct keeps the two in step.
struct NewChapter {
    std::string title;
    std::string content_html;
    uint64_t word_count = 0;
};

struct ChapterTextRow {
    std::string id;
    std::string title;
    std::string content_html;
};

// `summary` is optional because its column may be NULL, while research_links is NOT NULL and
// starts as the text '[]'.
struct ChapterDetailsRow {
    std::string notes;
    std::optional<std::string> summary;
    std::string research_links;
};

// The only chapter columns a caller may set one at a time.
enum class ChapterField { notes, summary, act, research_links, status, target_word_count };
using ChapterFieldValue = std::variant<std::string, std::optional<std::string>, int64_t, std::optional<int64_t>>;

ChapterStatus chapter_status(const std::string& stored);

ProjectSummary project_summary(Connection& connection, const std::string& book_id);
std::vector<ProjectSummary> list_project_summaries(Connection& connection);
ChapterSummaryRow chapter_summary(Connection& connection, const std::string& chapter_id);
std::vector<ChapterSummaryRow> list_chapter_summaries(Connection& connection, const std::string& book_id);
std::vector<ChapterTextRow> chapter_texts(Connection& connection, const std::string& book_id);
std::vector<std::string> chapter_ids(Connection& connection, const std::string& book_id);
std::string chapter_html(Connection& connection, const std::string& chapter_id);
std::string chapter_research_links(Connection& connection, const std::string& chapter_id);
ChapterDetailsRow chapter_details_row(Connection& connection, const std::string& chapter_id);
bool chapter_in_book(Connection& connection, const std::string& chapter_id, const std::string& book_id);
bool other_final_chapter_exists(Connection& connection, const std::string& book_id, const std::string& chapter_id);
// The compiler accepts any pairing of field and value, so the caller must pick the alternative
// that fits the column: an int64_t for act, for example, or an empty std::optional<int64_t> to
// clear target_word_count. A bare std::nullopt won't compile, because it fits two alternatives
// equally well.
void set_chapter_field(Connection& connection, const std::string& chapter_id, ChapterField field,
                       const ChapterFieldValue& value);
void renumber_chapters(Connection& connection, const std::vector<std::string>& ordered_ids);
std::string insert_project(Connection& connection, const NewProject& project, const std::vector<NewChapter>& chapters,
                           int64_t now);
std::string create_project_tx(Connection& connection, const NewProject& project,
                              const std::vector<NewChapter>& chapters, int64_t now);

}  // namespace quenbar::store
