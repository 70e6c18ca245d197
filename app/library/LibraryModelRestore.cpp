// Replacing the whole library with one of its backups: everything that uses the
// library stops and lets go of its handle, the core swaps the files on a worker
// thread, and the library opens again with the writer back on their book.

#include <QPromise>

#include <algorithm>
#include <memory>
#include <variant>

#include "BackgroundWork.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"

namespace {

using RestoreResult = std::variant<quenbar::RestoreReport, std::string>;

}  // namespace

QFuture<void> LibraryModel::restoreBackup(const std::string& backupPath) {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    const auto finish = [done] { done->finish(); };

    // The account's library is never replaced by a backup: its books come from the account.
    if (isAccountLibrary()) {
        setAlert(uiText("Restore a backup in On this computer. You can then choose which books to copy to your account.")
                     .toStdString());
        finish();
        return finished;
    }
    // Chapter jobs end here even when a check below stops the restore.
    cancelChapterJobs();
    if (restoring_ || importing_ || exportID_ || !leaveChapterOrAlert()) {
        finish();
        return finished;
    }
    setRestoring(true);
    // The core refuses while any handle of this process is open, and a running
    // backup holds one: wait for it, whatever its outcome.
    if (backupTask_) {
        quenbar::background::whenDone(this, *backupTask_,
                                      [this, backupPath, finish] { replaceLibrary(backupPath, finish); });
    } else {
        replaceLibrary(backupPath, finish);
    }
    return finished;
}

void LibraryModel::replaceLibrary(const std::string& backupPath, const std::function<void()>& done) {
    const std::optional<std::string> bookId = selectedBookID_;
    selectBook(std::nullopt);
    // Text typed while the backup ran could not be saved: the chapter stays open.
    if (selectedBookID_ || openChapterID_) {
        setRestoring(false);
        done();
        return;
    }
    setLibrary(nullptr);

    quenbar::background::run(this, [library = databasePath_, backupPath, folder = effectiveBackupsFolder(),
                                    now = currentTimeMs()]() -> RestoreResult {
        try {
            return quenbar::bindings::backupRestore(library, backupPath, folder, now);
        } catch (const std::exception& error) {
            return errorMessage(error);
        }
    }, [this, bookId, done](const RestoreResult& result) {
        if (const auto* message = std::get_if<std::string>(&result)) {
            setAlert(*message);
            endRestore(bookId, done);
        } else if (std::get<quenbar::RestoreReport>(result).safetyBackup) {
            // The book cards then count the safety copy as the latest backup.
            quenbar::background::whenDone(this, checkLocalBackups(),
                                          [this, bookId, done] { endRestore(bookId, done); });
        } else {
            endRestore(bookId, done);
        }
    });
}

void LibraryModel::endRestore(const std::optional<std::string>& bookId, const std::function<void()>& done) {
    runAlerting([&] { reopenAfterRestore(bookId); });
    setRestoring(false);
    done();
}

void LibraryModel::reopenAfterRestore(const std::optional<std::string>& bookId) {
    setLibrary(std::make_shared<Library>(databasePath_));
    attachChapterList();
    reloadWritingSettings();
    reloadBooks();
    // The restored library may not hold the book that was open.
    const bool listed = bookId && std::any_of(books_.begin(), books_.end(),
                                              [&](const auto& book) { return book.id == *bookId; });
    if (listed) selectBook(bookId);
}
