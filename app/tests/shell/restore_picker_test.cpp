// The File menu's restore: the picked file is asked about first, a cancelled pick or
// question leaves the library as it was, and a confirmed one replaces it.
#include <QDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "shell/RestorePickerPresenter.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

// Each case puts a RestorePickerPresenter over a LibraryModel whose library holds two books, while
// the backup on disk was made when it held one, so the list of titles tells whether a restore ran.
// A callback stands in for the file dialog and the recording presenter answers the question with
// its preset reply. Raising the model's picker flag sets off the pick, then the question, then the
// restore.
class RestorePickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    RecordingPresenter presenter_;
    QString picked_;
    int picks_ = 0;

    // Sorted, so the checks don't depend on the order in which the model lists its books.
    QStringList titles() const {
        QStringList out;
        for (const auto& book : model_->books()) out << QString::fromStdString(book.title);
        out.sort();
        return out;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        const std::string library = fixture_->dir.filePath("library.sqlite").toStdString();
        QDir().mkpath(fixture_->dir.filePath("saved"));
        {
            // The block closes this library handle before the model opens the same file.
            quenbar::bindings::BookLibrary books(library);
            books.booksCreate({"Kept", "en"});
            // Made between the two creations: the backup holds only "Kept", the live library also
            // "Later".
            const auto outcome = books.backupNow(fixture_->dir.filePath("saved").toStdString(), LibraryModel::currentTimeMs());
            QCOMPARE(outcome.made.size(), size_t(1));
            picked_ = QString::fromStdString(outcome.made.front().path);
            books.booksCreate({"Later", "en"});
        }
        model_ = std::make_unique<LibraryModel>(library, fixture_->prefs, fixture_->dir.filePath("backups").toStdString(),
                                                nullptr, nullptr);
        // Qt Test runs all cases on one object, so alerts and picks left from one case would be
        // counted in the next.
        presenter_.alerts.clear();
        picks_ = 0;
    }
    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void aCancelledPickOrQuestionChangesNothing() {
        QWidget window;
        QString answer;
        // The answer is captured by reference: the same presenter gets an empty path first and the
        // backup's path on the second pick.
        new RestorePickerPresenter(*model_, presenter_, &window, [&](QWidget*) {
            ++picks_;
            return answer;
        });
        model_->setShowRestorePicker(true);
        QTRY_COMPARE(picks_, 1);
        QVERIFY(!model_->showRestorePicker());
        QVERIFY(presenter_.alerts.empty());

        answer = picked_;
        // Reply 1 is the index of Cancel in the buttons checked below; Restore is 0.
        presenter_.next = {1, {}};
        model_->setShowRestorePicker(true);
        QTRY_COMPARE(presenter_.alerts.size(), size_t(1));
        const Alert& question = presenter_.alerts.front();
        QCOMPARE(question.title, QString("Restore this backup?"));
        QCOMPARE(question.message, QString("Your library is replaced by this backup. Your library as it is now is "
                                           "backed up first, so you can go back."));
        QCOMPARE(question.buttons.size(), size_t(2));
        QCOMPARE(question.buttons[0].text, QString("Restore"));
        QCOMPARE(question.buttons[1].text, QString("Cancel"));
        QVERIFY(!model_->restoring());
        QCOMPARE(titles(), (QStringList{"Kept", "Later"}));
    }

    void aConfirmedRestoreReplacesTheLibrary() {
        QWidget window;
        new RestorePickerPresenter(*model_, presenter_, &window, [&](QWidget*) { return picked_; });
        presenter_.next = {0, {}};
        model_->setShowRestorePicker(true);
        // Both conditions are needed, since restoring() is also false before the restore has
        // begun.
        QTRY_VERIFY_WITH_TIMEOUT(!model_->restoring() && titles() == QStringList{"Kept"}, 60000);
        QCOMPARE(presenter_.alerts.size(), size_t(1));
        QVERIFY2(!model_->alert(), model_->alert().value_or("").c_str());
    }
};

QTEST_MAIN(RestorePickerTest)
#include "restore_picker_test.moc"
