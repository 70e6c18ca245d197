// Where the library lives, opening it when the model is made, and the last
// steps when the application quits.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "library/LibraryModel.h"
#include "library/LibraryOpening.h"

namespace {

std::optional<std::string> environmentValue(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) return std::nullopt;
    return value.toStdString();
}

}  // namespace

std::string LibraryModel::defaultDatabasePath() {
    if (auto path = environmentValue("QUENBAR_LIBRARY")) return *path;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath("Quenbar/library.sqlite").toStdString();
}

std::string LibraryModel::defaultBackupsFolder() {
    if (auto folder = environmentValue("QUENBAR_BACKUPS")) return *folder;
    const QString folder = QFileInfo(QString::fromStdString(defaultDatabasePath())).path();
    return quenbar::bindings::backupDefaultFolderName(folder.toStdString());
}

std::string LibraryModel::effectiveBackupsFolder() const {
    return backupsFolder_ ? *backupsFolder_ : defaultBackupsFolder();
}

std::string LibraryModel::openFailureMessage(const std::exception& error) {
    const auto* core = dynamic_cast<const quenbar::CoreError*>(&error);
    // The synced-folder message already says what to do about the folder.
    if (core && core->kind() == quenbar::CoreError::Kind::SyncedFolder) return core->message();
    return quenbar::bindings::localizedCatalog("Quenbar couldn't open your library.") + " " + errorMessage(error);
}

LibraryModel::LibraryModel(std::string databasePath, QSettings& defaults, std::optional<std::string> backupsFolder,
                           SaveDocument saveDocument, OpenDocument openDocument, QObject* parent)
    : QObject(parent),
      databasePath_(std::move(databasePath)),
      backupsFolder_(std::move(backupsFolder)),
      defaults_(defaults),
      saveDocument_(std::move(saveDocument)),
      openDocument_(std::move(openDocument)) {
    readStoredBackupCheck();

    std::optional<LibraryOpening::Opened> opened = LibraryOpening::take(databasePath_);
    layouts_ = opened && !opened->layouts.empty() ? std::move(opened->layouts) : quenbar::bindings::stageLayouts();
    try {
        if (!opened) setLibrary(std::make_shared<Library>(databasePath_));
        else if (opened->library) setLibrary(opened->library);
        else std::rethrow_exception(opened->openError);
    } catch (const std::exception& error) {
        setAlert(openFailureMessage(error));
    }
    // A failed question counts as no first run due.
    if (library_) try {
            needsFirstRun_ = library_->firstRunDue();
        } catch (const std::exception&) {
        }
    attachChapterList();
    if (opened && opened->home) showHome(std::move(*opened->home));
    else reloadBooks();

    const QVariant openBook = defaults_.value("openBookID");
    if (openBook.isValid()) {
        const std::string id = openBook.toString().toStdString();
        bool listed = false;
        for (const auto& book : books_) listed = listed || book.id == id;
        selectBook(listed ? std::optional<std::string>(id) : std::nullopt);
    }

    // Runs on the quitting thread, before the event loop is gone; the connection
    // ends with the model.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LibraryModel::applicationWillTerminate,
                Qt::DirectConnection);
}

LibraryModel::~LibraryModel() = default;

void LibraryModel::applicationWillTerminate() {
    // The quit decision has already asked the writer about text that cannot be saved.
    if (!flushPendingSave()) return;
    if (library_ && backupsFolder_ && !restoring_) {
        const auto library = library_;
        const std::string folder = *backupsFolder_;
        runAlerting([&] { backUpAtQuit(*library, folder); });
    }
}
