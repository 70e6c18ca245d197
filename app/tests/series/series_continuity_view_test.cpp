// The series continuity sheet against a fake Ollama on 127.0.0.1: one request however
// often "Check series" is pressed, the core's refusal of a quote in the wrong letter
// case, a book edited while the reply is awaited, a cancelled check that shows nothing, and
// a check ended by a change of the AI settings.

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "series/SeriesContinuityView.h"
#include "support/fake_http_server.h"
#include "support/themed_test.h"
#include "theme/Icons.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// The report is carried as a string inside the reply's JSON, so its quotation marks are escaped
// here and it has to be parsed a second time at the other end.
std::string ollamaReply(const QString& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", content}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// The argument fills the passage quoted from Book 1, while Book 2's stays "eyes are blue". A test
// can thus make one quote wrong and leave the rest of the report valid.
QString report(const char* quote) {
    return QStringLiteral(R"({"issues":[{"type":"world_rule","severity":"high","description":"Eye colour",)"
                          R"("suggestion":"","evidence":[{"book":"Book 1","quote":"%1"},)"
                          R"({"book":"Book 2","quote":"eyes are blue"}]}],"summary":"One clash."})")
        .arg(QString::fromLatin1(quote));
}

}  // namespace

// Every test gets a fresh library and model, while the one server runs on through all of them. Its
// request counts therefore keep growing, and tests compare against a count taken beforehand. The
// reply and the hook run before it are set on the test's thread and read on the server's, under
// the mutex.
class SeriesContinuityViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    FakeHttpServer server_;
    std::unique_ptr<LibraryModel> model_;
    std::string series_;
    std::string secondChapter_;
    // What the server does before it answers, and what it answers.
    std::mutex mutex_;
    std::function<void()> beforeReply_;
    QString reply_;

    std::unique_ptr<SeriesContinuityView> openSheet() {
        auto sheet = std::make_unique<SeriesContinuityView>(model_->library(), QString::fromStdString(series_),
                                                            QStringLiteral("Saga"), *model_);
        // The event loop runs while waiting for the sheet to have its request ready. After 20
        // seconds the result is null, which callers must check.
        if (!QTest::qWaitFor([&] { return sheet->request().has_value(); }, 20000)) return nullptr;
        return sheet;
    }

    // The sheet with a check started and its request at the server.
    std::unique_ptr<SeriesContinuityView> startedCheck() {
        auto sheet = openSheet();
        if (!sheet) return nullptr;
        const int before = server_.count("/api/chat");
        sheet->startCheck();
        // Returns once the request has been counted at the server, so whatever the test does next
        // happens during the check.
        if (!QTest::qWaitFor([&] { return server_.count("/api/chat") == before + 1; }, 20000)) return nullptr;
        return sheet;
    }

    // Leaving out the second argument also clears a hook set earlier, so a reply that was held
    // does not hold the next one.
    void answer(QString reply, std::function<void()> before = {}) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
        beforeReply_ = std::move(before);
    }

    // Holds the server's reply until released. The flag is shared with the server's
    // thread and released however the test ends, so a held request never spins on a
    // flag that is gone.
    class HeldReply {
    public:
        explicit HeldReply(std::shared_ptr<std::atomic<bool>> flag) : flag_(std::move(flag)) {}
        // A copy would release the reply as soon as it was destroyed, while the original was still
        // meant to hold it.
        HeldReply(const HeldReply&) = delete;
        HeldReply& operator=(const HeldReply&) = delete;
        ~HeldReply() { release(); }
        void release() { *flag_ = true; }

    private:
        std::shared_ptr<std::atomic<bool>> flag_;
    };

    HeldReply holdReply(QString reply) {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        // The hook owns a share of the flag, so the flag outlives the test's own handle for as
        // long as the server's thread is looping on it.
        answer(std::move(reply), [flag] {
            while (!*flag) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        // Builds the object directly in the caller, which is why this works with copying
        // forbidden.
        return HeldReply(flag);
    }

private slots:
    void initTestCase() {
        QVERIFY(icons::loadFont());
        // The handler is registered before the server starts and stays for all tests; what it
        // answers is changed through answer().
        server_.post("/api/chat", [this](const httplib::Request&, httplib::Response& res) {
            std::function<void()> before;
            QString reply;
            {
                std::lock_guard lock(mutex_);
                // Copied under the lock but run after it is given up. A hook that waits while
                // holding the mutex would block the next call to answer() on the test's thread.
                before = beforeReply_;
                reply = reply_;
            }
            if (before) before();
            res.set_content(ollamaReply(reply), "application/json");
        });
        server_.start();
    }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            fixture_->dir.filePath("library.sqlite").toStdString(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        // The server's port isn't fixed, so the model is pointed at it anew for each test.
        config.setPort(quint16(server_.port()));
        model_->writingAI().setConfiguration(config);
        auto& library = *model_->library();
        series_ = library.seriesCreate("Saga", "").id;
        // The summaries hold the passages the report quotes: "Anna's eyes are green." contains
        // "eyes are green", and the other book has "eyes are blue". After the loop secondChapter_
        // belongs to the blue book, the second in the series.
        for (const char* eyes : {"green", "blue"}) {
            const auto book = library.libraryCreateProject(std::string("Book with ") + eyes + " eyes");
            library.seriesAddBook(series_, book.id);
            secondChapter_ = library.libraryChapterRows(book.id).front().id;
            library.chapterSetSummary(secondChapter_, std::string("Anna's eyes are ") + eyes + ".");
        }
        // Undoes the reply and any hook that the previous test left behind.
        answer(report("eyes are green"));
    }

    // The model was built on the fixture's folder and preferences, so it has to go first.
    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void twoPressesSendOneRequestAndTheFindingShows() {
        auto sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->runButton()->text(), QStringLiteral("Check series"));
        const int before = server_.count("/api/chat");
        sheet->runButton()->click();
        // The click has already started a check, so this second start must do nothing. The count
        // is compared after the check has ended and may have grown by one.
        sheet->startCheck();
        QVERIFY(sheet->running());
        QVERIFY(QTest::qWaitFor([&] { return !sheet->running(); }, 20000));
        QCOMPARE(server_.count("/api/chat"), before + 1);
        QVERIFY(sheet->message().isEmpty());
        QVERIFY(sheet->result());
        QCOMPARE(sheet->result()->findings.size(), std::size_t(1));
        QCOMPARE(sheet->runButton()->text(), QStringLiteral("Run again"));
        // Underscores become spaces and each word gets a capital followed by small letters, so
        // "HIGH" is shown as "High".
        QCOMPARE(SeriesContinuityView::heading("world_rule"), QStringLiteral("World Rule"));
        QCOMPARE(SeriesContinuityView::heading("HIGH"), QStringLiteral("High"));
    }

    void aQuoteInAnotherLetterCaseIsRefused() {
        // Differs from the summary in its capital E alone, which is enough for the whole report to
        // be refused with a message and no result.
        answer(report("Eyes are green"));
        auto sheet = openSheet();
        QVERIFY(sheet);
        sheet->startCheck();
        QVERIFY(QTest::qWaitFor([&] { return !sheet->running(); }, 20000));
        QCOMPARE(sheet->message(),
                 QStringLiteral(
                     "The series report did not include matching passages from two different books for each finding."));
        QVERIFY(!sheet->result());
    }

    void aBookEditedDuringTheCheckDropsItsResult() {
        auto library = model_->library();
        const std::string chapter = secondChapter_;
        // The hook runs on the server's thread after the request has arrived and before the answer
        // leaves, so the edit is certain to fall within the check.
        answer(report("eyes are green"), [library, chapter] {
            library->chapterSetSummary(chapter, "Anna's eyes are grey, and always were.");
        });
        auto sheet = openSheet();
        QVERIFY(sheet);
        const QString coverage = QString::fromStdString(sheet->request()->coverage);
        sheet->startCheck();
        QVERIFY(QTest::qWaitFor([&] { return !sheet->running(); }, 20000));
        QCOMPARE(sheet->message(),
                 QStringLiteral("A book changed during the check. Run again to include the new material."));
        QVERIFY(!sheet->result());
        // The sheet has already read the books again, so the next run would send the new summary.
        // The coverage text is the same as before, as the edit replaced a summary and added none.
        QVERIFY(sheet->request()->books[1].material.find("grey") != std::string::npos);
        QCOMPARE(QString::fromStdString(sheet->request()->coverage), coverage);
        QVERIFY(sheet->runButton()->isVisibleTo(sheet.get()));
    }

    void aCancelledCheckShowsNothing() {
        HeldReply held = holdReply(report("eyes are green"));
        auto sheet = startedCheck();
        QVERIFY(sheet);
        sheet->cancelButton()->click();
        // Checked with the reply still held: cancelling takes effect at once and does not wait for
        // the server.
        QVERIFY(!sheet->running());
        QVERIFY(!sheet->cancelButton()->isVisibleTo(sheet.get()));
        held.release();
        // Gives the late reply time to arrive, so the checks below show that it is ignored and not
        // merely still on its way.
        QTest::qWait(300);
        QVERIFY(sheet->message().isEmpty());
        QVERIFY(!sheet->result());
        answer(report("eyes are green"));
    }

    void changedSettingsEndTheCheckWithAMessage() {
        HeldReply held = holdReply(report("eyes are green"));
        auto sheet = startedCheck();
        QVERIFY(sheet);
        WritingConfiguration config = model_->writingAI().configuration();
        // Any differing value would make this a changed configuration; the service and port stay
        // as they were.
        config.delay += 100;
        model_->writingAI().setConfiguration(config);
        // The reply is still held here, so it must be the new settings that end the check. Unlike
        // the Cancel button, this leaves a message, since the writer did not ask for the stop on
        // the sheet.
        QTRY_VERIFY(!sheet->running());
        held.release();
        QCOMPARE(sheet->message(), QStringLiteral("The check was cancelled."));
        QVERIFY(!sheet->cancelButton()->isVisibleTo(sheet.get()));
        QVERIFY(sheet->runButton()->isVisibleTo(sheet.get()));
        QVERIFY(!sheet->result());
        answer(report("eyes are green"));
    }
};

QTEST_MAIN(SeriesContinuityViewTest)
#include "series_continuity_view_test.moc"
