// The typeset preview over a real library: the empty book's text, the page and
// word count, chapter and last-page jumps on every press, a style change during a
// load, printing into a PDF file, and the read-through window opened once.

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "shell/QuenbarApp.h"
#include "support/planning_fixture.h"
#include "platform/AppModule.h"
#include "transfer/ManuscriptPreviewView.h"
#include "transfer_service/PreviewMeasurement.h"
#include "transfer/ReadText.h"
#include "transfer/ReadThroughView.h"

namespace {

// Makes paragraphs of 60 words each, so 30 of them hold 1,800 words, the number the count test
// expects. The paragraph's number is part of its words, which keeps the paragraphs distinct. A
// count of zero gives an empty string.
std::string paragraphs(int count) {
    std::string html;
    for (int p = 0; p < count; ++p) {
        html += "<p>";
        for (int w = 0; w < 60; ++w) html += "word" + std::to_string(p) + " ";
        html += "</p>";
    }
    return html;
}

}  // namespace

// Runs the preview view against a new library for each test. The usual order is fill(), then
// shown(), then a wait for settled(), because the view loads its pages in the background. The
// result with its page count and the PDF document become available separately, so tests that look
// at the document wait for it too.
class ManuscriptPreviewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    LibraryModel::Library& library() { return fixture_->library(); }

    // The book's first chapter filled, and a second one after it when asked.
    void fill(int firstParagraphs, int secondParagraphs = 0) {
        // Reading the book through is used here only to learn the first chapter's id, so the
        // fixture's book must already have a chapter. Its text is replaced, not added to.
        const auto chapters = library().previewReadThrough(fixture_->bookId()).chapters;
        library().librarySaveDocument(chapters[0].chapterId,
                                      quenbar::bindings::documentFromHtml(paragraphs(firstParagraphs)));
        if (secondParagraphs > 0) {
            // The first chapter's id tells the library where to insert, which puts the new chapter
            // right after it.
            const auto second = library().libraryAddChapter(fixture_->bookId(), "Second", chapters[0].chapterId);
            library().librarySaveDocument(second.id, quenbar::bindings::documentFromHtml(paragraphs(secondParagraphs)));
        }
    }

    // Returns while the first load is still running. The text has to be in the library before this
    // call, since nothing here reloads the view when a chapter changes.
    std::unique_ptr<ManuscriptPreviewView> shown() {
        auto view = std::make_unique<ManuscriptPreviewView>(*fixture_->model, fixture_->model->library(),
                                                            *fixture_->model->selectedBook(),
                                                            quenbar::bindings::previewControls());
        // A fixed size keeps the scroll range the same from run to run and leaves the longer books
        // more than one window high, so a jump has somewhere to scroll.
        view->resize(900, 760);
        view->show();
        return view;
    }

    // Both halves are needed: a load that ended without a result is not loading either, and should
    // let the wait time out instead of passing.
    static bool settled(const ManuscriptPreviewView& view) { return !view.loading() && view.result().has_value(); }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    void emptyBookShowsItsText() {
        auto view = shown();
        // An empty book must still produce a result, or this wait would never succeed.
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        auto* empty = view->findChild<QLabel*>("previewEmpty");
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No chapter content to preview yet"));
        QVERIFY(!view->pages()->isVisible());
        QVERIFY(!view->findChild<QLabel*>("preview-count")->isVisible());
        QVERIFY(!view->findChild<QPushButton*>("previewPrint")->isEnabled());
    }

    void countReadsPagesAndWords() {
        fill(30);
        auto view = shown();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        // The document can become ready later than the result, so it gets its own wait.
        QTRY_VERIFY_WITH_TIMEOUT(view->pdf()->ready(), 5000);
        const auto& result = *view->result();
        QVERIFY(result.pageCount > 2);
        QCOMPARE(view->pdf()->pageCount(), static_cast<int>(result.pageCount));
        // 30 paragraphs of 60 words make the 1,800, while the page number comes from the result
        // because it depends on the typesetting.
        QCOMPARE(view->findChild<QLabel*>("preview-count")->text(),
                 QStringLiteral("%1 pages \u00B7 1,800 words").arg(result.pageCount));
        QVERIFY(view->pages()->isVisible());
    }

    void anArabicCountShowsOneDigitSystem() {
        fill(30);
        // The language belongs to the whole application and has to be set before the view is built
        // and writes its count.
        QuenbarApp::useInterfaceLanguage(QStringLiteral("ar"));
        auto view = shown();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(view->pdf()->ready(), 5000);
        const QString count = view->findChild<QLabel*>("preview-count")->text();
        // Put back before the text is checked, because a failed check returns from the test at
        // once and would leave the following tests in Arabic.
        QuenbarApp::useInterfaceLanguage(QStringLiteral("en"));
        // The page count and the core's word count share the Arabic-Indic digits.
        QVERIFY2(!count.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(count));
        // The check above would also pass on an empty label, so this one demands at least one
        // digit from U+0660 to U+0669.
        QVERIFY2(count.contains(QRegularExpression(QStringLiteral("[\u0660-\u0669]"))), qPrintable(count));
    }

    void chapterMenuAndLastPageMoveOnEveryPress() {
        fill(30, 10);
        auto view = shown();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        const int second = static_cast<int>(view->result()->chapters.at(1).page);
        QScrollBar* bar = view->pages()->verticalScrollBar();
        // The second round asks for the chapter that was asked for last, after the bar was put
        // back to the top. A view that moved only when its target changed would stay at 0.
        for (int press = 0; press < 2; ++press) {
            bar->setValue(0);
            view->showChapter(1);
            QCOMPARE(view->pages()->shownPage(), second);
            QTRY_VERIFY(bar->value() > 0);
        }
        auto* last = view->findChild<QPushButton*>("previewLastPage");
        QVERIFY(last->isEnabled());
        // -1 means that no press has been measured yet; the second press must then end at the same
        // offset as the first.
        int reached = -1;
        for (int press = 0; press < 2; ++press) {
            bar->setValue(0);
            last->click();
            // Pages are counted from 0, so in a document of 12 pages the last one is 11.
            QCOMPARE(view->pages()->shownPage(), view->pdf()->pageCount() - 1);
            // The last line of the text, above the word count, is where the view goes.
            QVERIFY(view->pages()->shownLocation().y() > 72);
            QTRY_VERIFY(bar->value() > 0);
            if (reached >= 0) QCOMPARE(bar->value(), reached);
            reached = bar->value();
        }
    }

    void sizeChangeDuringALoadEndsWithTheNewSize() {
        fill(40);
        const quenbar::PreviewStyle large{quenbar::PreviewTypeface::timesNewRoman, quenbar::PreviewSpacing::double_,
                                          quenbar::PreviewSize::fourteen};
        // The expected page count is taken straight from the library, without the view, and before
        // the view exists.
        const uint32_t largePages = library().previewManuscript(fixture_->bookId(), large, "").pageCount;
        auto view = shown();
        // The case exists only if the first load is still running when the style changes, so that
        // is checked first.
        QVERIFY(view->loading());
        view->setStyle(large);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        // Whatever the first load brought back was dropped on arrival.
        QTest::qWait(200);
        QCOMPARE(view->result()->pageCount, largePages);
        // Setting the style from code has to move the size menu as well, so that it agrees with
        // the pages.
        QCOMPARE(view->findChild<QComboBox*>("previewSize")->currentText(), QStringLiteral("14pt"));
        // The pages are replaced after the result is, so the document is given time to catch up.
        QTRY_COMPARE_WITH_TIMEOUT(view->pdf()->pageCount(), static_cast<int>(largePages), 5000);
    }

    void printingIntoAPdfFileGivesThePreviewsPages() {
        fill(30);
        auto view = shown();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        const QString path = fixture_->theme.dir.filePath("printed.pdf");
        QPrinter printer(QPrinter::HighResolution);
        // Writing to a PDF file needs no printer on the machine and leaves something that can be
        // counted.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QVERIFY(view->printTo(printer));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The printed file is read back with the application's own PDF class, and ready() shows
        // that it could be parsed before its pages are compared with the preview's.
        const PdfDocument printed(file.readAll());
        QVERIFY(printed.ready());
        QCOMPARE(printed.pageCount(), static_cast<int>(view->result()->pageCount));
    }

    void withoutThePdfModuleThePagesSayWhyAndNothingPrints() {
        fill(30);
        // Has to be in force before the view is built and until it has loaded. The call with
        // nullptr below ends it, so later tests find the module again.
        app_module::treatAsMissingForTesting("pdf");
        auto view = shown();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        app_module::treatAsMissingForTesting(nullptr);
        QVERIFY(view->pages()->isVisible());
        auto* reason = view->pages()->findChild<QLabel*>("pdfPagesUnavailable");
        QVERIFY(reason && reason->isVisible());
        QCOMPARE(reason->text(), app_module::unavailableText());
        QVERIFY(!view->findChild<QPushButton*>("previewPrint")->isEnabled());
        QVERIFY(!view->findChild<QLabel*>("preview-count")->isVisible());
        view->showLastPage();
        // With no document there is no page to go to: the jump does nothing and the shown page
        // remains -1.
        QCOMPARE(view->pages()->shownPage(), -1);
    }

    void noMeasurementWithoutItsVariable() {
        // A machine that has this variable set would make the test meaningless, so it fails here
        // at once.
        QVERIFY(!qEnvironmentVariableIsSet("QUENBAR_PREVIEW_MEASUREMENT"));
        fill(5);
        fixture_->model->selectStage(quenbar::Stage::prepare);
        fixture_->model->selectScreen("preview:");
        auto view = shown();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        // Gives a measurement that should not exist 300 ms to start and write its files, before
        // their absence is checked in the working directory and the fixture's own.
        QTest::qWait(300);
        QVERIFY(PreviewMeasurement::shared() == nullptr);
        QVERIFY(!QFile::exists(QDir::current().filePath("measurement.json")));
        QCOMPARE(QDir(fixture_->theme.dir.path()).entryList({"*.json", "*.png", "preview.pdf"}, QDir::Files),
                 QStringList());
    }

    void readingViewOpensOnceAndJumpsToAChapter() {
        fill(30, 5);
        auto view = shown();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*view), 20000);
        view->openReadThrough();
        QWidget* window = view->readerWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("The Lighthouse \u2014 Reading view"));
        view->openReadThrough();
        // The second call must bring back the same window, not make another.
        QCOMPARE(view->readerWindow(), window);

        auto* read = qobject_cast<ReadThroughView*>(window);
        QVERIFY(read);
        QVERIFY(read->text()->isReadOnly());
        QCOMPARE(read->chapters()->count(), 2);
        // The menu stores a text block number with each chapter, not the chapter's index. Counting
        // from 0, the heading is block 0, the paragraphs are 1 to 30 and the rule is 31, so the
        // second chapter starts at 32.
        const int block = read->chapters()->itemData(1).toInt();
        QCOMPARE(block, 32);  // heading, 30 paragraphs, the rule
        QCOMPARE(read->text()->verticalScrollBar()->value(), 0);
        // Takes the block number from the menu's data; passing the index 1 would go to the first
        // paragraph instead.
        read->setChapter(block);
        QCOMPARE(read->text()->shownBlock(), block);
        QVERIFY(read->text()->verticalScrollBar()->value() > 0);
        QCOMPARE(read->chapters()->accessibleDescription(), QStringLiteral("Second"));

        window->close();
        // After a close the reading view must open again. The window is asked for anew, since the
        // old pointer may no longer be valid.
        view->openReadThrough();
        QVERIFY(view->readerWindow() != nullptr && view->readerWindow()->isVisible());
    }
};

QTEST_MAIN(ManuscriptPreviewTest)
#include "manuscript_preview_test.moc"
