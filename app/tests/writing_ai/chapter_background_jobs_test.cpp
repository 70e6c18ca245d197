// The background checks after a save, against a fake model server on 127.0.0.1: what a
// 200-word save sends once the pause is over, a refused scan that is tried again at the
// next save and not before, a summary the writer edited meanwhile, a reply for text that
// changed while it was out, and the chapter's passages refreshed for meaning search last.

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <quenbar/bindings.h>

#include "bible_service/SentenceEmbedder.h"
#include "library/LibraryModel.h"
#include "support/fake_http_server.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Drives a LibraryModel over a temporary database against a fake `/api/chat` endpoint and checks
// what the job behind a save sends, stores and reports. A test prepares the replies, calls
// `save()`, waits in `jobEnds()`, then reads the captured requests, the stored summary and the
// connection's status. The server is shared by the tests and is not restarted between them, so
// request counts are compared with a number taken earlier in the same test. Its handler runs on
// the server's threads, which is why the reply settings it shares with the tests are an atomic and
// a string under a mutex.
std::string ollamaReply(const std::string& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", QString::fromStdString(content)}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

QString words(int count, const QString& word = QStringLiteral("lantern")) {
    QStringList all;
    for (int i = 0; i < count; ++i) all << word;
    return all.join(u' ');
}

// The prompt's wording is what tells the two kinds of request apart, and the server's handler
// looks for the same phrase. If the prompt is reworded, both places must follow, or summaries are
// counted and answered as scans.
bool isSummary(const FakeHttpServer::Captured& request) {
    return request.body.find("Summarize the key narrative facts") != std::string::npos;
}

// Sentence models for every language that note which languages were asked for and how
// many passages were embedded.
struct CountingEmbedder : SentenceEmbedder {
    // Holds a plain reference to the counter, so the counter must outlive each Model. The embedder
    // and the test each keep a shared pointer to it.
    struct Model : Embedding {
        std::atomic<int>& embedded;
        explicit Model(std::atomic<int>& count) : embedded(count) {}
        std::optional<std::vector<double>> vector(const QString&) const override {
            ++embedded;
            return std::vector<double>{1.0, 0.0};
        }
    };
    // Shared pointers let a test keep its own handles after the embedder has been moved into the
    // model. They also let the const `embedding()` write to what they point at.
    std::shared_ptr<std::atomic<int>> embedded = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> languages = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<const Embedding> embedding(const std::string& language) const override {
        std::lock_guard lock(*mutex);
        languages->push_back(language);
        return std::make_shared<Model>(*embedded);
    }
};

}  // namespace

class ChapterBackgroundJobsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<LibraryModel> model_;
    FakeHttpServer server_;
    // While true, the handler holds back a summary reply, which gives a test time to change the
    // chapter with the request already out.
    std::atomic<bool> holdSummary_{false};
    // Content of the reply to a request that is not a summary, guarded by `replyMutex_`. The
    // default is a readable, empty list; a test puts in plain words to make the scan fail.
    std::string scanReply_ = R"({"entities":[]})";
    std::mutex replyMutex_;

    // With `true` counts the summary requests, with `false` the other requests to the chat path,
    // each comparison adding 0 or 1.
    int sent(bool summary) const {
        int n = 0;
        for (const auto& request : server_.captured()) n += request.path == "/api/chat" && isSummary(request) == summary;
        return n;
    }
    std::string chapterId() const { return model_->openChapterID().value_or(""); }
    std::optional<std::string> summary() { return model_->library()->chapterDetails(chapterId()).summary; }

    void type(const QString& text) {
        // The text is captured by value because the model may call this after `type()` has
        // returned. It goes into the HTML unescaped, so it must be plain words.
        const auto capture = [text] {
            return quenbar::editor::ProseSnapshot{quenbar::bindings::documentFromHtml("<p>" + text.toStdString() + "</p>")};
        };
        model_->noteTyping({QString::fromStdString(model_->openToken().value_or("")), text, capture});
    }
    // Saves the text now and lets the save's result reach the model.
    void save(const QString& text) {
        type(text);
        QVERIFY(model_->flushPendingSave());
        // Runs the event loop so that results queued by the save are delivered before the test
        // goes on.
        QTest::qWait(50);
    }
    // Returns at once when no job is running, so it does not prove that one had started; false
    // means the job was still running after 30 seconds.
    bool jobEnds() {
        return QTest::qWaitFor([&] { return !model_->chapterJobRunning(chapterId()); }, 30000);
    }

private slots:
    void initTestCase() {
        server_.post("/api/chat", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.body.find("Summarize the key narrative facts") != std::string::npos) {
                while (holdSummary_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                response.set_content(ollamaReply("The keeper lights the lamp."), "application/json");
                return;
            }
            // Taken after the summary branch, so a held summary never blocks a test that sets the
            // scan reply.
            std::lock_guard lock(replyMutex_);
            response.set_content(ollamaReply(scanReply_), "application/json");
        });
        server_.start();
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        prefs_ = std::make_unique<QSettings>(dir_->filePath("prefs.ini"), QSettings::IniFormat);
        model_ = std::make_unique<LibraryModel>(dir_->filePath("library.sqlite").toStdString(), *prefs_, std::nullopt,
                                                nullptr, nullptr);
        model_->createBook("Book", "en");
        QVERIFY(model_->openChapterID());
        WritingConfiguration config = model_->writingAI().configuration();
        config.enabled = true;
        config.service = ModelService::ollama;
        config.setModel(QStringLiteral("m"));
        config.setPort(quint16(server_.port()));
        config.backgroundChecks = true;
        model_->writingAI().setConfiguration(config);
        // These fields outlive a single test, so a reply chosen by the test before must not leak
        // into this one.
        holdSummary_ = false;
        std::lock_guard lock(replyMutex_);
        scanReply_ = R"({"entities":[]})";
    }

    void cleanup() {
        // Frees a handler still looping when a test stopped early at a failed check.
        holdSummary_ = false;
        // The model goes first, since it was built on the preferences and on a database inside the
        // folder.
        model_.reset();
        prefs_.reset();
        dir_.reset();
    }

    void aSaveSendsOneSummaryAndOneScanOnceThePauseIsOver() {
        const int summaries = sent(true), scans = sent(false);
        save(words(199));
        // 199 words start no job and the 200 of the next save do, which pins the lower limit.
        QVERIFY(!model_->chapterJobRunning(chapterId()));
        // Two saves in a row: the first job gives way to the second.
        save(words(200));
        QVERIFY(model_->chapterJobRunning(chapterId()));
        save(words(201));
        // A job is running but still in its pause, so nothing has gone out. This needs the pause
        // to be longer than the short waits inside `save()`.
        QCOMPARE(sent(true), summaries);
        QVERIFY(jobEnds());
        // One more, not two: the job for 200 words was replaced by the one for 201 before it sent
        // anything.
        QCOMPARE(sent(true), summaries + 1);
        QCOMPARE(sent(false), scans + 1);
        QCOMPARE(summary(), std::optional<std::string>("The keeper lights the lamp."));
        QCOMPARE(model_->writingAI().status(), std::nullopt);
    }

    void aRefusedScanIsTriedAgainAtTheNextSave() {
        {
            std::lock_guard lock(replyMutex_);
            scanReply_ = "not a list of entities";
        }
        const int summaries = sent(true), scans = sent(false);
        save(words(200));
        QVERIFY(jobEnds());
        QCOMPARE(sent(false), scans + 1);
        QVERIFY(model_->writingAI().status());
        QVERIFY(!model_->writingAI().status()->isEmpty());

        // The next save sends the scan again, even for the text that failed.
        save(words(200) + QStringLiteral(" again"));
        // Going back to the failed text takes two saves, as the text has to differ from the last
        // one saved. The job of the longer text gives way during its pause.
        save(words(200));
        QVERIFY(jobEnds());
        QCOMPARE(sent(false), scans + 2);
        // The summary from the first job was stored despite the refused scan and matches this text
        // again, so just the scan is repeated: two scans, one summary.
        QCOMPARE(sent(true), summaries + 1);
    }

    void aSummaryTheWriterEditedIsNeverReplaced() {
        holdSummary_ = true;
        const int summaries = sent(true);
        save(words(200));
        // Waits until the request is out, so that the edit below falls between request and reply.
        QVERIFY(QTest::qWaitFor([&] { return sent(true) == summaries + 1; }, 30000));
        model_->library()->chapterSetSummary(chapterId(), "The writer's own summary.");
        holdSummary_ = false;
        QVERIFY(jobEnds());
        QCOMPARE(summary(), std::optional<std::string>("The writer's own summary."));
        // Dropping the reply is not reported to the writer as a failure.
        QCOMPARE(model_->writingAI().status(), std::nullopt);
    }

    void aReplyForTextThatChangedStoresNothing() {
        holdSummary_ = true;
        const int summaries = sent(true);
        save(words(200));
        QVERIFY(QTest::qWaitFor([&] { return sent(true) == summaries + 1; }, 30000));
        // Written straight to the library, past the model, so the running job still belongs to the
        // old 200 words when its reply arrives.
        model_->library()->librarySaveText(chapterId(), words(230, QStringLiteral("harbour")).toStdString());
        holdSummary_ = false;
        QVERIFY(jobEnds());
        QCOMPARE(summary(), std::nullopt);
        // The next request for the new text still finds the summary due.
        const auto request = model_->library()->chapterBackgroundRequest(chapterId());
        QVERIFY(request && request->summaryPrompt);
    }

    void theSavedChapterIsIndexedForMeaningSearchInTheBooksLanguage() {
        auto embedder = std::make_unique<CountingEmbedder>();
        // The handles are copied before the move below empties `embedder`.
        const auto embedded = embedder->embedded;
        const auto languages = embedder->languages;
        const auto mutex = embedder->mutex;
        model_->useSentenceModels(std::move(embedder));
        model_->createBook("Livre", "fr-CA");
        QVERIFY(model_->openChapterID());
        save(words(200));
        QVERIFY(jobEnds());
        QCOMPARE(summary(), std::optional<std::string>("The keeper lights the lamp."));
        // 200 words make five windows of at most 48 words.
        QCOMPARE(embedded->load(), 5);
        std::lock_guard lock(*mutex);
        // A single entry shows that the model was asked for once, not once per passage, and that
        // the region of `fr-CA` was dropped.
        QCOMPARE(*languages, std::vector<std::string>{"fr"});
    }

    void aFailedStepIndexesNothing() {
        auto embedder = std::make_unique<CountingEmbedder>();
        const auto embedded = embedder->embedded;
        model_->useSentenceModels(std::move(embedder));
        {
            std::lock_guard lock(replyMutex_);
            scanReply_ = "not a list of entities";
        }
        save(words(200));
        QVERIFY(jobEnds());
        // Confirms that the scan did fail, so the zero below comes from the skipped indexing step
        // and not from a job that never ran.
        QVERIFY(model_->writingAI().status());
        QCOMPARE(embedded->load(), 0);
    }
};

QTEST_MAIN(ChapterBackgroundJobsTest)
#include "chapter_background_jobs_test.moc"
