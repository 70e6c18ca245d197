/*
 * Loads one book from the store in the form the writers take: each chapter's HTML is parsed,
 * chapters without text are dropped, and keep_mark decides which marks stay on the runs. The
 * caller gets a book with at least one chapter or an exception.
 */
#include "transfer/export/export_book.h"

#include <algorithm>
#include <cctype>

#include "store/core_error.h"
#include "text/document.h"
#include "localization/languages.h"
#include "store/queries.h"
#include "shared/text_helpers.h"
#include "shared/url.h"
#include "localization/localization.h"

namespace quenbar::export_ {

bool keep_mark(const Mark& mark) {
    if (const auto* link = std::get_if<Mark::link>(&mark.value)) {
        // A link that does not parse loses its mark; load_export_book erases marks only, so the
        // linked words stay.
        const auto parsed = url::parse(link->href);
        if (!parsed) return false;
        std::string scheme = parsed->scheme;
        // Schemes ignore case, so HTTPS counts as https; one outside the three below, such as
        // file, is dropped.
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return scheme == "http" || scheme == "https" || scheme == "mailto";
    }
    return !std::holds_alternative<Mark::highlight>(mark.value) && !std::holds_alternative<Mark::comment>(mark.value);
}

ExportBook load_export_book(store::Connection& connection, const std::string& book_id, const std::string& author) {
    // Both queries run in one transaction, so the summary and the chapters describe the same state
    // of the book.
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    const ProjectSummary summary = store::project_summary(connection, book_id);
    ExportBook book{.id = summary.id,
                    .title = summary.title,
                    .author = author,
                    .language = summary.manuscriptLanguage,
                    .chapters = {},
                    .words = summary.wordCount,
                    .right_to_left = languages::is_right_to_left(summary.manuscriptLanguage)};
    for (auto& row : store::chapter_texts(connection, book_id)) {
        Document document = document::from_html(row.content_html);
        if (text_helpers::trim_white_space(document::plain_text(document)).empty()) continue;
        for (auto& block : document.blocks)
            for (auto& run : block.runs) std::erase_if(run.marks, [](const Mark& mark) { return !keep_mark(mark); });
        book.chapters.push_back({std::move(row.id), std::move(row.title), std::move(document)});
    }
    transaction.commit();
    // Reached also when chapters exist but all were skipped as blank.
    if (book.chapters.empty()) throw CoreError::refused(localization::text("No chapters with content to export"));
    return book;
}

}  // namespace quenbar::export_
