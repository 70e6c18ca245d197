// The library model against real library files in a temporary folder.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "library/LibraryModel.h"

using Kind = LibraryModel::BookBackupStatus::Kind;

namespace {

std::string path(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // The initialisers read the old value before the body changes it. qgetenv gives an empty array
    // both for an unset variable and for an empty one, so had_ records which it was.
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the scope; string literals do.
    const char* name_;
    QByteArray old_;
    bool had_;
};

}  // namespace

// Tests that look at what survives a restart build two models in turn over the same database file
// and the same prefs_, closing the first by ending its block.
class LibraryModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Shared by the models of one test, which is how a remembered book or a stored backup check
    // reaches the next one. Being declared after dir_, it is also destroyed before the folder.
    std::unique_ptr<QSettings> prefs_;

    // Leaving out backups passes no folder at all, which is the unconfigured case that the quit
    // test relies on.
    std::unique_ptr<LibraryModel> makeModel(const std::string& library, std::optional<std::string> backups = {}) {
        return std::make_unique<LibraryModel>(library, *prefs_, std::move(backups), nullptr, nullptr);
    }
    std::unique_ptr<LibraryModel> makeModel() { return makeModel(path(*dir_, "library.sqlite")); }

private slots:
    void init() {
        // The old settings write themselves out when destroyed: before their folder goes.
        prefs_.reset();
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
    }

    // The first half sets what a new model already holds and expects silence; the second sets a
    // new value twice and expects one signal.
    void settersNotifyOnlyOnChange() {
        auto model = makeModel();
        QSignalSpy query(model.get(), &LibraryModel::queryChanged);
        QSignalSpy home(model.get(), &LibraryModel::homeChanged);
        QSignalSpy alert(model.get(), &LibraryModel::alertChanged);
        QSignalSpy stage(model.get(), &LibraryModel::stageChanged);
        QSignalSpy exporting(model.get(), &LibraryModel::exportIDChanged);

        // Books the model has not seen yet: an unchanged query must not reload them.
        for (const char* title : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
            model->library()->booksCreate({title, "en"});
        model->setQuery("");
        model->setAlert(std::nullopt);
        model->setStage(quenbar::Stage::draft);
        model->setExportID(std::nullopt);
        QCOMPARE(query.count() + home.count() + alert.count() + stage.count() + exporting.count(), 0);
        // The six books exist in the library, so an empty home proves that setQuery("") returned
        // without reading them.
        QVERIFY(model->home()->cards.empty());

        model->setQuery("Gamma");
        model->setQuery("Gamma");
        QCOMPARE(query.count(), 1);
        QCOMPARE(home.count(), 1);
        // The search asks the library itself: Gamma turns up although the model's own book list
        // was never loaded.
        QCOMPARE(model->home()->cards.size(), size_t(1));
        QVERIFY(model->books().empty());  // the book list is left alone
        model->setAlert("Something failed.");
        model->setAlert("Something failed.");
        QCOMPARE(alert.count(), 1);
        model->setStage(quenbar::Stage::plan);
        model->setStage(quenbar::Stage::plan);
        QCOMPARE(stage.count(), 1);
    }

    // The counterpart of the test above: each setter gets an equivalent value on both passes, and
    // two passes must give two signals.
    void fourSettersAlwaysNotify() {
        auto model = makeModel();
        QSignalSpy library(model.get(), &LibraryModel::libraryChanged);
        QSignalSpy dialog(model.get(), &LibraryModel::dialogChanged);
        QSignalSpy form(model.get(), &LibraryModel::bookFormChanged);
        QSignalSpy check(model.get(), &LibraryModel::checkedBackupChanged);
        for (int i = 0; i < 2; ++i) {
            model->setLibrary(model->library());
            model->setDialog(std::nullopt);
            model->setBookForm(LibraryModel::BookForm::newBook());
            model->setCheckedBackup(std::nullopt);
        }
        QCOMPARE(library.count(), 2);
        QCOMPARE(dialog.count(), 2);
        QCOMPARE(form.count(), 2);
        QCOMPARE(check.count(), 2);
    }

    // The identity tells one form from another: a new book has a fixed one, while settings carry
    // the book's id, so forms for two books differ.
    void bookFormIdentity() {
        QCOMPARE(LibraryModel::BookForm::newBook().identity(), std::string("new"));
        QCOMPARE(LibraryModel::BookForm::settings("b1").identity(), std::string("settings-b1"));
    }

    // Qt Test pairs this with defaultPaths by the _data suffix and runs that test once for each
    // row.
    void defaultPaths_data() {
        QTest::addColumn<QByteArray>("library");  // "-" leaves it unset
        QTest::addColumn<QByteArray>("backups");
        QTest::addColumn<QString>("databasePath");
        QTest::addColumn<QString>("backupsFolder");
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString standard = QDir(data).filePath("Quenbar/library.sqlite");
        const QString standardBackups = QDir(data).filePath("Quenbar/Quenbar Backups");
        QTest::newRow("both unset") << QByteArray("-") << QByteArray("-") << standard << standardBackups;
        QTest::newRow("empty counts as unset") << QByteArray("") << QByteArray("") << standard << standardBackups;
        // With just the library set, the backups folder follows the file's own directory,
        // /srv/books, and not the standard data location.
        QTest::newRow("library file, backups beside it")
            << QByteArray("/srv/books/mine.sqlite") << QByteArray("-") << QString("/srv/books/mine.sqlite")
            << QString("/srv/books/Quenbar Backups");
        // No tilde expansion, no folding of "..", no trimming of the last slash: what the variable
        // says is what comes back.
        QTest::newRow("values taken unchanged") << QByteArray("~/x/../lib.sqlite") << QByteArray("/b/k/")
                                                << QString("~/x/../lib.sqlite") << QString("/b/k/");
    }

    void defaultPaths() {
        QFETCH(QByteArray, library);
        QFETCH(QByteArray, backups);
        QFETCH(QString, databasePath);
        QFETCH(QString, backupsFolder);
        // Turns the "-" of a row into an unset variable; an empty value is still handed to
        // qputenv.
        auto value = [](const QByteArray& v) { return v == "-" ? std::nullopt : std::optional<QByteArray>(v); };
        // Both guards restore the environment at the end of the scope, also when a failing
        // QCOMPARE returns early, so one row can't leak into the next.
        ScopedEnv libraryEnv("QUENBAR_LIBRARY", value(library));
        ScopedEnv backupsEnv("QUENBAR_BACKUPS", value(backups));
        QCOMPARE(QString::fromStdString(LibraryModel::defaultDatabasePath()), databasePath);
        QCOMPARE(QString::fromStdString(LibraryModel::defaultBackupsFolder()), backupsFolder);
    }

    void unopenableLibraryAlertsWithPrefix() {
        QFile garbage(dir_->filePath("not-a-library.sqlite"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // These bytes lack the SQLite header, so the file exists but can't be opened as a
        // database.
        garbage.write(QByteArray(4096, 'x'));
        garbage.close();
        // A book remembered from an earlier session; the failed opening has to forget it, as
        // checked below.
        prefs_->setValue("openBookID", "some-book");

        auto model = makeModel(garbage.fileName().toStdString());
        QVERIFY(!model->library());
        // A library that exists but won't open must not be mistaken for a missing one that calls
        // for the first-run steps.
        QVERIFY(!model->needsFirstRun());
        QVERIFY(model->books().empty());
        QVERIFY(model->alert());
        const std::string prefix = "Quenbar couldn't open your library. ";
        QVERIFY2(model->alert()->rfind(prefix, 0) == 0, model->alert()->c_str());
        // Something must follow the prefix, so the user also gets the reason.
        QVERIFY(model->alert()->size() > prefix.size());
        QVERIFY(!prefs_->contains("openBookID"));
        // Later steps ask the core nothing.
        model->createBook("Lost", "en");
        QVERIFY(model->books().empty());
    }

    void syncedFolderGivesItsMessageAlone() {
        // Set before the model is made, and pointing at the folder that will hold the library
        // path, so the model sees a library inside a synced folder when it opens.
        ScopedEnv oneDrive("OneDrive", dir_->filePath("OneDrive").toUtf8());
        QDir().mkpath(dir_->filePath("OneDrive"));
        auto model = makeModel(path(*dir_, "OneDrive/library.sqlite"));
        QVERIFY(!model->library());
        QVERIFY(model->alert());
        // This refusal explains itself, so the general prefix of the test above must be absent.
        QVERIFY2(model->alert()->find("Quenbar couldn't open your library.") == std::string::npos,
                 model->alert()->c_str());
        QVERIFY(model->alert()->find("OneDrive") != std::string::npos);
    }

    void rememberedBookIsReopenedOrForgotten() {
        std::string kept, deleted;
        {
            // The block closes this model before the next one opens the same file.
            auto model = makeModel();
            QVERIFY(model->library());
            kept = model->library()->booksCreate({"Kept", "en"}).id;
            deleted = model->library()->booksCreate({"Gone", "en"}).id;
        }
        // Written by hand as an earlier session would have left it; the model reads it while it is
        // being constructed.
        prefs_->setValue("openBookID", QString::fromStdString(kept));
        {
            auto model = makeModel();
            QCOMPARE(model->selectedBookID(), std::optional<std::string>(kept));
            // Deleted through the library, so the id put into the settings next points at a book
            // that no longer exists.
            model->library()->libraryDeleteProject(deleted);
        }
        prefs_->setValue("openBookID", QString::fromStdString(deleted));
        auto model = makeModel();
        QCOMPARE(model->selectedBookID(), std::nullopt);
        QVERIFY(!prefs_->contains("openBookID"));
        QCOMPARE(model->books().size(), size_t(1));
    }

    void createRenameAndDeleteOnlyWithTheExactTitle() {
        auto model = makeModel();
        model->createBook("The Lighthouse", "en");
        QCOMPARE(model->books().size(), size_t(1));
        // A copy, not a reference: it keeps the title "The Lighthouse" after the rename, and the
        // deletion steps below depend on its being out of date.
        const auto book = model->books().front();
        QCOMPARE(model->selectedBookID(), std::optional<std::string>(book.id));
        QCOMPARE(prefs_->value("openBookID").toString().toStdString(), book.id);

        model->presentDialog(LibraryModel::RenameBook{book});
        // Presenting a rename fills the draft with the current title, while presenting a deletion
        // empties it, so a deletion can't be confirmed without typing.
        QCOMPARE(model->draftTitle(), book.title);
        model->setDraftTitle("The Lantern");
        model->confirmDialog(LibraryModel::RenameBook{book});
        QVERIFY(!model->dialog());
        QCOMPARE(model->books().front().title, std::string("The Lantern"));

        // A stale copy: the confirmation is checked against the listed title.
        for (const char* typed : {"The Lantern ", "the lantern", "The Lighthouse", ""}) {
            // A trailing space, other capitals, the former title and nothing at all: each must
            // fail, so the comparison neither trims nor folds case.
            model->presentDialog(LibraryModel::DeleteBook{book});
            QCOMPARE(model->draftTitle(), std::string());
            model->setDraftTitle(typed);
            model->confirmDialog(LibraryModel::DeleteBook{book});
            // A wrong title closes the dialog just as a right one does; the difference is that the
            // book stays, and no alert is raised.
            QVERIFY(!model->dialog());
            QCOMPARE(model->books().size(), size_t(1));
        }
        QVERIFY(!model->alert());

        model->presentDialog(LibraryModel::DeleteBook{book});
        model->setDraftTitle("The Lantern");
        model->confirmDialog(LibraryModel::DeleteBook{book});
        QVERIFY(model->books().empty());
        QCOMPARE(model->selectedBookID(), std::nullopt);
        QVERIFY(!prefs_->contains("openBookID"));

        // Deleted meanwhile: nothing happens, nothing is reported.
        model->setDraftTitle("The Lantern");
        // confirmDialog acts on the dialog it is given, so it can be called here without
        // presenting one first.
        model->confirmDialog(LibraryModel::DeleteBook{book});
        QVERIFY(!model->alert());
    }

    void failedCoreCallBecomesTheAlertAfterTheDialogCloses() {
        auto model = makeModel();
        model->createBook("Book", "en");
        auto book = model->books().front();
        // The model still lists the book, so the rename gets as far as the library and fails
        // there.
        model->library()->libraryDeleteProject(book.id);  // behind the model's back
        QSignalSpy dialog(model.get(), &LibraryModel::dialogChanged);
        model->presentDialog(LibraryModel::RenameBook{book});
        model->setDraftTitle("Renamed");
        model->confirmDialog(LibraryModel::RenameBook{book});
        // One signal for presenting the dialog and one for closing it: the failure must not leave
        // it open.
        QCOMPARE(dialog.count(), 2);
        QVERIFY(!model->dialog());
        QVERIFY(model->alert());
        QVERIFY(!model->alert()->empty());
    }

    void selectingNavigatesAndRemembers() {
        auto model = makeModel();
        model->createBook("One", "en");
        const std::string one = *model->selectedBookID();
        const auto first = model->library()->libraryChapterRows(one).front().id;
        // A new book comes with a chapter, and creating the book selects it.
        QCOMPARE(model->selectedChapterID(), std::optional<std::string>(first));
        model->addChapter();
        const auto second = *model->selectedChapterID();
        QVERIFY(second != first);
        // The open chapter is stored with the book in the library, which is what lets selectBook
        // return to it after another book was open.
        QCOMPARE(model->library()->libraryBookState(one).openChapterId, std::optional<std::string>(second));

        model->createBook("Two", "en");
        QVERIFY(model->selectedBookID() != std::optional<std::string>(one));
        // Moves away from the library section so that the check below can see selectBook switch
        // back to it.
        model->setLibrarySection(LibraryModel::LibrarySection::series);
        model->selectBook(one);
        QCOMPARE(model->selectedChapterID(), std::optional<std::string>(second));  // remembered
        QCOMPARE(model->librarySection(), LibraryModel::LibrarySection::library);

        QSignalSpy selection(model.get(), &LibraryModel::selectedBookIDChanged);
        QSignalSpy chapter(model.get(), &LibraryModel::selectedChapterIDChanged);
        model->selectBook(one);  // already selected: nothing at all
        QCOMPARE(selection.count() + chapter.count(), 0);

        // No book to no book is still a step: the remembered book is forgotten.
        model->selectBook(std::nullopt);
        // Planted by hand after the first deselection. It disappears only if the second call,
        // which changes no selection, still clears the setting.
        prefs_->setValue("openBookID", "stale");
        model->selectBook(std::nullopt);
        QVERIFY(!prefs_->contains("openBookID"));
        model->selectBook(one);

        model->selectStage(quenbar::Stage::revise);
        QCOMPARE(model->stage(), quenbar::Stage::revise);
        // Leaving the book and coming back makes the stage come from the library, not from what
        // the model happened to hold.
        model->selectBook(std::nullopt);
        QCOMPARE(model->selectedChapterID(), std::nullopt);
        model->selectBook(one);
        QCOMPARE(model->stage(), quenbar::Stage::revise);  // the book's stored stage

        // Deleting the selected chapter selects the first one left.
        for (const auto& row : model->library()->libraryChapterRows(one))
            if (row.id == second) model->confirmDialog(LibraryModel::DeleteChapter{row});
        // The second chapter was selected again on return to the book, so deleting it forces a new
        // choice.
        QCOMPARE(model->selectedChapterID(), std::optional<std::string>(first));
    }

    void searchFiltersTheHomeButNotTheBookList() {
        auto model = makeModel();
        for (const char* title : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"})
            model->library()->booksCreate({title, "en"});
        // Loads the list first, unlike settersNotifyOnlyOnChange, so a query that wrongly filtered
        // it would show as fewer than six.
        model->reloadBooks();
        QCOMPARE(model->home()->cards.size(), size_t(6));
        model->setQuery("Gamma");
        QCOMPARE(model->books().size(), size_t(6));
        QCOMPARE(model->home()->cards.size(), size_t(1));
        QCOMPARE(model->home()->cards.front().book.title, std::string("Gamma"));
        model->reloadBooks();
        // Reloading while "Gamma" is still the query must not narrow the book list either.
        QCOMPARE(model->books().size(), size_t(6));
    }

    // A stored check counts only for the library and folder it was made for. Folders are compared
    // as written: a check of "backups/" is not one of "backups".
    void storedBackupCheckMustMatchLibraryAndFolder_data() {
        QTest::addColumn<bool>("sameLibrary");
        QTest::addColumn<QString>("folderSuffix");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same library and folder") << true << QString() << true;
        QTest::newRow("trailing slash") << true << QString("/") << false;
        QTest::newRow("other library") << false << QString() << false;
    }

    void storedBackupCheckMustMatchLibraryAndFolder() {
        QFETCH(bool, sameLibrary);
        QFETCH(QString, folderSuffix);
        QFETCH(bool, kept);
        const std::string library = path(*dir_, "library.sqlite");
        const std::string folder = path(*dir_, "backups");
        {
            auto model = makeModel(library, folder);
            // Hands the model a finished result, a time in milliseconds and the ids found, so no
            // backup file is needed.
            model->applyBackupCheck(quenbar::LocalBackupContents{1'700'000'000'123, {"b1"}}, folder + folderSuffix.toStdString());
        }
        // Seconds since 2001-01-01, the stored record's epoch.
        const QJsonObject stored =
            QJsonDocument::fromJson(prefs_->value("quenbar.library.backup-check").toByteArray()).object();
        // 1,700,000,000,123 ms is 1,700,000,000.123 s since 1970; less 978,307,200 s this stores
        // 721,692,800.123.
        QCOMPARE(stored["date"].toDouble(), 1'700'000'000.123 - 978'307'200.0);
        QCOMPARE(stored["books"].toArray(), QJsonArray{"b1"});
        QCOMPARE(stored["libraryPath"].toString().toStdString(), library);
        // The second model reads the record at construction and must decide there whether it
        // applies.
        auto model = makeModel(sameLibrary ? library : path(*dir_, "other.sqlite"), folder);
        QCOMPARE(bool(model->checkedBackup()), kept);
        if (!kept) {
            // A record that doesn't apply leaves the book unchecked, which is different from
            // reporting it as missing from the backup.
            QCOMPARE(model->backupStatus("b1").kind, Kind::unchecked);
            return;
        }
        // The time must come back to the exact millisecond after its trip through fractional
        // seconds.
        QCOMPARE(model->backupStatus("b1"), (LibraryModel::BookBackupStatus{Kind::included, 1'700'000'000'123}));
        // The check listed b1 alone, so any other id is reported as outside the latest backup.
        QCOMPARE(model->backupStatus("b2").kind, Kind::outsideLatest);
    }

    void backupCheckOfAFolderWithoutBackups() {
        const std::string folder = path(*dir_, "empty-backups");
        auto model = makeModel(path(*dir_, "library.sqlite"), folder);
        QDir().mkpath(QString::fromStdString(folder));
        QSignalSpy checking(model.get(), &LibraryModel::checkingLocalBackupsChanged);
        model->checkLocalBackups();
        // The check is still running when the call returns; it finishes while QTRY_VERIFY lets the
        // event loop run.
        QVERIFY(model->checkingLocalBackups());
        QTRY_VERIFY(!model->checkingLocalBackups());
        // With no backup found, the answer is the same for any id, even one the library doesn't
        // know.
        QCOMPARE(model->backupStatus("any").kind, Kind::noLocalBackup);
        const QJsonObject stored =
            QJsonDocument::fromJson(prefs_->value("quenbar.library.backup-check").toByteArray()).object();
        // The missing date is what marks "checked, nothing there". The folder is stored all the
        // same, so the record can be matched later.
        QVERIFY(!stored.contains("date"));
        QCOMPARE(stored["books"].toArray().size(), 0);
        QCOMPARE(stored["folder"].toString().toStdString(), folder);
    }

    void leavingABookBacksUpAndTheCheckSeesItsBooks() {
        const std::string folder = path(*dir_, "backups");
        auto model = makeModel(path(*dir_, "library.sqlite"), folder);
        model->createBook("First", "en");  // none was selected: no backup yet
        QVERIFY(QDir(QString::fromStdString(folder)).entryList(QDir::Files).isEmpty());
        const std::string first = *model->selectedBookID();

        model->createBook("Second", "en");  // leaves First
        // The backup and the check after it finish in the background, so the test waits for the
        // check's result instead of reading it at once.
        QTRY_VERIFY(model->checkedBackup().has_value());
        QCOMPARE(model->backupStatus(first).kind, Kind::included);
        // Second existed by the time the backup was made, so it is included although First was the
        // book being left.
        QCOMPARE(model->backupStatus(*model->selectedBookID()).kind, Kind::included);
        QVERIFY(!QDir(QString::fromStdString(folder)).entryList(QDir::Files).isEmpty());

        // Made after the last backup and behind the model's back. The reload has to come before
        // the search below, which uses the found entry directly.
        model->library()->booksCreate({"Third", "en"});
        model->reloadBooks();
        const auto third = std::find_if(model->books().begin(), model->books().end(),
                                        [](const auto& b) { return b.title == "Third"; })->id;
        QCOMPARE(model->backupStatus(third).kind, Kind::outsideLatest);

        // While a restore runs, leaving a book makes no backup.
        const auto before = QDir(QString::fromStdString(folder)).entryList(QDir::Files).size();
        model->setRestoring(true);
        model->selectBook(third);
        // Nothing signals a backup that isn't made, so the test allows time for one to appear
        // before counting the files again.
        QTest::qWait(200);
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), before);
    }

    void quitBacksUpOnlyIntoAConfiguredFolder() {
        const std::string folder = path(*dir_, "backups");
        {
            // No folder is given here, so quitting must neither make a backup nor complain about
            // the lack of one.
            auto model = makeModel(path(*dir_, "library.sqlite"));
            model->createBook("Book", "en");
            model->applicationWillTerminate();
            // A backup at quit would have been checked at once.
            QVERIFY(!model->checkedBackup());
            QVERIFY(!model->alert());
        }
        auto model = makeModel(path(*dir_, "library.sqlite"), folder);
        model->applicationWillTerminate();
        // Read straight after the call, without waiting: at quit the backup has to be complete
        // before the method returns, as no event loop will run afterwards.
        QCOMPARE(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 1);
        // The check of the new backup is applied within the same call too.
        QCOMPARE(model->backupStatus(model->books().front().id).kind, Kind::included);
        QVERIFY(!model->alert());
    }
};

// Supplies main with the application object whose event loop the waiting tests need. The moc file
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(LibraryModelTest)
#include "library_model_test.moc"
