/*
 * Holds the SQL for reading and writing projects and their chapters. Two shared SELECT texts are
 * paired with row readers that pick columns by index, so a summary has the same shape whether one
 * or many are read. Most single-chapter reads turn a missing row into a not-found error, while
 * most lists simply come back empty. The inserts and updates run in whatever transaction the
 * caller holds; create_project_tx is the one function that opens its own.
 */
#include "store/queries.h"

#include <limits>

#include "store/ids.h"

namespace quenbar::store {
namespace {

// The left join keeps a project without chapters: COUNT(c.id) skips the null id and gives 0, and
// COALESCE turns the null sum into 0. Users must add GROUP BY p.id, and project_summary_row
// depends on the column order.
constexpr const char* project_summary_base =
    "SELECT p.id, p.title, COUNT(c.id), COALESCE(SUM(c.word_count), 0), p.updated_at,\n"
    "p.target_word_count, p.manuscript_language, p.description, p.genre, p.is_sample, p.series_id\n"
    "FROM project p LEFT JOIN chapter c ON c.project_id = p.id\n";

// chapter_summary_row reads these by index, so the order must change in both places. The trailing
// space lets FROM follow directly.
constexpr const char* chapter_summary_columns =
    "SELECT id, project_id, title, position, word_count, updated_at, status, act, target_word_count ";

ProjectSummary project_summary_row(const Row& row) {
    // A null or negative target becomes no target, but 0 is kept; chapter_summary_row drops 0 as
    // well.
    const auto target = row.optional_integer(5);
    return ProjectSummary{
        .id = row.text(0),
        .title = row.text(1),
        .chapterCount = row.u32(2),
        .wordCount = static_cast<uint64_t>(row.integer(3)),
        .updatedAtMs = row.integer(4),
        .targetWordCount = target && *target >= 0 ? std::optional<uint64_t>(*target) : std::nullopt,
        .manuscriptLanguage = row.text(6),
        .description = row.optional_text(7),
        .genre = row.optional_text(8),
        .isSample = row.flag(9),
        .seriesId = row.optional_text(10),
    };
}

ChapterSummaryRow chapter_summary_row(const Row& row) {
    // Clamped before narrowing: a stored 0 or -3 becomes act 1, where a bare cast would turn -1
    // into 4294967295.
    const int64_t act = row.integer(7);
    const auto target = row.optional_integer(8);
    return ChapterSummaryRow{
        .id = row.text(0),
        .projectId = row.text(1),
        .title = row.text(2),
        .position = row.u32(3),
        .wordCount = static_cast<uint64_t>(row.integer(4)),
        .updatedAtMs = row.integer(5),
        .status = row.text(6),
        .act = static_cast<uint32_t>(std::clamp<int64_t>(act, 1, std::numeric_limits<uint32_t>::max())),
        .targetWordCount = target && *target > 0 ? std::optional<uint64_t>(*target) : std::nullopt,
    };
}

// SQL can't bind a column name as a parameter, so set_chapter_field joins it into the statement;
// it comes from this fixed list and not from caller text.
const char* column_name(ChapterField field) {
    switch (field) {
        case ChapterField::notes: return "notes";
        case ChapterField::summary: return "summary";
        case ChapterField::act: return "act";
        case ChapterField::research_links: return "research_links";
        case ChapterField::status: return "status";
        case ChapterField::target_word_count: return "target_word_count";
    }
    return "notes";
}

}  // namespace

// Anything unrecognised, not just "draft", reads as draft, so an unexpected stored value never
// makes a read fail.
ChapterStatus chapter_status(const std::string& stored) {
    if (stored == "writing") return ChapterStatus::writing;
    if (stored == "revised") return ChapterStatus::revised;
    if (stored == "final") return ChapterStatus::final;
    return ChapterStatus::draft;
}

// The row keeps the status as stored text; here it is narrowed to the enum, after which an unknown
// value can't be told from a draft.
ChapterSummary ChapterSummaryRow::summary() const {
    return ChapterSummary{
        .id = id,
        .projectId = projectId,
        .title = title,
        .position = position,
        .wordCount = wordCount,
        .updatedAtMs = updatedAtMs,
        .status = chapter_status(status),
        .act = act,
        .targetWordCount = targetWordCount,
    };
}

ProjectSummary project_summary(Connection& connection, const std::string& book_id) {
    // The GROUP BY matters for a missing book: without it the aggregates would still yield one
    // row, and the not-found check below would never fire.
    auto summary = read_one(connection, std::string(project_summary_base) + "WHERE p.id = ?1 GROUP BY p.id", {book_id},
                            project_summary_row);
    connection.release_mapped_pages();
    if (!summary) throw CoreError::not_found(localization::text(book_gone));
    return std::move(*summary);
}

// The totals are stored after each chapter's text, so these reads walk all of it.
std::vector<ProjectSummary> list_project_summaries(Connection& connection) {
    // Projects with an editorial_project row are left out of the list, though project_summary
    // still finds them by id.
    auto summaries = collect_rows(connection,
                                  std::string(project_summary_base) +
                                      "WHERE NOT EXISTS (SELECT 1 FROM editorial_project e WHERE e.project_id=p.id) "
                                      "GROUP BY p.id ORDER BY p.updated_at DESC",
                                  {}, project_summary_row);
    connection.release_mapped_pages();
    return summaries;
}

ChapterSummaryRow chapter_summary(Connection& connection, const std::string& chapter_id) {
    // Every save reads it, so its statement stays prepared.
    static const std::string sql = std::string(chapter_summary_columns) + "FROM chapter WHERE id = ?1";
    auto row = read_one(connection, Cached{sql}, {chapter_id}, chapter_summary_row);
    if (!row) throw CoreError::not_found(localization::text(chapter_gone));
    return std::move(*row);
}

// An unknown book gives an empty list, the same as a book without chapters.
std::vector<ChapterSummaryRow> list_chapter_summaries(Connection& connection, const std::string& book_id) {
    auto rows = collect_rows(connection,
                             std::string(chapter_summary_columns) + "FROM chapter WHERE project_id = ?1 ORDER BY position",
                             {book_id}, chapter_summary_row);
    connection.release_mapped_pages();
    return rows;
}

std::vector<ChapterTextRow> chapter_texts(Connection& connection, const std::string& book_id) {
    // Called only for its not-found error, so an unknown book throws here instead of looking like
    // an empty one.
    project_summary(connection, book_id);
    return collect_rows(connection,
                        "SELECT id, title, content_html FROM chapter WHERE project_id = ?1 ORDER BY position",
                        {book_id}, [](const Row& row) { return ChapterTextRow{row.text(0), row.text(1), row.text(2)}; });
}

std::vector<std::string> chapter_ids(Connection& connection, const std::string& book_id) {
    return collect_rows(connection, "SELECT id FROM chapter WHERE project_id = ?1 ORDER BY position", {book_id},
                        text_column);
}

std::string chapter_html(Connection& connection, const std::string& chapter_id) {
    auto html = read_one(connection, Cached{"SELECT content_html FROM chapter WHERE id = ?1"}, {chapter_id}, text_column);
    if (!html) throw CoreError::not_found(localization::text(chapter_gone));
    return std::move(*html);
}

std::string chapter_research_links(Connection& connection, const std::string& chapter_id) {
    // Two kinds of absence are kept apart: a null column becomes an empty string, while a missing
    // row leaves the result empty and throws.
    auto links = read_one(connection, "SELECT research_links FROM chapter WHERE id = ?1", {chapter_id},
                          [](const Row& row) { return row.optional_text(0).value_or(""); });
    if (!links) throw CoreError::not_found(localization::text(chapter_gone));
    return std::move(*links);
}

ChapterDetailsRow chapter_details_row(Connection& connection, const std::string& chapter_id) {
    auto details = read_one(connection, "SELECT notes, summary, research_links FROM chapter WHERE id = ?1", {chapter_id},
                            [](const Row& row) {
                                // The summary stays optional so a null can be told from an empty
                                // text; notes and links lose that difference.
                                return ChapterDetailsRow{row.optional_text(0).value_or(""), row.optional_text(1),
                                                         row.optional_text(2).value_or("")};
                            });
    if (!details) throw CoreError::not_found(localization::text(chapter_gone));
    return std::move(*details);
}

bool chapter_in_book(Connection& connection, const std::string& chapter_id, const std::string& book_id) {
    // EXISTS yields exactly one row whether or not the chapter is found, so the result can be
    // dereferenced unchecked.
    return *read_one(connection, "SELECT EXISTS(SELECT 1 FROM chapter WHERE id = ?1 AND project_id = ?2)",
                     {chapter_id, book_id}, [](const Row& row) { return row.flag(0); });
}

// The given chapter is excluded, so the answer is false when it is the book's only final one.
bool other_final_chapter_exists(Connection& connection, const std::string& book_id, const std::string& chapter_id) {
    return *read_one(connection,
                     "SELECT EXISTS(SELECT 1 FROM chapter WHERE project_id = ?1 AND id != ?2 AND status = 'final')",
                     {book_id, chapter_id}, [](const Row& row) { return row.flag(0); });
}

// Nothing here checks that the value's type suits the field, so the caller must pair them. Only
// the chapter's updated_at is stamped, not the project's.
void set_chapter_field(Connection& connection, const std::string& chapter_id, ChapterField field,
                       const ChapterFieldValue& value) {
    const int64_t now = now_ms();
    const Param bound = std::visit([](const auto& v) { return Param(v); }, value);
    const std::string sql =
        std::string("UPDATE chapter SET ") + column_name(field) + " = ?2, updated_at = ?3 WHERE id = ?1";
    // No changed row means that no chapter has this id.
    if (execute(connection, sql, {chapter_id, bound, now}) == 0) throw CoreError::not_found(localization::text(chapter_gone));
}

// Positions start at 0 and follow the list. An id that matches nothing is passed over silently,
// and a chapter left out keeps its old position, so pass the complete order. Several updates run
// here, so the caller needs a transaction to make them all or nothing.
void renumber_chapters(Connection& connection, const std::vector<std::string>& ordered_ids) {
    for (size_t i = 0; i < ordered_ids.size(); ++i)
        execute(connection, "UPDATE chapter SET position = ?2 WHERE id = ?1",
                {ordered_ids[i], static_cast<int64_t>(i)});
}

// Runs several inserts without a transaction of its own; a caller that isn't already in one should
// use create_project_tx.
std::string insert_project(Connection& connection, const NewProject& project, const std::vector<NewChapter>& chapters,
                           int64_t now) {
    const std::string book_id = new_id();
    // SQLite integers are signed 64-bit, so a target of 2^63 or more is stored as 2^63 - 1 instead
    // of turning negative.
    std::optional<int64_t> target;
    if (project.target_word_count)
        target = static_cast<int64_t>(
            std::min<uint64_t>(*project.target_word_count, std::numeric_limits<int64_t>::max()));
    // The language tag "und" means undetermined, so language_confirmed_at stays null for it and is
    // `now` for any other. Parameter 9 fills both created_at and updated_at.
    execute(connection,
            "INSERT INTO project (id,title,manuscript_language,target_word_count,is_sample,description,genre,"
            "language_confirmed_at,created_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?9)",
            {book_id, project.title, project.manuscript_language, target, project.is_sample, project.description,
             project.genre, project.manuscript_language == "und" ? std::optional<int64_t>() : std::optional(now), now});
    // The vector's order becomes the chapter order, from position 0. The word count is stored as
    // given, so it must already match the HTML.
    for (size_t i = 0; i < chapters.size(); ++i) {
        const auto& chapter = chapters[i];
        execute(connection,
                "INSERT INTO chapter (id, project_id, title, position, content_html, word_count, created_at, "
                "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
                {new_id(), book_id, chapter.title, static_cast<int64_t>(i), chapter.content_html, chapter.word_count,
                 now});
    }
    return book_id;
}

std::string create_project_tx(Connection& connection, const NewProject& project,
                              const std::vector<NewChapter>& chapters, int64_t now) {
    // An immediate transaction takes SQLite's write lock at the start, so contention shows up
    // before the first insert. The commit is reached only when the project and all its chapters
    // went in.
    Transaction transaction(connection, Transaction::Kind::Immediate);
    std::string id = insert_project(connection, project, chapters, now);
    transaction.commit();
    return id;
}

}  // namespace quenbar::store
