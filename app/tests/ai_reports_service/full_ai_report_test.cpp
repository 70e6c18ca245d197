// Whole-manuscript continuity runs against a fake Ollama server: the passes sent, what a
// second run and an edited chapter cost, a refused save that keeps the paid replies, and
// a failed run that keeps nothing.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <atomic>
#include <optional>

#include "ai_reports_service/FullAiReport.h"
#include "writing_ai_service/writing_fixture.h"

using Library = quenbar::bindings::BookLibrary;

// Each test gets a fresh server, library and book from init(). The handler counts the requests it
// answers by kind, so a test can tell a passage read again from one reused.
class FullAiReportTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scanSavedAndPassagesReused();
    void refusedSaveKeepsReplies();
    void failedRunKeepsNothing();
    void creditsNeverScan();

private:
    // Owns the server, the connection and the folder that holds the library file. Each runner
    // refers to the connection, so it has to go first; runners are locals of the tests and are
    // gone before cleanup().
    std::unique_ptr<WritingFixture> f;
    std::shared_ptr<Library> library;
    std::string book;
    std::vector<std::string> chapters;
    // Atomic because the server's handler runs on another thread than the test that reads and
    // resets them.
    std::atomic<int> passages{0};
    std::atomic<int> comparisons{0};
    // How many of the next requests to refuse. The handler counts it down, so later requests
    // succeed again.
    std::atomic<int> failNext{0};

    // Wraps the text as message.content, the shape of an Ollama chat reply. The content is itself
    // JSON, so it travels as an escaped string inside the outer object.
    static void answer(httplib::Response& res, const QByteArray& content) {
        QJsonObject message{{"content", QString::fromUtf8(content)}};
        res.set_content(QJsonDocument(QJsonObject{{"message", message}}).toJson().toStdString(), "application/json");
    }
    // Joins the parts without escaping, so neither argument may contain a quotation mark or a
    // backslash. The aspect is fixed, so two facts about one subject differ only in their quote.
    static QByteArray facts(const char* subject, const char* quote) {
        return QByteArray(R"({"facts":[{"subject":")") + subject + R"(","aspect":"eyes","quote":")" + quote + "\"}]}";
    }

    // The outcome of one run: the finished scan, or the failure's message.
    std::variant<std::shared_ptr<FullAiReport::Scan>, QString> run(FullAiReport& runner,
                                                                   std::vector<std::pair<uint32_t, uint32_t>>* progress = nullptr) {
        // Empty until the run reports back, which is the condition the wait below looks for.
        std::optional<FullAiReport::Outcome> outcome;
        runner.runFullReport(
            library, QString::fromStdString(book), "analysis:ai-continuity",
            [progress](uint32_t read, uint32_t total) {
                if (progress) progress->emplace_back(read, total);
            },
            [&](const FullAiReport::Outcome& o) { outcome = o; });
        WritingFixture::waitFor([&] { return outcome.has_value(); });
        if (!outcome) return QString("no outcome");
        // The leading "!" tells a failure's own message from the "no outcome" of a run that never
        // reported.
        if (const auto* failure = std::get_if<WritingFailure>(&*outcome)) return "!" + failure->message();
        return std::get<std::shared_ptr<FullAiReport::Scan>>(*outcome);
    }
    // Both counters go back to zero after a match, so each call measures only the requests since
    // the last one. The caller passes its own line, as the failure would otherwise point at this
    // helper.
    void counts(int expectedPassages, int expectedComparisons, int line) {
        if (passages != expectedPassages || comparisons != expectedComparisons)
            QFAIL(qPrintable(QString("line %1: %2 passages, %3 comparisons").arg(line).arg(int(passages)).arg(int(comparisons))));
        passages = 0;
        comparisons = 0;
    }
};

void FullAiReportTest::init() {
    f = std::make_unique<WritingFixture>();
    passages = 0;
    comparisons = 0;
    failNext = 0;
    // Registered before the server starts, so the first request already finds it.
    f->server.post("/api/chat", [this](const httplib::Request& req, httplib::Response& res) {
        // Comes before the counting, so a refused request appears in neither counter.
        if (failNext > 0) {
            --failNext;
            res.status = 500;
            return;
        }
        const std::string& body = req.body;
        // Asked before the eye colours, because a comparison may carry the quotes gathered from
        // the passages and would then be taken for one of them.
        if (body.find("Source observations") != std::string::npos) {
            ++comparisons;
            // The two numbers point at observations: 1 is the grey eyes of the first chapter, 2
            // the blue eyes of the third.
            return answer(res, R"({"issues":[{"first":1,"second":2,"title":"Eye colour","description":"Grey, then blue.","suggestion":"Choose one."}]})");
        }
        ++passages;
        if (body.find("grey eyes") != std::string::npos) return answer(res, facts("Mara", "Mara has grey eyes."));
        if (body.find("blue eyes") != std::string::npos) return answer(res, facts("Mara", "Mara has blue eyes."));
        answer(res, R"({"facts":[]})");
    });
    f->start();
    f->choose(ModelService::ollama);
    library = std::make_shared<Library>(f->dir.filePath("library.sqlite").toStdString());
    book = library->booksCreate({"Moonfall", "en"}).id;
    // A new book already has one chapter, so the loop below adds two to reach three.
    chapters = {library->libraryChapterRows(book).front().id};
    while (chapters.size() < 3) chapters.push_back(library->libraryAddChapter(book, "", std::nullopt).id);
    // The first and third texts contradict each other with an unrelated chapter between them, so
    // the conflict can be found only by comparing across chapters.
    library->librarySaveText(chapters[0], "Mara has grey eyes. She lives in Rome.");
    library->librarySaveText(chapters[1], "The road was long.");
    library->librarySaveText(chapters[2], "Mara has blue eyes. The storm broke.");
}

void FullAiReportTest::cleanup() {
    // The library is released before the fixture whose folder holds its file.
    library.reset();
    f.reset();
}

void FullAiReportTest::scanSavedAndPassagesReused() {
    FullAiReport runner(*f->connection);
    std::vector<std::pair<uint32_t, uint32_t>> progress;
    auto first = run(runner, &progress);
    QVERIFY2(std::holds_alternative<std::shared_ptr<FullAiReport::Scan>>(first), qPrintable(std::get_if<QString>(&first) ? *std::get_if<QString>(&first) : ""));
    // One passage for each of the three chapters, then one comparison.
    counts(3, 1, __LINE__);
    // Progress is reported once before anything is read and once after each passage: four reports
    // for three passages.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{0, 3}, {1, 3}, {2, 3}, {3, 3}};
    QCOMPARE(progress, expected);

    const auto saved = library->aiScanSaveState(*std::get<std::shared_ptr<FullAiReport::Scan>>(first));
    const QJsonObject result = QJsonDocument::fromJson(QByteArray::fromStdString(saved.response)).object();
    const QJsonObject finding = result["issues"].toArray().at(0).toObject();
    // The chapters were added without a title, so the expected one is read from the library
    // instead of being written out here.
    const QString thirdTitle = QString::fromStdString(library->libraryChapterRows(book).at(2).title);
    QCOMPARE(finding["conflictsWithChapter"].toString(), thirdTitle);
    QCOMPARE(finding["quote"].toString(), QString("Mara has grey eyes."));
    QCOMPARE(saved.input.chapters.size(), size_t(3));
    // What is stored is the very text of the returned response.
    QCOMPARE(library->aiReportStored(book, "analysis:ai-continuity"), std::optional<std::string>(saved.response));

    // Unchanged book: only the comparison is sent.
    auto second = run(runner);
    QVERIFY(std::holds_alternative<std::shared_ptr<FullAiReport::Scan>>(second));
    counts(0, 1, __LINE__);
    library->aiScanSaveState(*std::get<std::shared_ptr<FullAiReport::Scan>>(second));

    // One edited chapter: only its passage is read again.
    library->librarySaveText(chapters[1], "The road was long and dusty.");
    auto third = run(runner);
    QVERIFY(std::holds_alternative<std::shared_ptr<FullAiReport::Scan>>(third));
    // The two unchanged chapters cost nothing, but the comparison is sent again, since it covers
    // the whole book.
    counts(1, 1, __LINE__);
}

void FullAiReportTest::refusedSaveKeepsReplies() {
    FullAiReport runner(*f->connection);
    auto first = run(runner);
    QVERIFY(std::holds_alternative<std::shared_ptr<FullAiReport::Scan>>(first));
    counts(3, 1, __LINE__);
    // The edit falls between the finished run and its save, so the scan no longer matches the
    // manuscript.
    library->librarySaveText(chapters[0], "Mara has grey eyes. She lives in Rome now.");
    try {
        library->aiScanSaveState(*std::get<std::shared_ptr<FullAiReport::Scan>>(first));
        QFAIL("the save went through");
    } catch (const quenbar::CoreError& e) {
        QCOMPARE(QString(e.what()), QString("The manuscript changed during generation. Run the report again."));
    }
    // A refused save leaves no report behind, not even a partial one.
    QCOMPARE(library->aiReportStored(book, "analysis:ai-continuity"), std::nullopt);
    auto again = run(runner);
    QVERIFY(std::holds_alternative<std::shared_ptr<FullAiReport::Scan>>(again));
    // 1 passage rather than 3: the replies for the two untouched chapters outlived the refused
    // save, and only the edited chapter is read again.
    counts(1, 1, __LINE__);
}

void FullAiReportTest::failedRunKeepsNothing() {
    FullAiReport runner(*f->connection);
    // The second passage's request fails once.
    std::vector<std::pair<uint32_t, uint32_t>> progress;
    std::optional<FullAiReport::Outcome> outcome;
    runner.runFullReport(
        library, QString::fromStdString(book), "analysis:ai-continuity",
        [&](uint32_t read, uint32_t) {
            // The first passage's report comes before the second request is sent, so the refusal
            // hits exactly that one. The test relies on passages being sent one after another.
            if (read == 1) failNext = 1;
        },
        [&](const FullAiReport::Outcome& o) { outcome = o; });
    QVERIFY(WritingFixture::waitFor([&] { return outcome.has_value(); }));
    QVERIFY(std::holds_alternative<WritingFailure>(*outcome));
    // The first passage was answered, the second refused without being counted, and the run ended
    // before any comparison.
    counts(1, 0, __LINE__);

    // The next run prepares a new scan and reads every passage again.
    auto again = run(runner, &progress);
    QVERIFY(std::holds_alternative<std::shared_ptr<FullAiReport::Scan>>(again));
    // 3 rather than 2: the reply already received in the failed run was not kept. Progress
    // likewise starts again at 0 of 3.
    counts(3, 1, __LINE__);
    QCOMPARE(progress.front(), std::make_pair(uint32_t(0), uint32_t(3)));
    library->aiScanSaveState(*std::get<std::shared_ptr<FullAiReport::Scan>>(again));

    // The saved replies belong to their model: another one reads the manuscript afresh.
    f->choose(ModelService::ollama, "other");
    QVERIFY(std::holds_alternative<std::shared_ptr<FullAiReport::Scan>>(run(runner)));
    // Service and manuscript are unchanged, so the new model name alone makes the replies saved
    // just before unusable.
    counts(3, 1, __LINE__);
}

void FullAiReportTest::creditsNeverScan() {
    FullAiReport runner(*f->connection);
    f->connection->useCredits(true);
    // std::get throws if the run gave a scan, so this also proves that it failed. The "!" is the
    // mark run() puts before a failure's message.
    QCOMPARE(std::get<QString>(run(runner)), "!" + ModelError{ModelError::Kind::disabled}.message());
    counts(0, 0, __LINE__);
    WritingConfiguration c;
    c.service = ModelService::ollama;
    c.setModel("gemma3:4b");
    // The model's name is part of the identity beside the service, so two models of one service
    // never share it.
    QCOMPARE(FullAiReport::modelIdentity(c), QString("Ollama|gemma3:4b|11434"));
}

QTEST_MAIN(FullAiReportTest)
#include "full_ai_report_test.moc"
