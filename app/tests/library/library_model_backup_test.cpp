// Backups and restores of the library model over real library files: the copy
// runs beside a turning event loop, and a restore replaces the file only once
// nothing holds it.

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "library/LibraryModel.h"
#include "ProseEdit.h"
#include "support/sql_shell.h"

namespace {

// About 50 MB of rows the core does not read, so the copy takes a while.
void fill(const QString& file) {
    QCOMPARE(runSql(file,
                    "CREATE TABLE filler(data BLOB);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)"
                    " INSERT INTO filler SELECT randomblob(1048576) FROM n;"),
             QString());
    // Fifty rows of 1,048,576 bytes make 52,428,800 bytes, just above this bound. Both checks
    // return from fill alone when they fail: the test is marked as failed, but the caller carries
    // on with its next line.
    QVERIFY(QFileInfo(file).size() > 50'000'000);
}

// Sorted, so that comparisons against a written-out list do not depend on the order in which the
// model lists its books.
std::vector<std::string> titles(const LibraryModel& model) {
    std::vector<std::string> result;
    for (const auto& book : model.books()) result.push_back(book.title);
    std::sort(result.begin(), result.end());
    return result;
}

// Gives the id of the first book with this title. A title that is not listed comes back as an
// empty id, not as a failed check.
std::string bookId(const LibraryModel& model, const std::string& title) {
    for (const auto& book : model.books())
        if (book.title == title) return book.id;
    return {};
}

}  // namespace

class LibraryModelBackupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is destroyed before it when the test object goes, and the last
    // settings are written while their folder still exists.
    std::unique_ptr<QSettings> prefs_;

    QString file(const char* name) const { return dir_->filePath(name); }
    std::string libraryPath() const { return file("library.sqlite").toStdString(); }
    std::string backupsFolder() const { return file("backups").toStdString(); }

    // The model is given a reference to the settings, so it has to be gone before init replaces
    // them; the tests manage this by keeping the model local. The two null arguments stand where a
    // test can pass its own functions for saving and reading a chapter.
    std::unique_ptr<LibraryModel> makeModel() {
        return std::make_unique<LibraryModel>(libraryPath(), *prefs_, backupsFolder(), nullptr, nullptr);
    }

    // A manual backup holding only "Restored", then the library grows a second
    // book, and with `big` 50 MB, so that the next copy is slow.
    std::string prepareBackupAndGrow(bool big) {
        // The manual backup goes to "saved" and not to the "backups" folder the model is given, so
        // the two kinds of copies stay apart.
        QDir().mkpath(file("saved"));
        std::string backup;
        {
            // The block ends the life of this library object before fill writes to the same file
            // and before the caller builds a model on it.
            quenbar::bindings::BookLibrary library(libraryPath());
            library.booksCreate({"Restored", "en"});
            // Taken between the two creations, which is why the copy holds "Restored" but not
            // "Later".
            const auto outcome = library.backupNow(file("saved").toStdString(), LibraryModel::currentTimeMs());
            // The path stays empty unless exactly one backup was made, so callers can test it
            // before restoring.
            if (outcome.made.size() == 1) backup = outcome.made.front().path;
            library.booksCreate({"Later", "en"});
        }
        // Added after the backup, so the table also serves as a marker: once the backup has been
        // restored, it must be gone from the library.
        if (big) fill(file("library.sqlite"));
        return backup;
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the library or the settings of the one before.
    void init() {
        // The old settings write themselves out when destroyed: before their folder goes.
        prefs_.reset();
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(file("prefs.ini"), QSettings::IniFormat);
    }

    void backupOfABigLibraryLeavesTheEventLoopTurning() {
        {
            quenbar::bindings::BookLibrary library(libraryPath());
            library.booksCreate({"Big", "en"});
        }
        fill(file("library.sqlite"));
        auto model = makeModel();

        // Ticks of an idle timer while no finished backup file is there yet.
        const auto finishedCopies = [&] { return QDir(file("backups")).entryList({"*.sqlite"}, QDir::Files).size(); };
        int ticksDuringCopy = 0;
        QTimer ticker;
        // A timer with interval 0 fires whenever the event loop has run out of other work. A count
        // above zero therefore shows that the loop kept turning, and the check inside stops the
        // counting once a finished file appears.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (finishedCopies() == 0) ++ticksDuringCopy;
        });
        ticker.start(0);

        model->runScheduledBackup();
        // The call has already returned and there is still no finished file, so the copy was not
        // made inside it.
        QCOMPARE(finishedCopies(), 0);
        // The wait itself turns the event loop. Without it neither the ticker nor the end of the
        // backup would be delivered to this thread.
        QVERIFY(QTest::qWaitFor([&] { return model->checkedBackup().has_value(); }, 60000));
        QVERIFY(ticksDuringCopy > 0);
        QVERIFY(!model->alert());

        QCOMPARE(model->backupStatus(bookId(*model, "Big")).kind, LibraryModel::BookBackupStatus::Kind::included);
        // Lists files of any extension, unlike finishedCopies, so a leftover working file beside
        // the backup would make the count 2.
        const QStringList made = QDir(file("backups")).entryList(QDir::Files);
        QCOMPARE(made.size(), 1);
        QCOMPARE(runSql(QDir(file("backups")).filePath(made.front()), "PRAGMA integrity_check"), QString("ok"));
    }

    void restoreWaitsForTheRunningBackup_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("selectedAfter");
        QTest::newRow("the open book is in the backup") << "Restored" << true;
        QTest::newRow("the open book is newer than the backup") << "Later" << false;
    }

    void restoreWaitsForTheRunningBackup() {
        QFETCH(QString, selected);
        QFETCH(bool, selectedAfter);
        // The 50 MB keep the scheduled backup busy long enough for the restore to be asked for
        // while it still runs.
        const std::string backup = prepareBackupAndGrow(true);
        QVERIFY(!backup.empty());
        auto model = makeModel();
        const std::string selectedId = bookId(*model, selected.toStdString());
        model->selectBook(selectedId);

        // What the scheduled backup had done when the library was let go of.
        std::optional<bool> backupDoneAtClose;
        // Records the first moment at which the model has no library. The second condition keeps
        // later signals from overwriting that record.
        QObject::connect(model.get(), &LibraryModel::libraryChanged, [&] {
            if (!model->library() && !backupDoneAtClose) backupDoneAtClose = model->checkedBackup().has_value();
        });
        model->runScheduledBackup();
        QFuture<void> restored = model->restoreBackup(backup);
        // Straight after the call the restore is announced, yet the library is still held, because
        // the backup is still copying from it.
        QVERIFY(model->restoring());
        QVERIFY(model->library());

        QVERIFY(QTest::qWaitFor([&] { return restored.isFinished(); }, 120000));
        // Three outcomes are told apart here: true means the backup had finished first, false that
        // the library was closed under it, and no value that it was not let go of at all.
        QCOMPARE(backupDoneAtClose, std::optional<bool>(true));
        QVERIFY2(!model->alert(), model->alert().value_or("").c_str());
        QVERIFY(!model->restoring());
        QVERIFY(model->library());
        QCOMPARE(titles(*model), std::vector<std::string>{"Restored"});
        QCOMPARE(runSql(file("library.sqlite"), "PRAGMA integrity_check"), QString("ok"));
        // The backup predates the filler table, so a count of 0 proves that the file was really
        // replaced. The old library would give 1.
        QCOMPARE(runSql(file("library.sqlite"), "SELECT count(*) FROM sqlite_master WHERE name = 'filler'"),
                 QString("0"));
        if (selectedAfter) {
            // The backup carries the same book id, so the selection made before the restore still
            // fits afterwards. "Later" has no such match, and both the selection and its stored
            // setting are dropped.
            QCOMPARE(model->selectedBookID(), std::optional<std::string>(selectedId));
            QCOMPARE(prefs_->value("openBookID").toString().toStdString(), selectedId);
        } else {
            QVERIFY(!model->selectedBookID());
            QVERIFY(!prefs_->contains("openBookID"));
        }
        // The safety copy of the replaced library is the newest backup the cards know of.
        QVERIFY(model->checkedBackup());
        QCOMPARE(model->backupStatus(bookId(*model, "Restored")).kind,
                 LibraryModel::BookBackupStatus::Kind::included);
    }

    void restoreOfAFileThatIsNoBackupKeepsTheLibrary() {
        {
            quenbar::bindings::BookLibrary library(libraryPath());
            library.booksCreate({"Mine", "en"});
        }
        // The name ends like a library file but the content is plain text, so the refusal has to
        // come from looking inside.
        QFile notBackup(file("notes.sqlite"));
        QVERIFY(notBackup.open(QIODevice::WriteOnly));
        notBackup.write("Chapter one, some notes.\n");
        notBackup.close();

        auto model = makeModel();
        const std::string mine = bookId(*model, "Mine");
        model->selectBook(mine);

        QFuture<void> restored = model->restoreBackup(file("notes.sqlite").toStdString());
        QVERIFY(QTest::qWaitFor([&] { return restored.isFinished(); }, 60000));
        QCOMPARE(model->alert(), std::optional<std::string>("This file isn't a Quenbar backup."));
        QVERIFY(!model->restoring());
        QVERIFY(model->library());
        QCOMPARE(titles(*model), std::vector<std::string>{"Mine"});
        QCOMPARE(model->selectedBookID(), std::optional<std::string>(mine));
        QCOMPARE(runSql(file("library.sqlite"), "PRAGMA integrity_check"), QString("ok"));
    }

    void textThatCannotBeSavedKeepsTheLibrary() {
        const std::string backup = prepareBackupAndGrow(false);
        // Every save attempt throws, so the typed text below stays unsaved and the restore cannot
        // get past it.
        LibraryModel model(
            libraryPath(), *prefs_, backupsFolder(),
            [](LibraryModel::Library&, const std::string&, const quenbar::Document&) -> quenbar::ChapterSummary {
                throw quenbar::CoreError(quenbar::CoreError::Kind::DiskFull, "The disk is full.");
            },
            nullptr);
        model.selectBook(bookId(model, "Restored"));
        const auto chapter = model.openChapterID();
        QVERIFY(chapter);
        const auto capture = [] { return quenbar::editor::ProseSnapshot{quenbar::Document{}}; };
        // The edit carries the token of the current opening; with any other token the model would
        // ignore it and there would be nothing to save.
        model.noteTyping(quenbar::editor::ProseEdit{QString::fromStdString(*model.openToken()), "Unsaved", capture});
        const auto library = model.library();

        // Finished on return, without a turn of the event loop: the unsaved text stops the restore
        // before the library is let go of, so the same library object is still there below.
        QVERIFY(model.restoreBackup(backup).isFinished());
        QCOMPARE(model.alert(), std::optional<std::string>("Your latest changes couldn't be saved, so the chapter "
                                                           "stays open. Try again in a moment, or copy the text "
                                                           "somewhere safe."));
        QVERIFY(!model.restoring());
        QCOMPARE(model.library(), library);
        QCOMPARE(model.openChapterID(), chapter);
        QCOMPARE(titles(model), (std::vector<std::string>{"Later", "Restored"}));
    }

    void restoreRefusedWhileAnotherStepOwnsTheLibrary_data() {
        QTest::addColumn<QString>("busy");
        QTest::newRow("a restore") << "restoring";
        QTest::newRow("an import") << "importing";
        QTest::newRow("the export sheet") << "exporting";
    }

    void restoreRefusedWhileAnotherStepOwnsTheLibrary() {
        QFETCH(QString, busy);
        const std::string backup = prepareBackupAndGrow(false);
        QVERIFY(!backup.empty());
        auto model = makeModel();
        // The flags are set by hand in place of starting a real restore, import or export, so each
        // row tests the refusal alone.
        if (busy == "restoring") model->setRestoring(true);
        if (busy == "importing") model->setImporting(true);
        if (busy == "exporting") model->setExportID(bookId(*model, "Later"));
        const auto library = model->library();

        // Refused at once and without an alert, unlike a file that is no backup, which is reported
        // to the user.
        QVERIFY(model->restoreBackup(backup).isFinished());
        QCOMPARE(model->library(), library);
        QVERIFY(!model->alert());
        QCOMPARE(titles(*model), (std::vector<std::string>{"Later", "Restored"}));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(LibraryModelBackupTest)
#include "library_model_backup_test.moc"
