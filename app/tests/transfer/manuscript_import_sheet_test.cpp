// The import sheet over a real library: pasted text read on a worker into the
// review, chapter edits through the rows, the join of hard-wrapped lines, a file
// the core refuses, the finish that makes one book and closes the sheet even when
// a later step fails, Escape and the window's close, and what the shell clears
// when the sheet goes.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "support/planning_fixture.h"
#include "support/sql_shell.h"
#include "transfer/ImportReviewChapterView.h"
#include "transfer/ImportSheetPresenter.h"
#include "transfer/ManuscriptImportSheet.h"

// Drives the import sheet from its first page to the new book. Text goes into the paste area or a
// file is opened, a worker reads it, and readEnded tells the test that the result or the refusal
// is in. After that view() holds the chapters as they would be imported, and clicks in the rows
// change it. Edits can replace the rows, so the tests fetch them again through rows() after a
// change. finishImport() makes the book in the model and ends with the dialog's finished signal.
class ManuscriptImportSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    // Answers yes to each question the sheet asks, so that no test hangs on a prompt. A test that
    // cares about the questions sets its own function afterwards.
    std::unique_ptr<ManuscriptImportSheet> sheet() {
        auto shown = std::make_unique<ManuscriptImportSheet>(*fixture_->model);
        shown->setConfirm([](ManuscriptImportSheet::Prompt) { return true; });
        shown->show();
        QApplication::processEvents();
        return shown;
    }

    static void read(ManuscriptImportSheet& sheet, const QString& text) {
        // The spy records only what is emitted after it is made, so it has to exist before
        // findChapters() starts the read.
        QSignalSpy ended(&sheet, &ManuscriptImportSheet::readEnded);
        sheet.pasteArea()->setPlainText(text);
        QVERIFY(sheet.findButton()->isEnabled());
        sheet.findChapters();
        QVERIFY(ended.wait(5000));
    }

    // Two headings with one paragraph each, which the reader turns into two chapters.
    static constexpr const char* manuscript = "Chapter 1\nThe lamp was lit.\nChapter 2\nThe sea rose.\n";

    // The first-run answers that go with the next import.
    static quenbar::FirstRunAnswers answers() {
        quenbar::FirstRunAnswers kept{};
        kept.genres = {"Mystery"};
        kept.manuscriptLanguage = "en";
        return kept;
    }

    // The rows in the order they are shown.
    static std::vector<ImportReviewChapterView*> rows(ManuscriptImportSheet& sheet) {
        // Lets a pending rebuild of the rows happen first, so the search does not return rows that
        // are about to be replaced.
        QApplication::processEvents();
        auto found = sheet.findChildren<ImportReviewChapterView*>();
        std::vector<ImportReviewChapterView*> shown(found.begin(), found.end());
        // findChildren() follows the object tree, which need not match the screen, so the rows are
        // sorted by their place in the layout. This works because the rows share one parent
        // layout; indexes from different layouts could not be compared.
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) {
            return a->parentWidget()->layout()->indexOf(a) < b->parentWidget()->layout()->indexOf(b);
        });
        return shown;
    }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    // waitForDone(10) gives up after 10 ms if a job is still running, and the loop then handles
    // events before it tries again, so a job that needs the main thread can still finish.
    void cleanup() {
        // The new book's chapter opens on a worker; it ends before its library goes.
        while (!QThreadPool::globalInstance()->waitForDone(10)) QApplication::processEvents();
        fixture_.reset();
    }

    void pastedTextIsReviewedEditedAndImported() {
        auto shown = sheet();
        // Spaces and line breaks alone do not count as text, so there is nothing to look for
        // chapters in.
        shown->pasteArea()->setPlainText(" \n  \n");
        QVERIFY(!shown->findButton()->isEnabled());
        // The second chapter gets two paragraphs, so that it can be split further down.
        read(*shown, "Chapter 1\nThe lamp was lit.\nChapter 2\nThe sea rose.\nIt kept rising.\n");
        QVERIFY(shown->reviewing());
        QCOMPARE(shown->importButton()->text(), QStringLiteral("Import 2 chapters"));
        QVERIFY(!shown->importButton()->isEnabled());  // no title yet
        shown->titleField()->setText("Harbour");
        QVERIFY(shown->importButton()->isEnabled());

        auto chapters = rows(*shown);
        QCOMPARE(chapters.size(), size_t(2));
        chapters[1]->setExpanded(true);
        // Nothing stands above the first chapter, so its row has no button for joining upwards.
        QVERIFY(chapters[0]->findChild<QPushButton*>("joinAbove") == nullptr);
        auto paragraphs = chapters[1]->findChildren<QPushButton*>("paragraph");
        QCOMPARE(paragraphs.size(), 2);
        // The first paragraph already begins the chapter, so a split there would leave an empty
        // one behind.
        QVERIFY(!paragraphs[0]->isEnabled());
        // Splits the chapter at its second paragraph: two chapters become three, and the clicked
        // paragraph gives the new one its title.
        paragraphs[1]->click();
        QApplication::processEvents();
        QCOMPARE(shown->view()->chapters.size(), size_t(3));
        QCOMPARE(shown->view()->chapters[2].title, std::string("It kept rising."));

        // Return in a row's title field renames the chapter and imports nothing.
        chapters = rows(*shown);
        // The rows were fetched again because the split changed the list; pointers from before it
        // may belong to rows that are gone.
        chapters[0]->setExpanded(true);
        chapters[0]->titleField()->setText("Opening");
        QTest::keyClick(chapters[0]->titleField(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(shown->view()->chapters[0].title, std::string("Opening"));
        // A finished import closes the sheet, so a sheet still on screen shows that Return did not
        // reach the import button.
        QVERIFY(shown->isVisible());

        chapters = rows(*shown);
        chapters[2]->setExpanded(true);
        // Leaving out the third chapter brings the count back to two, which is also the chapter
        // count expected of the imported book.
        chapters[2]->findChild<QPushButton*>("leaveOut")->click();
        QApplication::processEvents();
        QCOMPARE(shown->view()->chapters.size(), size_t(2));

        const auto before = fixture_->model->books().size();
        QSignalSpy closed(shown.get(), &QDialog::finished);
        shown->finishImport();
        // wait() counts only signals that arrive while it runs, so this relies on the import
        // finishing through the event loop and not inside finishImport().
        QVERIFY(closed.wait(5000));
        QCOMPARE(fixture_->model->books().size(), before + 1);
        QCOMPARE(fixture_->model->selectedBook()->title, std::string("Harbour"));
        QCOMPARE(fixture_->model->selectedBook()->chapterCount, uint32_t(2));
    }

    void aRowKeepsItselfUntilItsTitleOrWordsChange() {
        auto shown = sheet();
        read(*shown, manuscript);
        // The pointer is kept to compare identity later: after an edit that changes nothing,
        // rows() must return this very object.
        auto first = rows(*shown)[0];
        first->setExpanded(true);
        first->titleField()->setText("   ");
        QTest::keyClick(first->titleField(), Qt::Key_Return);
        QApplication::processEvents();
        // A blank title changes nothing: the same row, open, with what was typed.
        QCOMPARE(rows(*shown)[0], first);
        QVERIFY(first->expanded());
        QCOMPARE(first->titleField()->text(), QStringLiteral("   "));
        // Closed and opened again, the field is still there.
        first->setExpanded(false);
        first->setExpanded(true);
        QCOMPARE(first->titleField()->text(), QStringLiteral("   "));

        first->titleField()->setText("Opening");
        QTest::keyClick(first->titleField(), Qt::Key_Return);
        QApplication::processEvents();
        // A real rename is different. The row now standing for the chapter is closed although it
        // was open before, so it is opened again to reach its field, and the old pointer is no
        // longer used.
        auto renamed = rows(*shown)[0];
        QVERIFY(!renamed->expanded());
        renamed->setExpanded(true);
        QCOMPARE(renamed->titleField()->text(), QStringLiteral("Opening"));
    }

    void hardWrappedTextOffersTheJoinOnce() {
        auto shown = sheet();
        QString wrapped;
        // Makes 24 lines of 64 letters with a blank line after every sixth, at i = 5, 11, 17 and
        // 23. That gives four paragraphs of six lines, all broken at the same width.
        for (int i = 0; i < 24; ++i) wrapped += QString(64, QChar('w')) + (i % 6 == 5 ? "\n\n" : "\n");
        read(*shown, wrapped);
        auto join = shown->findChild<QPushButton*>("joinLines");
        QVERIFY(join && shown->view()->hardWrapped);
        // Joining clears hardWrapped, and the button goes with it, so the same text cannot be
        // joined twice.
        join->click();
        QApplication::processEvents();
        QVERIFY(!shown->view()->hardWrapped);
        QVERIFY(shown->findChild<QPushButton*>("joinLines") == nullptr);
    }

    void aRefusedFileShowsTheCoresMessage() {
        auto shown = sheet();
        // The test writes nothing to this path, so the refusal rests on the file's name and not on
        // its contents.
        const QString path = fixture_->theme.dir.filePath("Novel.pdf");
        QSignalSpy ended(shown.get(), &ManuscriptImportSheet::readEnded);
        shown->openFile(path);
        // A refusal arrives through the same signal as a successful read; reviewing() and error()
        // tell the two apart.
        QVERIFY(ended.wait(5000));
        QVERIFY(!shown->reviewing());
        QVERIFY(shown->error()->startsWith("Quenbar can't read PDF."));
        QVERIFY(shown->findChild<QLabel*>("importError")->isVisible());
    }
    void aFailureAfterTheBookExistsStillOpensItOnce() {
        // Applying the first run's answers fails once the book is made.
        QCOMPARE(runSql(fixture_->libraryPath(),
                        "CREATE TRIGGER no_phase BEFORE UPDATE OF phase ON project "
                        "BEGIN SELECT RAISE(ABORT, 'The disk is full.'); END;"),
                 QString());
        fixture_->model->setFirstImportAnswers(answers());
        auto shown = sheet();
        read(*shown, manuscript);
        shown->titleField()->setText("Harbour");
        const auto before = fixture_->model->books().size();
        QSignalSpy closed(shown.get(), &QDialog::finished);
        shown->finishImport();
        // Waits on the model and not on the finished signal, so that a sheet which stays open
        // still gets to the second press below.
        QTRY_VERIFY(!fixture_->model->importing());
        // A sheet left open invites a second press, which must not copy the book.
        if (shown->isVisible() && shown->importButton()->isEnabled()) {
            shown->finishImport();
            QTRY_VERIFY(!fixture_->model->importing());
        }
        QCOMPARE(fixture_->model->books().size(), before + 1);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(fixture_->model->selectedBook()->title, std::string("Harbour"));
        // The sheet has closed by now, so the failure is reported by the model's alert.
        QVERIFY(fixture_->model->alert());
        // The answers are dropped even though applying them failed; otherwise the next import
        // would pick them up.
        QVERIFY(!fixture_->model->firstImportAnswers());
    }

    void escapeClosesDuringAReadWhileTheWindowsCloseWaits() {
        auto shown = sheet();
        QSignalSpy ended(shown.get(), &ManuscriptImportSheet::readEnded);
        QSignalSpy closed(shown.get(), &QDialog::finished);
        shown->pasteArea()->setPlainText(manuscript);
        shown->findChapters();
        // No events have been handled since findChapters(), so the sheet cannot have taken in a
        // result yet and the read counts as running.
        QVERIFY(shown->reading());
        // close() returns false when the dialog refuses the close event.
        QVERIFY(!shown->close());
        QVERIFY(shown->isVisible());
        QTest::keyClick(shown.get(), Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        // The worker is not stopped by the closing and still reports. Its result must be ignored,
        // so the closed sheet does not move on to the review.
        QVERIFY(ended.wait(5000));
        QVERIFY(!shown->reviewing());

        // With a draft the window's close is refused without a word; Escape asks.
        auto second = sheet();
        std::vector<ManuscriptImportSheet::Prompt> asked;
        second->setConfirm([&](ManuscriptImportSheet::Prompt prompt) {
            asked.push_back(prompt);
            // False means the writer keeps the draft, so the sheet has to stay open.
            return false;
        });
        read(*second, manuscript);
        QVERIFY(!second->close());
        QVERIFY(asked.empty());
        QTest::keyClick(second.get(), Qt::Key_Escape);
        // Exactly one question in all: Escape asked it, and the refused close before it added
        // none.
        QCOMPARE(asked, std::vector{ManuscriptImportSheet::Prompt::discard});
        QVERIFY(second->isVisible());
    }

    void theShellClearsWhatTheImportCarried() {
        QWidget window;
        ImportSheetPresenter presenter(*fixture_->model, &window);
        // Asks for the sheet through the model, as the shell does, and waits until the presenter
        // has made it. The confirm function is set each time because the sheet shown before is
        // gone by then.
        const auto present = [&] {
            fixture_->model->setShowImporter(true);
            QTRY_VERIFY(presenter.sheet());
            presenter.sheet()->setConfirm([](ManuscriptImportSheet::Prompt) { return true; });
        };

        // Cancelled: the first run's answers do not wait for a later import.
        fixture_->model->setFirstImportAnswers(answers());
        fixture_->model->setOpenGuardianAfterImport(true);
        present();
        presenter.sheet()->cancel();
        QTRY_VERIFY(!presenter.sheet());
        QVERIFY(!fixture_->model->showImporter());
        QVERIFY(!fixture_->model->firstImportAnswers());
        QVERIFY(!fixture_->model->openGuardianAfterImport());

        // Imported: the new book's revision plan opens once the sheet has gone.
        present();
        read(*presenter.sheet(), manuscript);
        presenter.sheet()->titleField()->setText("Harbour");
        presenter.sheet()->finishImport();
        // The presenter may delete the sheet from here on, so the remaining checks read only the
        // model.
        QTRY_VERIFY(!fixture_->model->showImporter());
        QCOMPARE(fixture_->model->selectedBook()->title, std::string("Harbour"));
        QCOMPARE(fixture_->model->revisionPlanBook(), fixture_->model->selectedBookID());
        // The mark left by the import is used up when the plan opens, so it cannot open the plan a
        // second time.
        QVERIFY(!fixture_->model->importedForRevision());
    }
};

QTEST_MAIN(ManuscriptImportSheetTest)
#include "manuscript_import_sheet_test.moc"
