/*
 * Takes a book from the library to a finished file and keeps the author name for later exports.
 * The export holds the library lock twice, briefly: first to check the path and load the book into
 * memory, then to store the author. The writing between the two works on the loaded copy alone.
 */
#include "transfer/export/export_file.h"

#include "transfer/export/export_book.h"
#include "transfer/export/export_text.h"
#include "store/output_file.h"
#include "store/output_path.h"
#include "store/settings.h"
#include "shared/text_helpers.h"

namespace quenbar::export_ {
namespace {

constexpr const char* author_key = "export.author";

}  // namespace

std::string get_author(store::Library& library, const std::string& fallback) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    auto stored = store::get_setting(connection, author_key);
    transaction.commit();
    if (stored) return *stored;
    return std::string(text_helpers::trim_white_space(fallback));
}

ExportOutcome export_file(store::Library& library, const std::string& book, const std::string& path,
                          ExportFormat format, const ExportOptions& options, std::shared_ptr<JobProgress> progress) {
    const std::string author(text_helpers::trim_white_space(options.author));
    ExportBook loaded;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        export_::check_output_beside_library(connection, path);
        loaded = load_export_book(connection, book, author);
    }
    // The library lock is released: other operations go on while the file is written.
    progress->done.store(0);
    // One step more than the chapters, counted when the stream writer has returned: a book of 12
    // chapters has a total of 13 and waits at 12 until the file is complete.
    progress->total.store(loaded.chapters.size() + 1);
    write_output_stream(path, [&](OutputFile& file) { export_text(*progress, format, loaded, file); });
    progress->done.fetch_add(1);
    // Reached only when the writing did not throw, so a cancelled export leaves the stored name as
    // it was. So does an author of nothing but spaces, which the trim above made empty.
    if (!author.empty()) {
        auto lock = library.lock();
        auto& connection = lock.connection();
        store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
        store::set_setting(connection, author_key, author);
        transaction.commit();
    }
    return ExportOutcome{path, static_cast<uint32_t>(loaded.chapters.size()), loaded.words};
}

}  // namespace quenbar::export_
