// When the model asks the core for backups, and which books the latest local
// backup holds. The last check is kept in the preferences as JSON so the book
// cards know it at the next start.

#include <QDateTime>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QSettings>

#include <cmath>
#include <memory>
#include <variant>

#include "BackgroundWork.h"
#include "library/LibraryModel.h"

namespace {

// One record for the whole application: each applied check overwrites the last, whichever library
// it was for.
const char* const backupCheckKey = "quenbar.library.backup-check";
// The stored date counts seconds from 2001-01-01, the reference date of the
// format this record was first written in.
constexpr double referenceDateSeconds = 978307200.0;

// A check that found no backup is stored without a date, and decodeCheck turns the missing date
// back into an empty dateMs. Both functions must agree on the keys and on this rule.
QByteArray encodeCheck(const LibraryModel::CheckedBackup& check) {
    QJsonObject object;
    object["libraryPath"] = QString::fromStdString(check.libraryPath);
    object["folder"] = QString::fromStdString(check.folder);
    // For example, 978307201500 ms becomes 978307201.5 s and is stored as 1.5.
    if (check.dateMs) object["date"] = static_cast<double>(*check.dateMs) / 1000.0 - referenceDateSeconds;
    QJsonArray books;
    for (const auto& id : check.books) books.append(QString::fromStdString(id));
    object["books"] = books;
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Accepts the record whole or not at all. One id of the wrong type discards it, because a
// shortened list would make backupStatus report a saved book as outside the latest backup.
std::optional<LibraryModel::CheckedBackup> decodeCheck(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue path = object["libraryPath"], folder = object["folder"], books = object["books"],
                     date = object["date"];
    // A missing key reads as undefined, so it fails these tests just as a wrong type does.
    if (!path.isString() || !folder.isString() || !books.isArray()) return std::nullopt;
    // A missing date is valid, but a date that is present must be a number; null is refused.
    if (!date.isUndefined() && !date.isDouble()) return std::nullopt;
    LibraryModel::CheckedBackup check{path.toString().toStdString(), folder.toString().toStdString(), {}, {}};
    // The way back: 1.5 gives 978307201500 ms. Rounding matters because the sum in doubles can
    // land just under the whole millisecond, which a plain cast would cut off.
    if (date.isDouble()) check.dateMs = std::llround((date.toDouble() + referenceDateSeconds) * 1000.0);
    for (const QJsonValue& id : books.toArray()) {
        if (!id.isString()) return std::nullopt;
        check.books.insert(id.toString().toStdString());
    }
    return check;
}

using BackupResult = std::variant<quenbar::BackupOutcome, std::string>;

// One failure per line, with no line break before the first.
std::string joinedFailures(const std::vector<std::string>& failures) {
    std::string text;
    for (const auto& failure : failures) text += (text.empty() ? "" : "\n") + failure;
    return text;
}

}  // namespace

int64_t LibraryModel::currentTimeMs() { return QDateTime::currentMSecsSinceEpoch(); }

// When the entry is absent, unreadable or about another place, checkedBackup_ stays as it was; if
// nothing was set before, backupStatus keeps answering unchecked.
void LibraryModel::readStoredBackupCheck() {
    const QVariant stored = defaults_.value(backupCheckKey);
    if (!stored.isValid()) return;
    auto check = decodeCheck(stored.toByteArray());
    // Exact comparison: a check of another library or folder says nothing here.
    if (check && check->libraryPath == databasePath_ && check->folder == effectiveBackupsFolder())
        setCheckedBackup(std::move(check));
}

// Saves pending text first so the backup contains it, then backs up on a worker. The result comes
// back to the model, which shows failures and, if something was made, rereads the folder.
void LibraryModel::runScheduledBackup() {
    if (restoring_ || backupTask_ || !library_ || !backupsFolder_) return;
    // The next period or book change tries again.
    if (!flushPendingSave()) return;
    const int64_t now = currentTimeMs();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Set before the worker starts, so a second call returns at the top while this backup is under
    // way.
    backupTask_ = done->future();
    const auto finish = [this, done] {
        // Cleared before the promise finishes, so code continuing from the future already finds no
        // backup running.
        backupTask_.reset();
        done->finish();
    };
    // Library, folder and time are fixed here; a later change of the model's settings does not
    // redirect a running backup. The lambda is mutable so that it can move its library handle out.
    quenbar::background::run(this, [library = library_, folder = *backupsFolder_, now]() mutable -> BackupResult {
        // Let go of the handle before the result is reported, so a restore waiting
        // for this backup finds the library closed.
        const auto held = std::move(library);
        try {
            return held->backupStart(folder, now);
        } catch (const std::exception& error) {
            return errorMessage(error);
        }
    }, [this, finish](const BackupResult& result) {
        if (const auto* message = std::get_if<std::string>(&result)) {
            setAlert(*message);
            finish();
            return;
        }
        const auto& outcome = std::get<quenbar::BackupOutcome>(result);
        // Failures and made backups can come together, so an alert here does not end the handling.
        if (!outcome.failures.empty()) setAlert(joinedFailures(outcome.failures));
        // With nothing made, the folder's contents need no new check.
        if (outcome.made.empty()) {
            finish();
            return;
        }
        // The task counts as running until the new check has finished, not just until the backup
        // is written.
        quenbar::background::whenDone(this, checkLocalBackups(), finish);
    });
}

// Does the same work as runScheduledBackup, but in the calling thread from start to end, so
// nothing depends on a callback arriving while the application quits.
void LibraryModel::backUpAtQuit(Library& library, const std::string& folder) {
    const auto outcome = library.backupStart(folder, currentTimeMs());
    if (!outcome.failures.empty()) setAlert(joinedFailures(outcome.failures));
    if (!outcome.made.empty()) applyBackupCheck(quenbar::bindings::backupContents(folder), folder);
}

// Reads the folder on a worker. The returned future finishes even when the result is dropped, so a
// waiting caller is released either way.
QFuture<void> LibraryModel::checkLocalBackups() {
    const QUuid token = QUuid::createUuid();
    const std::string folder = effectiveBackupsFolder();
    // The newest token wins. If check A starts, then check B, A's late answer no longer matches
    // and is ignored.
    backupCheck_ = token;
    setCheckingLocalBackups(true);
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    quenbar::background::run(
        this, [folder] { return quenbar::bindings::backupContents(folder); },
        [this, token, folder, done](const std::optional<quenbar::LocalBackupContents>& contents) {
            // A newer check, or a result applied meanwhile, has taken over.
            if (backupCheck_ == token) applyBackupCheck(contents, folder);
            done->finish();
        });
    return done->future();
}

void LibraryModel::applyBackupCheck(const std::optional<quenbar::LocalBackupContents>& contents,
                                    const std::string& folder) {
    // A new token also outdates a check still running, whose older answer would otherwise replace
    // this one.
    backupCheck_ = QUuid::createUuid();
    setCheckingLocalBackups(false);
    // Without contents the record keeps an empty date and no books, which backupStatus reads as
    // noLocalBackup rather than unchecked.
    CheckedBackup check{databasePath_, folder, std::nullopt, {}};
    if (contents) {
        check.dateMs = contents->madeAtMs;
        check.books.insert(contents->projectIds.begin(), contents->projectIds.end());
    }
    defaults_.setValue(backupCheckKey, encodeCheck(check));
    setCheckedBackup(std::move(check));
}

// The order of the tests matters: the book list means something only once a check exists and has a
// date.
LibraryModel::BookBackupStatus LibraryModel::backupStatus(const std::string& bookId) const {
    using Kind = BookBackupStatus::Kind;
    if (!checkedBackup_) return {Kind::unchecked};
    if (!checkedBackup_->dateMs) return {Kind::noLocalBackup};
    if (checkedBackup_->books.count(bookId)) return {Kind::included, *checkedBackup_->dateMs};
    return {Kind::outsideLatest};
}
