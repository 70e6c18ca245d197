// The export sheet over a real library: how it opens, an export that closes it,
// a refused one that keeps its message, Escape during an export, and the plan
// stage's export screen that opens it.

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

#include "controls/ButtonStyles.h"
#include "planning/ExportManuscriptView.h"
#include "support/planning_fixture.h"
#include "transfer/ExportSheetPresenter.h"
#include "transfer/ManuscriptExportSheet.h"

// Exports run on a worker; a loaded machine can take longer than the spy's usual wait.
class ManuscriptExportSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    // The reference comes from the fixture, so it is good only between init() and cleanup(); each
    // test works on a new library.
    LibraryModel& model() const { return *fixture_->model; }
    QString file(const QString& name) const { return fixture_->theme.dir.filePath(name); }

    // Builds a shown sheet for the selected book, with the save dialog replaced by a function that
    // answers with destination. A nullopt stands for a writer who cancels the dialog. The test
    // owns the sheet, so it is destroyed on return from the test, before cleanup() takes away the
    // library it works on.
    std::unique_ptr<ManuscriptExportSheet> sheet(std::optional<QString> destination) {
        auto shown = std::make_unique<ManuscriptExportSheet>(model(), *model().selectedBook(),
                                                             quenbar::bindings::exportFormats());
        shown->setChooseDestination(
            [destination](const QString&, const quenbar::ExportFormatInfo&) { return destination; });
        shown->show();
        // Delivers the events that show() queued, so the tests start from a sheet that is laid
        // out.
        QApplication::processEvents();
        return shown;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        auto& library = fixture_->library();
        const auto chapter = library.libraryAddChapter(fixture_->bookId(), "One", std::nullopt);
        library.librarySaveDocument(chapter.id, quenbar::bindings::documentFromHtml("<p>The light turned.</p>"));
    }
    void cleanup() { fixture_.reset(); }

    void opensOnWordWithTheStoredAuthor() {
        quenbar::bindings::JobProgress progress;
        // This export runs on the test's own thread and serves only to store an author. It has to
        // come before sheet(), because the new sheet is expected to open with that name in its
        // field.
        fixture_->library().exportFile(fixture_->bookId(), file("first.md").toStdString(), quenbar::ExportFormat::markdown,
                                       {"Ada Quill"}, progress);
        auto shown = sheet(std::nullopt);
        QCOMPARE(shown->index(), 0);
        QCOMPARE(shown->findChild<QComboBox*>()->currentText(), QStringLiteral("DOCX"));
        // The expected text is read from the same format list the sheet was given, so rewording a
        // description does not break the test. Entry 0 matches the index checked above.
        const QString description = QString::fromStdString(quenbar::bindings::exportFormats()[0].description);
        const auto labels = shown->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->text() == description && label->isVisible();
        }));
        QCOMPARE(shown->findChild<QLineEdit*>()->text(), QStringLiteral("Ada Quill"));
        // A cancelled save dialog starts nothing.
        shown->chooseFile();
        QVERIFY(!shown->exporting());
        QVERIFY(shown->isVisible());
    }

    void aFinishedExportClosesTheSheet() {
        auto shown = sheet(file("lighthouse"));
        // Index 1 is EPUB, as the file name checked at the end shows.
        shown->setIndex(1);
        // The spaces are there to be trimmed: "  Ada  " in the field must end up as "Ada" in the
        // model.
        shown->findChild<QLineEdit*>()->setText(QStringLiteral("  Ada  "));
        QSignalSpy ended(shown.get(), &ManuscriptExportSheet::exportEnded);
        QTest::keyClick(shown.get(), Qt::Key_Return);
        // The key press has already started the export when keyClick() returns. Its end is seen
        // only once wait() runs the event loop.
        QVERIFY(shown->exporting());
        QVERIFY(ended.wait(60000));
        QVERIFY(!shown->isVisible());
        QCOMPARE(shown->result(), int(QDialog::Accepted));
        // The extension the writer left out is added.
        QVERIFY(QFileInfo::exists(file("lighthouse.epub")));
        QCOMPARE(QString::fromStdString(model().authorName()), QStringLiteral("Ada"));
    }

    void aRefusedExportKeepsItsMessage() {
        // The chosen destination is the open library's own file, which an export must not
        // overwrite.
        auto shown = sheet(fixture_->libraryPath());
        QSignalSpy ended(shown.get(), &ManuscriptExportSheet::exportEnded);
        shown->chooseFile();
        QVERIFY(ended.wait(60000));
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->error(), std::optional(QStringLiteral("Choose a different file. This one belongs to the open library.")));
        // The writer must be able to pick another file at once, without opening the sheet again.
        QVERIFY(shown->chooseButton()->isEnabled());
    }

    void escapeCancelsARunningExportAndKeepsTheSheet() {
        // The export waits behind a held worker, so Escape surely comes first.
        auto* pool = QThreadPool::globalInstance();
        // The global pool serves the whole process, so its size is remembered here and put back
        // once the blocker has finished.
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore release;
        // With one thread allowed, this job holds the only worker until the semaphore is released,
        // and the export started below stays in the queue behind it.
        auto blocker = QtConcurrent::run([&release] { release.acquire(); });

        auto shown = sheet(file("night.docx"));
        QSignalSpy ended(shown.get(), &ManuscriptExportSheet::exportEnded);
        shown->chooseFile();
        QVERIFY(shown->exporting());
        QVERIFY(!shown->chooseButton()->isEnabled());
        QTest::keyClick(shown.get(), Qt::Key_Escape);
        QVERIFY(shown->isVisible());
        // Escape only asks the export to stop. The sheet counts as exporting until the job has
        // reported back, which cannot happen while the worker is held.
        QVERIFY(shown->exporting());
        // This has to come before the wait: until the blocker gets its permit the export has no
        // thread to run on, and exportEnded would not arrive.
        release.release();
        QVERIFY(ended.wait(60000));
        blocker.waitForFinished();
        pool->setMaxThreadCount(threads);

        QVERIFY(shown->isVisible());
        QVERIFY(!shown->exporting());
        // A cancelled export is not a failure, so it leaves no message behind.
        QVERIFY(!shown->error());
        QVERIFY(!QFileInfo::exists(file("night.docx")));
        // Neither the finished file nor a half-written one beside it may remain.
        QVERIFY(!QFileInfo::exists(file("night.docx.partial")));
    }

    void theExportScreenOpensTheSheet() {
        QWidget window;
        // The presenter and the page share one model and nothing else. The button's click stores
        // the book in exportID, and the presenter answers by showing a sheet for that book.
        ExportSheetPresenter presenter(model(), &window);
        auto page = fixture_->page("publishing:export");
        auto* view = qobject_cast<ExportManuscriptView*>(page->content());
        QVERIFY(view);
        QCOMPARE(view->exportButton()->text(), QStringLiteral("Export manuscript…"));
        QTest::mouseClick(view->exportButton(), Qt::LeftButton);
        QCOMPARE(model().exportID(), std::optional(fixture_->bookId()));
        QTRY_VERIFY(presenter.sheet());
        QCOMPARE(presenter.sheet()->book().id, fixture_->bookId());
        presenter.sheet()->cancel();
        // Checked without running the event loop, so cancel() has to clear the request before it
        // returns.
        QCOMPARE(model().exportID(), std::nullopt);
    }
};

QTEST_MAIN(ManuscriptExportSheetTest)
#include "manuscript_export_sheet_test.moc"
