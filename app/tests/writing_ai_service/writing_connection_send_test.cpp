// Sending through the writing connection to fake services on 127.0.0.1: what each
// provider receives, which headers carry the key, and how failures come back.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <chrono>
#include <thread>
#include <QTest>

#include "writing_fixture.h"

namespace {

// Each reply built here tries to set a cookie, so a client that kept cookies would give itself
// away on its next request.
void answer(httplib::Response& response, const std::string& body) {
    response.set_header("Set-Cookie", "session=abc; Path=/");
    response.set_content(body, "application/json");
}

// The reply shape shared by LM Studio, OpenAI and OpenRouter.
const char* const chatReply = R"({"choices":[{"message":{"content":"chat says"}}]})";

}  // namespace

class WritingConnectionSendTest : public QObject {
    Q_OBJECT
private slots:
    void fiveProvidersReceiveWhatTheirServiceReads();
    void redirectsAreTheReplyAndBigRepliesStopAtTheCap();
    void cloudAddressesAreCheckedBeforeAnyKey();
    void failuresOfTheRouteAndTheKeyBanner();
    void localSchemasGoOnTheLongRoute();
    void structuredRepliesPassTheReportChecks();
    void aChangedConfigurationCancelsWhatRuns();
};

void WritingConnectionSendTest::fiveProvidersReceiveWhatTheirServiceReads() {
    WritingFixture f;
    // One handler per path, each answering in the shape its provider uses. LM Studio and OpenAI
    // share a path here, so the configured service and the headers are what tell them apart.
    f.server.post("/api/chat", [](const auto&, auto& res) { answer(res, R"({"message":{"content":"ollama says"}})"); });
    f.server.post("/v1/chat/completions", [](const auto&, auto& res) { answer(res, chatReply); });
    f.server.post("/api/v1/chat/completions", [](const auto&, auto& res) { answer(res, chatReply); });
    f.server.post("/v1/messages", [](const auto&, auto& res) {
        answer(res, R"({"content":[{"type":"text","text":"anthropic says"}]})");
    });
    f.start();

    // The temperature field is a dotted path into the body, as in options.temperature for Ollama.
    // An empty one means that the body must not mention a temperature at all.
    const struct {
        ModelService service;
        const char* path;
        const char* text;
        const char* temperatureField;  // where the body carries the temperature, if it does
    } services[] = {
        {ModelService::ollama, "/api/chat", "ollama says", "options.temperature"},
        {ModelService::lmStudio, "/v1/chat/completions", "chat says", "temperature"},
        {ModelService::openAI, "/v1/chat/completions", "chat says", ""},
        {ModelService::anthropic, "/v1/messages", "anthropic says", ""},
        {ModelService::openRouter, "/api/v1/chat/completions", "chat says", "temperature"},
    };
    // The first prompt has quotes, a tab, a line break and letters outside ASCII, to exercise the
    // escaping; the second has no system text. Temperatures are repeated as text because the
    // spelling counts: 1.0 may not be sent as 1.
    const struct {
        quenbar::WritingPrompt prompt;
        const char* feature;
        const char* temperature;
    } prompts[] = {
        {{"Be brief.", "Hello «world»\n\t\"quoted\"", 45, 1.0, false}, "copilot", "1.0"},
        {{"", "{\"a\":1}", 800, 0.2, true}, "proofread", "0.2"},
        {{"Sys", "Text", 3000, 0.7, true}, "publishing:cover-copy", "0.7"},
    };
    // Collects one line per request: field, expected literal and body, separated by tabs. This
    // works because JSON escapes tabs and line breaks inside strings, so a compact body has none
    // of its own.
    QFile bodies(f.dir.filePath("bodies.txt"));
    QVERIFY(bodies.open(QIODevice::WriteOnly));
    for (const auto& s : services) {
        f.choose(s.service);
        // The key is saved with a line break at the end, which must be gone by the time it stands
        // in a header. The local services get a key too, so that its absence from their requests
        // means something.
        f.saveKey(s.service, "key-of-" + model_service::rawValue(s.service) + "\n");
        for (const auto& p : prompts) {
            const QString text = WritingFixture::text(f.send({p.prompt, p.feature, false, std::nullopt}));
            // A report's reply must be its report: plain words are refused after the exchange.
            if (QByteArray(p.feature) == "publishing:cover-copy")
                QCOMPARE(text, QString("!The model returned an incomplete report. Try again or choose another model."));
            else
                QCOMPARE(text, QString(s.text));
            // Only the newest request is examined, so this has to follow the send directly.
            const auto last = f.server.captured().back();
            QCOMPARE(last.path, std::string(s.path));
            QCOMPARE(last.header("Content-Type"), std::string("application/json"));
            QVERIFY(!last.has("Cookie"));
            const std::string key = "key-of-" + model_service::rawValue(s.service).toStdString();
            // The key travels in one place per provider: as a bearer token for OpenAI and
            // OpenRouter, in x-api-key for Anthropic, and nowhere for Ollama and LM Studio.
            const bool bearer = s.service == ModelService::openAI || s.service == ModelService::openRouter;
            const bool anthropic = s.service == ModelService::anthropic;
            QCOMPARE(last.header("Authorization"), bearer ? "Bearer " + key : std::string());
            // A missing header reads as an empty string, so only has can show that the header was
            // not sent at all.
            QCOMPARE(last.has("Authorization"), bearer);
            QCOMPARE(last.header("x-api-key"), anthropic ? key : std::string());
            QCOMPARE(last.has("x-api-key"), anthropic);
            QCOMPARE(last.header("anthropic-version"), anthropic ? std::string("2023-06-01") : std::string());
            bodies.write(QByteArray(s.temperatureField) + '\t' + (*s.temperatureField ? p.temperature : "") + '\t' +
                         QByteArray::fromStdString(last.body) + '\n');
        }
    }
    // Closing writes out what is still buffered, and the script must find every line.
    bodies.close();

    // Python's own reader judges the bodies: members in byte order at every depth, and the
    // temperature written as the float literal the provider expects.
    const char* script = R"(
import json, sys
def ordered(pairs):
    keys = [k for k, _ in pairs]
    if keys != sorted(keys, key=lambda k: k.encode()):
        sys.exit('keys out of order: %r' % keys)
    return dict(pairs)
for line in open(sys.argv[1], encoding='utf-8'):
    field, literal, body = line.rstrip('\n').split('\t', 2)
    value = json.loads(body, object_pairs_hook=ordered, parse_float=lambda s: ('float', s))
    if field:
        node = value
        for part in field.split('.'):
            node = node[part]
        if node != ('float', literal):
            sys.exit('temperature %r, expected %s' % (node, literal))
    elif 'temperature' in body:
        sys.exit('unexpected temperature: ' + body)
)";
    // Needs python3 on the path. The script turns each float into a pair holding its literal, so
    // 1.0 and 1 differ. When it objects, sys.exit prints the reason to standard error and ends
    // with code 1, which the last check reports.
    QProcess python;
    python.start("python3", {"-c", script, bodies.fileName()});
    QVERIFY(python.waitForFinished(30'000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

void WritingConnectionSendTest::redirectsAreTheReplyAndBigRepliesStopAtTheCap() {
    WritingFixture f;
    // The redirect leads to a target on the same server that would give a good answer, so
    // following it would show both in the text and in the count.
    f.server.post("/v1/chat/completions", [&](const auto&, auto& res) {
        res.status = 302;
        res.set_header("Location", f.server.origin() + "/target");
    });
    f.server.post("/target", [](const auto&, auto& res) { answer(res, chatReply); });
    // A client may repeat a redirected POST as a GET, so the target listens for both.
    f.server.get("/target", [](const auto&, auto& res) { answer(res, chatReply); });
    f.server.post("/v1/messages", [](const auto&, auto& res) {
        // 20 MB without a length: the reader has to stop it while it arrives.
        res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
            // Chunks of 64 KiB are sent until the offset reaches 20,000,000, which takes 306 of
            // them. The result of write is passed on, so the stream can end early once the reader
            // has gone.
            if (offset >= 20'000'000) return sink.done(), true;
            static const std::string chunk(64 * 1024, ' ');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    // This body is 9 MiB and is announced with its length, unlike the chunked one above.
    f.server.post("/api/v1/chat/completions", [](const auto&, auto& res) {
        res.set_content(std::string(9 * 1024 * 1024, ' '), "application/json");
    });
    f.start();

    const quenbar::WritingPrompt prompt{"", "x", 10, 0.2, false};
    // Without a saved key a cloud request fails before it is sent, so all three services get one
    // first.
    for (const ModelService service : {ModelService::openAI, ModelService::anthropic, ModelService::openRouter}) {
        f.choose(service);
        f.saveKey(service, "k");
    }
    f.choose(ModelService::openAI);
    // The redirect is taken as the final reply, and 302 has no message of its own, so the general
    // one with the number is used.
    QCOMPARE(WritingFixture::text(f.send({prompt, "chat", true, std::nullopt})),
             QString("!The provider could not complete the request (HTTP 302)."));
    QCOMPARE(f.server.count("/target"), 0);

    f.choose(ModelService::anthropic);
    // Both oversized replies end in the same message, whether or not the length was known
    // beforehand.
    QCOMPARE(WritingFixture::text(f.send({prompt, "chat", true, std::nullopt})),
             QString("!The provider returned an unreadable response."));
    f.choose(ModelService::openRouter);
    QCOMPARE(WritingFixture::text(f.send({prompt, "chat", true, std::nullopt})),
             QString("!The provider returned an unreadable response."));
}

void WritingConnectionSendTest::cloudAddressesAreCheckedBeforeAnyKey() {
    // Nothing is sent in this test: cloudUrl only checks an address and rewrites it. The three
    // base addresses are the same, so what is watched is the path that gets carried over.
    const ModelEndpoints fake{QUrl("http://127.0.0.1:9"), QUrl("http://127.0.0.1:9"), QUrl("http://127.0.0.1:9"), {}, {}, {}};
    // A null sent means that the address is refused. Refused are plain http, another provider's
    // host, a host that merely begins with the right name, a user name in the address, a port of
    // its own, text that is no URL, and a service that is not in the cloud.
    const struct {
        ModelService service;
        const char* url;
        const char* sent;
    } cases[] = {
        {ModelService::openAI, "https://api.openai.com/v1/chat/completions", "http://127.0.0.1:9/v1/chat/completions"},
        {ModelService::anthropic, "https://api.anthropic.com/v1/messages", "http://127.0.0.1:9/v1/messages"},
        {ModelService::openRouter, "https://openrouter.ai/api/v1/chat/completions",
         "http://127.0.0.1:9/api/v1/chat/completions"},
        {ModelService::openAI, "http://api.openai.com/v1/chat/completions", nullptr},
        {ModelService::openAI, "https://api.anthropic.com/v1/messages", nullptr},
        {ModelService::openAI, "https://api.openai.com.evil.example/v1/chat/completions", nullptr},
        {ModelService::openAI, "https://user@api.openai.com/v1/chat/completions", nullptr},
        {ModelService::openAI, "https://api.openai.com:8443/v1/chat/completions", nullptr},
        {ModelService::openAI, "not a url", nullptr},
        {ModelService::ollama, "http://127.0.0.1:11434/api/chat", nullptr},
    };
    for (const auto& c : cases) {
        const auto url = fake.cloudUrl(c.service, c.url);
        // Checked before url is used, since a refused address leaves it empty.
        QCOMPARE(url.has_value(), c.sent != nullptr);
        if (c.sent) QCOMPARE(url->toString(), QString(c.sent));
    }
    // The real endpoints leave a good address as it is.
    QCOMPARE(ModelEndpoints::standard().cloudUrl(ModelService::openAI, cases[0].url)->toString(), QString(cases[0].url));
}

void WritingConnectionSendTest::failuresOfTheRouteAndTheKeyBanner() {
    WritingFixture f;
    // The handler reads this for each request, so the provider can change its mind halfway through
    // the test.
    int anthropicStatus = 401;
    f.server.post("/v1/messages", [&](const auto&, auto& res) {
        res.status = anthropicStatus;
        res.set_content(R"({"content":[{"type":"text","text":"ok"}]})", "application/json");
    });
    f.start();
    // The same request is sent each time; only the configuration, the key and the server change,
    // so each message can be traced to one of them.
    const WritingRequest chat{{"", "x", 10, 0.2, false}, "copilot", true, std::nullopt};

    WritingConfiguration off = f.connection->configuration();
    // The configuration of a first launch is switched off, and that is reported before the service
    // or the key is looked at.
    QCOMPARE(WritingFixture::text(f.send(chat)), QString("!Turn on writing AI in AI settings."));

    f.choose(ModelService::anthropic);
    // Choosing the service through the fixture also gives consent, so it has to be withdrawn again
    // to reach this refusal.
    WritingConfiguration withoutConsent = f.connection->configuration();
    withoutConsent.allowedCloudService.reset();
    f.connection->setConfiguration(withoutConsent);
    QCOMPARE(WritingFixture::text(f.send(chat)), QString("!Allow this provider to receive manuscript text in AI settings."));

    // Chosen again to restore the consent, which leaves the missing key as the only obstacle.
    f.choose(ModelService::anthropic);
    QCOMPARE(WritingFixture::text(f.send(chat)), QString("!Save your API key in AI settings."));
    // None of the three refusals so far has reached the server.
    QCOMPARE(f.server.captured().size(), size_t(0));
    // The banner joins the service's name and the message, so it stays clear whose key is meant.
    QCOMPARE(f.connection->keyProblem().value_or(""), QString("Anthropic · Save your API key in AI settings."));

    f.saveKey(ModelService::anthropic, "k");
    QCOMPARE(WritingFixture::text(f.send(chat)),
             QString("!The provider declined the API key. Check the saved key and its access."));
    QCOMPARE(f.connection->keyProblem().value_or(""),
             QString("Anthropic · The provider declined the API key. Check the saved key and its access."));
    // A successful reply with the same key takes the banner down again.
    anthropicStatus = 200;
    QCOMPARE(WritingFixture::text(f.send(chat)), QString("ok"));
    QVERIFY(!f.connection->keyProblem());

    f.choose(ModelService::quenbar);
    QCOMPARE(WritingFixture::text(f.send(chat)), QString("!Sign in to Quenbar to use account credits."));

    // Nothing listens on the port once the server is gone.
    f.choose(ModelService::ollama);
    // The port in the configuration stays as it was, so the request goes to an address where
    // nobody answers.
    f.server.stop();
    QCOMPARE(WritingFixture::text(f.send(chat)),
             QString("!Couldn’t reach Ollama. Check that the service is running and the port is correct."));

    WritingConfiguration bad = f.connection->configuration();
    // The server is already gone, yet the message is about the model and not the connection: a
    // cloud model is refused before anything is sent.
    bad.setModel("llama:cloud");
    f.connection->setConfiguration(bad);
    QCOMPARE(WritingFixture::text(f.send(chat)), QString("!Choose a downloaded Ollama model for local writing."));
}

void WritingConnectionSendTest::localSchemasGoOnTheLongRoute() {
    WritingFixture f;
    // The model's whole answer is an empty object, which is valid JSON but not a valid report.
    // What comes back therefore depends on which checks are applied.
    f.server.post("/api/chat", [](const auto&, auto& res) { answer(res, R"({"message":{"content":"{}"}})"); });
    f.start();
    f.choose(ModelService::ollama);
    const quenbar::WritingPrompt prompt{"S", "P", 100, 0.2, true};
    // The empty object fails the report's own checks; under a caller's schema nothing is checked.
    QCOMPARE(WritingFixture::text(f.send({prompt, "publishing:cover-copy", false, std::nullopt})),
             QString("!The model returned an incomplete or invalid value for report.copies. Your previous report is still available."));
    const std::string body = f.server.captured().back().body;
    // The report's schema replaces "json" under "format", its keys in byte order.
    QVERIFY2(body.starts_with(R"({"format":{"additionalProperties":false,"properties":{"bestCopyIndex":)"), body.c_str());
    // The schema is added to the body and the messages are still sent with it.
    QVERIFY(body.find(R"("messages":[)") != std::string::npos);
    QCOMPARE(WritingFixture::text(f.send({prompt, "publishing:cover-copy", false, QString("{\"type\":\"object\"}")})),
             QString("{}"));

    // This feature has no report schema, so the format falls back to the plain word "json", and
    // the empty object is accepted because there is no report to hold it against.
    QCOMPARE(WritingFixture::text(f.send({prompt, "copilot", true, std::nullopt})), QString("{}"));
    QVERIFY(f.server.captured().back().body.starts_with(R"({"format":"json","messages")"));
}

void WritingConnectionSendTest::structuredRepliesPassTheReportChecks() {
    WritingFixture f;
    std::string content;
    f.server.post("/api/chat", [&](const auto&, auto& res) {
        // Built with Qt's JSON writer because the content is itself JSON: its quotes have to be
        // escaped to fit inside a string.
        const QByteArray body = QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", QString::fromStdString(content)}}}})
                                    .toJson(QJsonDocument::Compact);
        answer(res, body.toStdString());
    });
    f.start();
    f.choose(ModelService::ollama);
    const quenbar::WritingPrompt prompt{"S", "P", 100, 0.2, true};
    // One chapter's assessment, complete and valid, in which only the id varies. A refusal below
    // is therefore about which chapters are present and not about their fields.
    auto opening = [](const char* id) {
        return std::string(R"({"id":")") + id +
               R"(","openingType":"action","firstLine":"Run.","strength":7,"repetitive":false,"note":"Quick."})";
    };
    // Wraps the chapters in a full report and puts a few words in front, as a model might.
    auto reply = [](const std::string& chapters) {
        return R"(Here it is: {"chapters":[)" + chapters +
               R"(],"varietyScore":6,"dominantType":"action","repetitiveCount":0,"recommendation":"Vary it."})";
    };
    // The excerpts are the sample the model was shown. Given with the request, their ids c1 and c2
    // are what the reply must cover, each exactly once.
    quenbar::ManuscriptAiRequest manuscript;
    manuscript.excerpts = {{"c1", "One", "Run."}, {"c2", "Two", "Walk."}};
    WritingRequest request{prompt, "outline:opening-variety", false, std::nullopt, manuscript};

    const struct {
        std::string content;
        bool passes;
    } cases[] = {
        // Prose before the object is dropped: the reply is the validated object.
        {reply(opening("c1") + "," + opening("c2")), true},
        {reply(opening("c1")), false},                        // one chapter of the sample left out
        {reply(opening("c1") + "," + opening("c9")), false},  // a chapter outside the sample
        {reply(opening("c1") + "," + opening("c1")), false},  // one chapter assessed twice
    };
    for (const auto& c : cases) {
        content = c.content;
        const QString text = WritingFixture::text(f.send(request));
        // Compares two booleans: the text must start with "!" exactly when the case is not meant
        // to pass. The text itself is printed when this fails.
        QVERIFY2(text.startsWith('!') != c.passes, qPrintable(text));
        if (c.passes) QVERIFY2(text.startsWith(R"({"chapters":[)"), qPrintable(text));
    }
    // Without the prepared request only the shape is checked.
    content = reply(opening("c1"));
    // The same one-chapter reply that was refused above now passes, because there is no sample
    // left to compare its ids with.
    request.manuscriptRequest.reset();
    QVERIFY(!WritingFixture::text(f.send(request)).startsWith('!'));
}

void WritingConnectionSendTest::aChangedConfigurationCancelsWhatRuns() {
    WritingFixture f;
    // The pause keeps the request open long enough to change the configuration under it. The 401
    // that follows would normally raise the key banner.
    f.server.post("/v1/messages", [](const auto&, auto& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        res.status = 401;
    });
    f.start();
    f.choose(ModelService::anthropic);
    f.saveKey(ModelService::anthropic, "k");
    std::optional<WritingOutcome> outcome;
    f.connection->send({{"", "x", 10, 0.2, false}, "copilot", true, std::nullopt},
                       [&](const WritingOutcome& o) { outcome = o; });
    // Waits until the server has the request, so that the change below meets one that is really
    // under way and not one still being prepared.
    QVERIFY(WritingFixture::waitFor([&] { return f.server.count("/v1/messages") == 1; }));
    WritingConfiguration c = f.connection->configuration();
    // Any change will do: the delay has nothing to do with the provider, and the running request
    // is cancelled all the same.
    c.delay = 400;
    f.connection->setConfiguration(c);
    // No events are processed between the change and this check, so the callback has to run inside
    // setConfiguration itself.
    QVERIFY(outcome.has_value());
    QVERIFY(std::get<WritingFailure>(*outcome).cancelled());
    QCOMPARE(f.connection->runningRequests(), 0);
    // The refusal that arrives afterwards raises no banner.
    QTest::qWait(700);
    // The wait of 700 ms outlasts the handler's 500, so the late 401 has had time to arrive before
    // the banner is checked.
    QVERIFY(!f.connection->keyProblem());
}

QTEST_MAIN(WritingConnectionSendTest)
#include "writing_connection_send_test.moc"
