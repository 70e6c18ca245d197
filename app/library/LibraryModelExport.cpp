/*
 * Works out an author name from the library or the system account, and runs exports on a worker
 * thread whose outcome comes back through a future.
 */
#include "library/LibraryModel.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>

#include <QtConcurrent>

namespace {

// The full name from the account's GECOS field, before its first comma.
std::string systemUserFullName() {
    const passwd* account = ::getpwuid(::getuid());
    if (!account || !account->pw_gecos) return {};
    // Copied at once, because a later getpwuid call may overwrite the record it points to.
    const std::string gecos = account->pw_gecos;
    // Without a comma, find gives npos and the whole field is kept; "Ann Lee,Room 4" gives "Ann
    // Lee".
    return gecos.substr(0, gecos.find(','));
}

}  // namespace

std::string LibraryModel::authorName() {
    const std::string fallback = systemUserFullName();
    if (!library_) return fallback;
    try {
        return library_->exportAuthor(fallback);
    } catch (const std::exception&) {
        return fallback;
    }
}

QFuture<LibraryModel::ExportResult> LibraryModel::export_(const std::string& bookId, quenbar::ExportFormat format,
                                                          const std::string& path, const std::string& author,
                                                          std::shared_ptr<quenbar::bindings::JobProgress> progress) {
    // A refusal also arrives through the future, already finished, so callers handle it like a
    // failed export.
    if (!library_ || !leaveChapterOrAlert())
        return QtFuture::makeReadyFuture<ExportResult>(
            std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error))));
    // The job shares ownership of the library, which therefore outlives a switch made meanwhile;
    // progress is dereferenced and must not be null.
    return QtConcurrent::run([library = library_, bookId, format, path, author, progress]() -> ExportResult {
        try {
            return library->exportFile(bookId, path, format, {author}, *progress);
        } catch (...) {
            return std::current_exception();
        }
    });
}
