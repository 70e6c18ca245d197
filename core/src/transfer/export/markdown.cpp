/*
 * Writes a book as Markdown straight from the stored chapters, without the loaded export form, a
 * job or progress. Title and chapters are read under one library lock; the text is then built
 * whole in memory and written in one go.
 */
#include "transfer/export/markdown.h"

#include "text/editor_text.h"
#include "store/output_file.h"
#include "store/output_path.h"
#include "store/queries.h"

namespace quenbar::export_ {

std::string markdown_text(const std::string& book_title, const std::vector<MarkdownChapter>& chapters) {
    std::string text = "# " + book_title + "\n\n";
    for (const auto& chapter : chapters) {
        text += "## " + chapter.title + "\n\n";
        const std::string body = editor_text::chapter_text(chapter.content_html);
        // A chapter without text keeps its heading: the title "One" with no content adds just "##
        // One" and a blank line.
        if (!body.empty()) text += body + "\n\n";
    }
    return text;
}

void export_markdown(store::Library& library, const std::string& book_id, const std::string& path) {
    std::string title;
    std::vector<MarkdownChapter> chapters;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        export_::check_output_beside_library(connection, path);
        title = store::project_summary(connection, book_id).title;
        // Nothing is filtered here, so chapters without text come along too; a null content is
        // read as empty.
        chapters = store::collect_rows(connection, "SELECT title, content_html FROM chapter WHERE project_id = ?1 ORDER BY position",
                                       {book_id}, [](const store::Row& row) {
                                           return MarkdownChapter{row.text(0), row.optional_text(1).value_or("")};
                                       });
    }
    // The library lock is released: other operations go on while the file is written.
    write_output_file(path, markdown_text(title, chapters));
}

}  // namespace quenbar::export_
