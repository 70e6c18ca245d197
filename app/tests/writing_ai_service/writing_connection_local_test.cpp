// Local model discovery and the context probe against fake Ollama and LM Studio servers.

#include <QTcpServer>
#include <QTest>

#include "writing_fixture.h"

class WritingConnectionLocalTest : public QObject {
    Q_OBJECT
private slots:
    void installedModelsOfBothServers();
    void probeReadsAtMostItsCap();
    void probeOfASilentServerIsNo();
    void servicesThatNeedNoProbe();

private:
    // Flattens the three possible ends into one string: names joined by commas, a failure's
    // message after "!", or "no answer" when the wait ran out. An empty list gives an empty string
    // and so differs from a failure.
    static QString listed(WritingFixture& f) {
        std::optional<std::variant<QStringList, WritingFailure>> result;
        f.connection->localModels([&](const auto& r) { result = r; });
        WritingFixture::waitFor([&] { return result.has_value(); });
        if (!result) return "no answer";
        if (const auto* names = std::get_if<QStringList>(&*result)) return names->join(',');
        return "!" + std::get<WritingFailure>(*result).message();
    }
    // Stays nullopt when no answer came in time, so a probe that hangs cannot pass for one that
    // said no.
    static std::optional<bool> wide(WritingFixture& f) {
        std::optional<bool> result;
        f.connection->hasWideContext(f.connection->configuration(), [&](bool w) { result = w; });
        WritingFixture::waitFor([&] { return result.has_value(); });
        return result;
    }
};

void WritingConnectionLocalTest::installedModelsOfBothServers() {
    WritingFixture f;
    // The handlers refer to these variables and read them for each request, so the test changes a
    // reply by assigning to them between calls.
    std::string ollama, lmStudio;
    int status = 200;
    f.server.get("/api/tags", [&](const auto&, auto& res) {
        res.status = status;
        res.set_content(ollama, "application/json");
    });
    f.server.get("/v1/models", [&](const auto&, auto& res) { res.set_content(lmStudio, "application/json"); });
    f.start();

    f.choose(ModelService::ollama);
    // Two of the five remain, sorted by name. The names ending in "cloud" and the entry with a
    // remote_host are dropped, since those models do not run on this machine.
    ollama = R"({"models":[{"name":"zeta:7b"},{"name":"big-cloud"},{"name":"gpt:cloud"},{"name":"remote","remote_host":"x"},{"name":"alpha"}]})";
    QCOMPARE(listed(f), QString("alpha,zeta:7b"));
    // A list that is empty after the filtering fails like one that was empty from the start.
    ollama = R"({"models":[{"name":"big-cloud"}]})";
    QCOMPARE(listed(f), QString("!No local models were found. Load a model in your local service and refresh."));
    status = 404;
    QCOMPARE(listed(f), QString("!The model was not found. Choose an installed or available model in AI settings."));

    f.choose(ModelService::lmStudio);
    // The entry without an id is passed over and does not spoil the rest of the list.
    lmStudio = R"({"data":[{"id":"qwen"},{}]})";
    QCOMPARE(listed(f), QString("qwen"));
    lmStudio = R"({"data":[]})";
    QCOMPARE(listed(f), QString("!No local models were found. Load a model in your local service and refresh."));

    // A cloud service has no local models to list, which is an empty answer and not a failure.
    f.choose(ModelService::openAI);
    QCOMPARE(listed(f), QString(""));
}

void WritingConnectionLocalTest::probeReadsAtMostItsCap() {
    WritingFixture f;
    std::string reply;
    f.server.get("/api/ps", [&](const auto&, auto& res) { res.set_content(reply, "application/json"); });
    f.start();
    f.choose(ModelService::ollama, "m");
    const std::string list = R"({"models":[{"name":"m","context_length":32768}]})";
    // Padded with white space to exactly the cap, then one byte over it.
    reply = list + std::string(262'144 - list.size(), ' ');
    QCOMPARE(wide(f), std::optional<bool>(true));
    // The added space leaves the JSON valid and the model as wide as before, so only the size can
    // turn the answer into a no.
    reply += ' ';
    QCOMPARE(wide(f), std::optional<bool>(false));
    // This reply is well under the cap; here 4,096 tokens of context are too few, where 32,768
    // were enough.
    reply = R"({"models":[{"name":"m","context_length":4096}]})";
    QCOMPARE(wide(f), std::optional<bool>(false));
}

void WritingConnectionLocalTest::probeOfASilentServerIsNo() {
    WritingFixture f;
    f.start();
    // Listens on a free port and never writes a reply, so the probe has to give up by itself
    // before the test's own wait does.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    WritingConfiguration c = f.connection->configuration();
    c.enabled = true;
    c.service = ModelService::lmStudio;
    c.setModel("m");
    c.setPort(silent.serverPort());
    f.connection->setConfiguration(c);
    QCOMPARE(wide(f), std::optional<bool>(false));
}

void WritingConnectionLocalTest::servicesThatNeedNoProbe() {
    WritingFixture f;
    f.start();
    // The answer follows from the service: yes for Anthropic and for Quenbar, no for OpenRouter.
    f.choose(ModelService::anthropic);
    QCOMPARE(wide(f), std::optional<bool>(true));
    f.choose(ModelService::quenbar);
    QCOMPARE(wide(f), std::optional<bool>(true));
    f.choose(ModelService::openRouter);
    QCOMPARE(wide(f), std::optional<bool>(false));
    f.choose(ModelService::ollama);
    WritingConfiguration c = f.connection->configuration();
    // Port 0 is no address a request could go to, and the probe still has to answer, with a no.
    c.setPort(0);
    f.connection->setConfiguration(c);
    QCOMPARE(wide(f), std::optional<bool>(false));
}

QTEST_MAIN(WritingConnectionLocalTest)
#include "writing_connection_local_test.moc"
