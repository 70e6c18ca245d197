// The import sheet over a real library: pasted text read on a worker into the
// review, chapter edits through the rows, the join of hard-wrapped lines, a file
// the core refuses, and the finish that makes a book and closes the sheet.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "support/planning_fixture.h"
#include "transfer/ImportReviewChapterView.h"
#include "transfer/ManuscriptImportSheet.h"

class ManuscriptImportSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    std::unique_ptr<ManuscriptImportSheet> sheet() {
        auto shown = std::make_unique<ManuscriptImportSheet>(*fixture_->model);
        shown->setConfirm([](ManuscriptImportSheet::Prompt) { return true; });
        shown->show();
        QApplication::processEvents();
        return shown;
    }

    static void read(ManuscriptImportSheet& sheet, const QString& text) {
        QSignalSpy ended(&sheet, &ManuscriptImportSheet::readEnded);
        sheet.pasteArea()->setPlainText(text);
        QVERIFY(sheet.findButton()->isEnabled());
        sheet.findChapters();
        QVERIFY(ended.wait(5000));
    }

    static std::vector<ImportReviewChapterView*> rows(ManuscriptImportSheet& sheet) {
        QApplication::processEvents();
        auto found = sheet.findChildren<ImportReviewChapterView*>();
        return {found.begin(), found.end()};
    }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() {
        // The new book's chapter opens on a worker; it ends before its library goes.
        while (!QThreadPool::globalInstance()->waitForDone(10)) QApplication::processEvents();
        fixture_.reset();
    }

    void pastedTextIsReviewedEditedAndImported() {
        auto shown = sheet();
        shown->pasteArea()->setPlainText(" \n  \n");
        QVERIFY(!shown->findButton()->isEnabled());
        read(*shown, "Chapter 1\nThe lamp was lit.\nChapter 2\nThe sea rose.\nIt kept rising.\n");
        QVERIFY(shown->reviewing());
        QCOMPARE(shown->importButton()->text(), QStringLiteral("Import 2 chapters"));
        QVERIFY(!shown->importButton()->isEnabled());  // no title yet
        shown->titleField()->setText("Harbour");
        QVERIFY(shown->importButton()->isEnabled());

        auto chapters = rows(*shown);
        QCOMPARE(chapters.size(), size_t(2));
        chapters[1]->setExpanded(true);
        QVERIFY(chapters[0]->findChild<QPushButton*>("joinAbove") == nullptr);
        auto paragraphs = chapters[1]->findChildren<QPushButton*>("paragraph");
        QCOMPARE(paragraphs.size(), 2);
        QVERIFY(!paragraphs[0]->isEnabled());
        paragraphs[1]->click();
        QApplication::processEvents();
        QCOMPARE(shown->view()->chapters.size(), size_t(3));
        QCOMPARE(shown->view()->chapters[2].title, std::string("It kept rising."));

        // Return in a row's title field renames the chapter and imports nothing.
        chapters = rows(*shown);
        chapters[0]->setExpanded(true);
        chapters[0]->titleField()->setText("Opening");
        QTest::keyClick(chapters[0]->titleField(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(shown->view()->chapters[0].title, std::string("Opening"));
        QVERIFY(shown->isVisible());

        chapters = rows(*shown);
        chapters[2]->setExpanded(true);
        chapters[2]->findChild<QPushButton*>("leaveOut")->click();
        QApplication::processEvents();
        QCOMPARE(shown->view()->chapters.size(), size_t(2));

        const auto before = fixture_->model->books().size();
        QSignalSpy closed(shown.get(), &QDialog::finished);
        shown->finishImport();
        QVERIFY(closed.wait(5000));
        QCOMPARE(fixture_->model->books().size(), before + 1);
        QCOMPARE(fixture_->model->selectedBook()->title, std::string("Harbour"));
        QCOMPARE(fixture_->model->selectedBook()->chapterCount, uint32_t(2));
    }

    void hardWrappedTextOffersTheJoinOnce() {
        auto shown = sheet();
        QString wrapped;
        for (int i = 0; i < 24; ++i) wrapped += QString(64, QChar('w')) + (i % 6 == 5 ? "\n\n" : "\n");
        read(*shown, wrapped);
        auto join = shown->findChild<QPushButton*>("joinLines");
        QVERIFY(join && shown->view()->hardWrapped);
        join->click();
        QApplication::processEvents();
        QVERIFY(!shown->view()->hardWrapped);
        QVERIFY(shown->findChild<QPushButton*>("joinLines") == nullptr);
    }

    void aRefusedFileShowsTheCoresMessage() {
        auto shown = sheet();
        const QString path = fixture_->theme.dir.filePath("Novel.pdf");
        QSignalSpy ended(shown.get(), &ManuscriptImportSheet::readEnded);
        shown->openFile(path);
        QVERIFY(ended.wait(5000));
        QVERIFY(!shown->reviewing());
        QVERIFY(shown->error()->startsWith("Quenbar can't read PDF."));
        QVERIFY(shown->findChild<QLabel*>("importError")->isVisible());
    }
};

QTEST_MAIN(ManuscriptImportSheetTest)
#include "manuscript_import_sheet_test.moc"
