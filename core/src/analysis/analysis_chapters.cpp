/*
 * Loads a book's chapters in one query, parses their HTML, then derives the two text forms from
 * each parsed document.
 */
#include "analysis/analysis_chapters.h"

#include "text/document.h"
#include "text/editor_text.h"
#include "store/queries.h"

namespace quenbar::store {

std::vector<analysis::AnalysisChapter> load_chapter_texts(Connection& connection, const std::string& book_id) {
    // The result is dropped: the call serves the unknown book, for which the query alone would
    // just give no rows.
    project_summary(connection, book_id);
    auto chapters = collect_rows(
        connection, "SELECT id,title,word_count,content_html FROM chapter WHERE project_id=?1 ORDER BY position,id",
        {book_id}, [](const Row& row) {
            analysis::AnalysisChapter chapter;
            chapter.id = row.text(0);
            chapter.title = row.text(1);
            const int64_t stored = row.integer(2);
            // A bare cast would wrap a negative count to a huge number.
            chapter.word_count = stored < 0 ? 0 : static_cast<uint64_t>(stored);
            chapter.document = document::from_html(row.text(3));
            return chapter;
        });
    for (auto& chapter : chapters) {
        // The collapsed text is built from plain_text, so this comes first.
        chapter.plain_text = document::plain_text(chapter.document);
        chapter.collapsed_text = editor_text::collapse_whitespace(chapter.plain_text);
    }
    return chapters;
}

}  // namespace quenbar::store
