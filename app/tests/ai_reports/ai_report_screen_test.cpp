// The report screen over a real library: what it shows before any run, a run against
// a fake Ollama on 127.0.0.1 with what it stores, the refusal when the manuscript
// changes while the model writes, the query letter's two documents and cancelling.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

#include "ai_reports/AIManuscriptReport.h"
#include "ai_reports/ReportResultView.h"
#include "ai_reports/ReportReview.h"
#include "controls/ButtonStyles.h"
#include "controls/Segmented.h"
#include "support/fake_http_server.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

const char* const report = "publishing:query-letter";
// The fake reply carries this text and the test later looks for a label with exactly the same
// text, so the line breaks must survive parsing and display.
const QString letter = QStringLiteral("Dear Agent,\n\nThe keeper of the last lighthouse finds a ledger.");

// The report's own JSON travels as a string inside message.content, so its quotes are escaped here
// and the receiver has to parse twice.
std::string ollamaReply(const QString& content) {
    return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", content}}}}).toJson(QJsonDocument::Compact).toStdString();
}

// Gives only the document. Wrap it in ollamaReply() to serve it, or pass it unwrapped to
// aiReportSave().
QString letterReply() {
    return QJsonDocument(QJsonObject{{"queryLetter", letter},
                                     {"hookVariants", QJsonArray{QJsonObject{{"hook", "A ledger"}, {"angle", "Mystery"}}}},
                                     {"tips", QJsonArray{"Name the comp titles"}},
                                     {"compTitles", QJsonArray{}}})
        .toJson(QJsonDocument::Compact);
}

// findChildren() searches all depths and includes hidden widgets, so a match proves that the label
// exists, not that it can be seen.
QStringList labels(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

}  // namespace

// A typical test calls serve(), chooseOllama() and screen(), then settle() once for the
// preparation that follows opening. After run() it calls settle() again for the outcome. Tests
// that must act while a reply is pending set hold_ first, wait for the server's request count,
// make their change, and then release the reply.
class AIReportScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithoutRunning();
    void runStoresCompactSortedKeys();
    void editDuringGenerationChangesNoKey();
    void anotherBookDropsTheReply();
    void queryLetterOpensOnTheSynopsisLastRun();
    void cancelKeepsThePreviousResult();
    void undecodableStoredResultShowsTheFailure();
    void wholeManuscriptRunReportsItsFailure();
    void wholeManuscriptProgressLine();

private:
    std::unique_ptr<AIManuscriptReport> screen(const char* id = report);
    void chooseOllama();
    void serve(std::function<std::string()> reply);
    bool settle(AIManuscriptReport& view);
    // Every ai.* setting of the library as key=value lines.
    QString aiSettings();

    std::unique_ptr<PlanningFixture> f_;
    std::unique_ptr<FakeHttpServer> server_;
    std::vector<std::string> chapters_;
    // While true, the handler set up by serve() keeps its reply back. It is atomic because the
    // handler polls it while the test thread changes it.
    std::atomic<bool> hold_{false};
};

void AIReportScreenTest::init() {
    f_ = std::make_unique<PlanningFixture>();
    chapters_ = f_->nameChapters({"The Quay", "Low Tide"});
    f_->library().librarySaveText(chapters_[0], "The tide came in over the salt flats, and the keeper counted boats.");
    f_->library().librarySaveText(chapters_[1], "She found the ledger under the stairs and read it twice.");
    hold_ = false;
}

// hold_ is lowered before stop(), since a handler still waiting on it would never finish. The
// library goes last, after the server. Views are locals of the slots, so they are already gone
// when the model they refer to is destroyed.
void AIReportScreenTest::cleanup() {
    hold_ = false;
    if (server_) server_->stop();
    server_.reset();
    f_.reset();
}

std::unique_ptr<AIManuscriptReport> AIReportScreenTest::screen(const char* id) {
    auto label = quenbar::bindings::aiReportLabel(id);
    // An id without a label yields null, which a test can check, instead of dereferencing an empty
    // optional.
    if (!label) return nullptr;
    auto view = std::make_unique<AIManuscriptReport>(*f_->model, f_->model->library(), f_->bookId(), *label);
    view->resize(800, 900);
    view->show();
    return view;
}

void AIReportScreenTest::serve(std::function<std::string()> reply) {
    server_ = std::make_unique<FakeHttpServer>();
    // The handler outlives this call, so it keeps its own copy of reply. The hold comes before
    // reply() is evaluated, and the request is counted on arrival, which lets a test see a request
    // that has no answer yet.
    server_->post("/api/chat", [this, reply](const httplib::Request&, httplib::Response& res) {
        while (hold_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content(reply(), "application/json");
    });
    server_->start();
}

// Changes only what a run needs and keeps the rest of the configuration. The port is read at this
// moment, so serve() has to come first; with no server, port 9 fills the field.
void AIReportScreenTest::chooseOllama() {
    WritingConfiguration c = f_->model->writingAI().configuration();
    c.enabled = true;
    c.service = ModelService::ollama;
    c.setModel(QStringLiteral("gemma3:4b"));
    c.setPort(quint16(server_ ? server_->port() : 9));
    f_->model->writingAI().setConfiguration(c);
}

// The spy counts only signals emitted after it is created, so call this right after the action,
// before anything else turns the event loop. A signal that has already passed would be missed, and
// the wait would return false after 20 seconds.
bool AIReportScreenTest::settle(AIManuscriptReport& view) {
    QSignalSpy settled(&view, &AIManuscriptReport::settled);
    return settled.wait(20'000);
}

QString AIReportScreenTest::aiSettings() {
    // The fixed order makes two snapshots comparable as plain strings. The pattern covers the
    // ai.input, ai.report and ai.last keys together, so a change to any of them shows.
    return runSql(f_->libraryPath(), "SELECT key || '=' || value FROM app_setting WHERE key LIKE 'ai.%' ORDER BY key;");
}

void AIReportScreenTest::opensWithoutRunning() {
    auto view = screen();
    QVERIFY(view);
    // This first settle ends the preparation of the request, not a run: request() is filled while
    // result(), review() and status() stay empty.
    QVERIFY(settle(*view));
    QVERIFY(view->request());
    QVERIFY(!view->result());
    QVERIFY(!view->review());
    QVERIFY(!view->status());
    const QString info = view->infoLine()->text();
    QVERIFY2(info.startsWith("Next run · " + QString::fromStdString(view->request()->coverage) + " · about "), qPrintable(info));
    // The estimate is written without digit grouping: 1234 must appear as "1234 input tokens", and
    // "1,234 input tokens" would fail.
    QVERIFY(info.endsWith(QString::number(view->request()->inputTokensEstimate) + " input tokens"));
    // Writing AI is off: the settings are offered instead of the run.
    QVERIFY(!view->setupButton()->isHidden());
    QVERIFY(view->runButton()->isHidden());
    view->setupButton()->click();
    QVERIFY(f_->model->showAISettings());
    QVERIFY(view->documentPicker());
    QCOMPARE(view->document(), "letter");
}

void AIReportScreenTest::runStoresCompactSortedKeys() {
    serve([] { return ollamaReply(letterReply()); });
    chooseOllama();
    auto view = screen();
    QVERIFY(settle(*view));
    QVERIFY(!view->runButton()->isHidden());
    QVERIFY(view->runButton()->isEnabled());
    QCOMPARE(view->runButton()->text(), "Run analysis");
    view->run();
    // Checked before the event loop turns, so run() itself must switch the view to its running
    // state and show the cancel button.
    QVERIFY(view->running());
    QVERIFY(!view->cancelButton()->isHidden());
    QVERIFY(settle(*view));
    QVERIFY2(!view->status(), qPrintable(view->status().value_or("")));
    QVERIFY(!view->running());
    QVERIFY(view->result());
    QVERIFY(view->review());
    QCOMPARE(view->runButton()->text(), "Run again");
    QVERIFY(labels(*view->resultView()).contains(letter));
    QCOMPARE(server_->count("/api/chat"), 1);

    // What the core stored, read with the database's own shell and Python's reader.
    const std::string book = f_->bookId();
    // The input and result keys hold the full report id and then the book, as in
    // ai.report.publishing:query-letter:<book>. The last-run key holds only the family, and its
    // value is the report id.
    const QString input = runSql(f_->libraryPath(),
                                 QString("SELECT value FROM app_setting WHERE key = 'ai.input.%1:%2';").arg(report).arg(book.c_str()));
    const QString result = runSql(f_->libraryPath(),
                                  QString("SELECT value FROM app_setting WHERE key = 'ai.report.%1:%2';").arg(report).arg(book.c_str()));
    const QString last = runSql(f_->libraryPath(),
                                QString("SELECT value FROM app_setting WHERE key = 'ai.last.publishing:%1';").arg(book.c_str()));
    QCOMPARE(last, report);
    // The result is compact with its keys sorted at every level; the input is compact
    // with its members in the stored form's own order.
    const auto check = [](const QString& stored, const char* test) {
        // Returns an empty string when the assertions hold and Python's error text otherwise, so a
        // failing QCOMPARE prints the reason.
        QProcess python;
        python.start("python3", {"-c", QString("import json,sys\n"
                                               "text=sys.stdin.read().rstrip('\\n')\n"
                                               "value=json.loads(text)\n"
                                               "assert isinstance(value, dict), text\n"
                                               "%1\n")
                                           .arg(test)});
        python.write(stored.toUtf8() + "\n");
        // sys.stdin.read() returns only at end of input, so the script would wait forever if the
        // channel stayed open. The newline added above is stripped again by the script.
        python.closeWriteChannel();
        python.waitForFinished(30'000);
        return python.exitCode() == 0 ? QString() : QString::fromUtf8(python.readAllStandardError());
    };
    // Parsing and writing again must give back the same text. A stored {"b":1,"a":2} would come
    // back as {"a":2,"b":1} and fail, as would extra spaces or non-ASCII characters stored as
    // escapes.
    QCOMPARE(check(result, "assert json.dumps(value, separators=(',', ':'), sort_keys=True, ensure_ascii=False) == text"),
             QString());
    // Without sort_keys Python keeps the order it parsed, so list(value) shows the members in the
    // order they were stored.
    QCOMPARE(check(input, "assert json.dumps(value, separators=(',', ':'), ensure_ascii=False) == text\n"
                          "assert list(value) == ['revision', 'summary', 'chapters']\n"
                          "assert all(list(c) == ['number', 'excerpt_index', 'words', 'total_words', 'source'] "
                          "for c in value['chapters'])"),
             QString());
    QVERIFY(result.contains("\"queryLetter\""));
}

void AIReportScreenTest::editDuringGenerationChangesNoKey() {
    serve([] { return ollamaReply(letterReply()); });
    chooseOllama();
    auto view = screen();
    QVERIFY(settle(*view));
    // A first complete run leaves a result and its keys behind; without them the later comparison
    // could not show that old data survives.
    view->run();
    QVERIFY(settle(*view));
    QVERIFY(view->result());
    const QString before = aiSettings();
    QVERIFY(before.contains("ai.report."));

    // Set before run(), so the second reply cannot arrive ahead of the edit.
    hold_ = true;
    view->run();
    // The count includes the first run, so 2 means that the second request has left with the old
    // text. Editing earlier could put the new text into the request, and nothing would have
    // changed during generation.
    QVERIFY(QTest::qWaitFor([&] { return server_->count("/api/chat") == 2; }, 20'000));
    f_->library().librarySaveText(chapters_[1], "She burned the ledger before anyone could read it.");
    hold_ = false;
    QVERIFY(settle(*view));
    QCOMPARE(view->status(), std::optional<QString>("The manuscript changed during generation. Run the report again."));
    QVERIFY(!view->running());
    // The previous result stays on screen and in the library, key for key.
    QVERIFY(view->result());
    QCOMPARE(aiSettings(), before);
}

void AIReportScreenTest::anotherBookDropsTheReply() {
    serve([] { return ollamaReply(letterReply()); });
    chooseOllama();
    auto view = screen();
    QVERIFY(settle(*view));
    hold_ = true;
    view->run();
    QVERIFY(QTest::qWaitFor([&] { return server_->count("/api/chat") == 1; }, 20'000));
    const std::string book = f_->bookId();
    // createBook() also selects the new book, which the next check confirms; that switch is what
    // makes the pending reply obsolete.
    f_->model->createBook("The Other Shore", "en");
    QVERIFY(f_->bookId() != book);
    hold_ = false;
    // A dropped reply still has to end in settled, with running cleared and no message shown.
    QVERIFY(settle(*view));
    QVERIFY(!view->running());
    QVERIFY(!view->status());
    QVERIFY(!view->result());
    // Looked up under the old book's id, because that is where a late reply would have been
    // stored.
    QCOMPARE(f_->library().aiReportStored(book, report), std::nullopt);
}

void AIReportScreenTest::queryLetterOpensOnTheSynopsisLastRun() {
    f_->library().aiReportSave(f_->bookId(), "publishing:query-letter#synopsis",
                               R"({"synopsis":"The keeper finds the ledger and the town forgives her."})");
    QCOMPARE(runSql(f_->libraryPath(), QString("INSERT OR REPLACE INTO app_setting(key, value) VALUES("
                                               "'ai.last.publishing:%1', 'publishing:query-letter#synopsis');")
                                           .arg(f_->bookId().c_str())),
             QString());
    // The document, report id and saved result are checked before any settle(), so they must be in
    // place once the constructor returns.
    auto view = screen();
    QCOMPARE(view->document(), "synopsis");
    QCOMPARE(view->reportID(), "publishing:query-letter#synopsis");
    QVERIFY(view->result());
    QVERIFY(labels(*view->resultView()).contains("One-page synopsis"));
    // A result stored without its input says so.
    QVERIFY(labels(*view->review()).contains("This saved result has no record of the input used."));
    QVERIFY(settle(*view));

    // Emits the picker's signal directly, as choosing the entry would. The letter uses the bare
    // report id and the synopsis adds "#synopsis". Nothing is saved for the letter, so the result
    // and review disappear at once and a new request is prepared.
    emit view->documentPicker()->select(QString("letter"));
    QCOMPARE(view->reportID(), report);
    QVERIFY(!view->result());
    QVERIFY(!view->review());
    QVERIFY(settle(*view));
    QVERIFY(view->request());
}

void AIReportScreenTest::cancelKeepsThePreviousResult() {
    serve([] { return ollamaReply(letterReply()); });
    chooseOllama();
    auto view = screen();
    QVERIFY(settle(*view));
    view->run();
    QVERIFY(settle(*view));
    const QString before = aiSettings();

    hold_ = true;
    view->run();
    QVERIFY(QTest::qWaitFor([&] { return server_->count("/api/chat") == 2; }, 20'000));
    // Cancelling takes effect within the click: the checks that follow run without waiting, and
    // the result of the first run must still be there.
    view->cancelButton()->click();
    QVERIFY(!view->running());
    QVERIFY(view->cancelButton()->isHidden());
    QVERIFY(!view->scanProgress());
    QVERIFY(view->result());
    hold_ = false;
    // The reply is released only after the cancel. These 200 ms let it arrive if it is still going
    // to, so the checks below prove that a late answer changes neither the status nor the keys.
    QTest::qWait(200);
    QVERIFY(!view->status());
    QCOMPARE(aiSettings(), before);
}

void AIReportScreenTest::undecodableStoredResultShowsTheFailure() {
    f_->library().aiReportSave(f_->bookId(), report, letterReply().toStdString());
    const QString key = QString("ai.report.%1:%2").arg(report).arg(f_->bookId().c_str());
    // The save above creates the row, since UPDATE alone would touch nothing. The new value stops
    // after the colon, so it is not valid JSON.
    QCOMPARE(runSql(f_->libraryPath(), QString("UPDATE app_setting SET value = '{\"queryLetter\": ' WHERE key = '%1';").arg(key)),
             QString());
    auto view = screen();
    QVERIFY(view->status());
    QVERIFY(!view->result());
    // Waits a fixed time instead of using settle(), because the point is that no request gets
    // prepared after the failed read.
    QTest::qWait(100);
    QVERIFY(!view->request());
    chooseOllama();
    // Even with a service chosen, the run button stays disabled while there is no request to send.
    QVERIFY(!view->runButton()->isEnabled());
}

void AIReportScreenTest::wholeManuscriptRunReportsItsFailure() {
    server_ = std::make_unique<FakeHttpServer>();
    // Every request fails with status 500, so the run has to end with a status, no progress line
    // and nothing stored.
    server_->post("/api/chat", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server_->start();
    chooseOllama();
    auto view = screen("analysis:ai-dev-editor");
    QVERIFY(view);
    QVERIFY(settle(*view));
    QCOMPARE(view->infoLine()->text(), "Analyzes every chapter on this computer.");
    view->run();
    QVERIFY(view->running());
    QVERIFY(settle(*view));
    // Only a lower bound, so the test does not fix how many requests are made before the run gives
    // up.
    QVERIFY(server_->count("/api/chat") >= 1);
    QVERIFY(!view->running());
    QVERIFY(!view->scanProgress());
    QVERIFY(view->status());
    QVERIFY(!view->result());
    QCOMPARE(f_->library().aiReportStored(f_->bookId(), "analysis:ai-dev-editor"), std::nullopt);

    // With account credits the same report is one request, and the line says what it reads.
    WritingConfiguration c = f_->model->writingAI().configuration();
    c.service = ModelService::quenbar;
    f_->model->writingAI().setConfiguration(c);
    // Changing the service must rewrite the line at once; there is no settle() in between.
    QVERIFY(view->infoLine()->text().startsWith("Next run · "));
}

void AIReportScreenTest::wholeManuscriptProgressLine() {
    // Each request waits until the test lets it through, so the line can be read before every pass.
    std::atomic<int> arrived{0};
    // Requests are numbered from 1 on arrival, and request n waits until released reaches n. At
    // first arrived becomes 1 while released is 0, so the first passage is held until the loop
    // below sets released to 1.
    std::atomic<int> released{0};
    server_ = std::make_unique<FakeHttpServer>();
    server_->post("/api/chat", [&](const httplib::Request& req, httplib::Response& res) {
        const int n = ++arrived;
        while (released < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The default answer suits the final review pass, which expects issues, not facts.
        QString content = R"({"issues":[{"first":1,"second":2,"title":"The keeper","description":"Two homes.","suggestion":"Choose one."}]})";
        // A passage request gets a fact whose quote is the chapter sentence found in its own body,
        // so the quote really occurs in the text sent. Requests containing "Source observations"
        // keep the issues answer even if they repeat those sentences.
        for (const char* quote : {"The tide came in over the salt flats, and the keeper counted boats.",
                                  "She found the ledger under the stairs and read it twice."})
            if (req.body.find("Source observations") == std::string::npos && req.body.find(quote) != std::string::npos)
                content = QString(R"({"facts":[{"subject":"keeper","aspect":"home","quote":"%1"}]})").arg(quote);
        res.set_content(ollamaReply(content), "application/json");
    });
    server_->start();
    chooseOllama();
    auto view = screen("analysis:ai-continuity");
    QVERIFY(settle(*view));
    view->run();
    const QStringList expected{"0 of 2 passages read", "1 of 2 passages read", "Reviewing notes across the manuscript…"};
    for (int pass = 0; pass < expected.size(); ++pass) {
        // The count must equal pass + 1 while that request is held, so passages have to be sent
        // one after another. The third request is the review, made after both passages are read.
        QVERIFY(QTest::qWaitFor([&] { return arrived == pass + 1; }, 20'000));
        QCOMPARE(view->scanProgress().value_or(QString()), expected[pass]);
        QVERIFY(labels(*view).contains(expected[pass]));
        released = pass + 1;
    }
    QVERIFY(settle(*view));
    QVERIFY2(!view->status(), qPrintable(view->status().value_or("")));
    QVERIFY(!view->scanProgress());
    QVERIFY(!labels(*view).contains(expected.last()));
    QVERIFY(view->result());
    // Lets requests up to number 100 through without waiting.
    released = 100;
}

QTEST_MAIN(AIReportScreenTest)
#include "ai_report_screen_test.moc"
