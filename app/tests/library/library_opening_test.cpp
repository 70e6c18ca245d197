// A library opened ahead of the model: the model takes that opening for its own
// path, shows what a model opening the file itself would, and opens other paths itself.

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "library/LibraryModel.h"
#include "library/LibraryOpening.h"

class LibraryOpeningTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> prefs_;

    std::string path(const char* name) const { return dir_->filePath(name).toStdString(); }
    std::unique_ptr<LibraryModel> makeModel(const std::string& library) {
        return std::make_unique<LibraryModel>(library, *prefs_, std::nullopt, nullptr, nullptr);
    }

private slots:
    void init() {
        // The old settings write themselves out when destroyed: before their folder goes.
        prefs_.reset();
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
    }

    void theModelTakesTheOpeningOfItsPath() {
        const std::string library = path("library.sqlite");
        std::optional<quenbar::LibraryHome> expected;
        {
            auto model = makeModel(library);
            model->library()->booksCreate({"Alpha", "en"});
            model->library()->booksCreate({"Beta", "en"});
            model->reloadBooks();
            expected = model->home();
        }

        LibraryOpening::start(library);
        // Another path is opened by its model; the pending opening waits for its own.
        auto other = makeModel(path("other.sqlite"));
        QVERIFY(other->library());
        QVERIFY(other->books().empty());

        auto model = makeModel(library);
        QVERIFY(model->library());
        QVERIFY(!model->alert());
        QCOMPARE(model->books().size(), size_t(2));
        QVERIFY(model->home() == expected);
        // Taken once: nothing is left for a later model.
        QVERIFY(!LibraryOpening::take(library));
    }

    void aFailedOpeningShowsTheModelsOwnAlert() {
        const std::string broken = path("broken.sqlite");
        QFile file(QString::fromStdString(broken));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();

        const auto direct = makeModel(broken)->alert();
        QVERIFY(direct);
        LibraryOpening::start(broken);
        auto model = makeModel(broken);
        QVERIFY(!model->library());
        QCOMPARE(model->alert(), direct);
        QVERIFY(model->books().empty());
    }
};

QTEST_MAIN(LibraryOpeningTest)
#include "library_opening_test.moc"
