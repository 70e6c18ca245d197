// The stored writing configuration, what a change resets, and the errors' messages.

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "writing_fixture.h"

class WritingConfigurationTest : public QObject {
    Q_OBJECT
private slots:
    void firstLaunchAndStoredValues();
    void readiness();
    void aChangeIsStoredAndResetsWhatItMust();
    void creditsOnAndOff();
    void errorMessages();
};

void WritingConfigurationTest::firstLaunchAndStoredValues() {
    WritingFixture f;
    f.start();
    const WritingConfiguration c = f.connection->configuration();
    // With nothing stored the connection starts from a default-constructed configuration. Its
    // model and port come from the accessors: the JSON compared below has empty models and ports,
    // so the defaults are filled in on reading and are not stored.
    QCOMPARE(c, WritingConfiguration{});
    QCOMPARE(c.model(), QString("gemma3:4b"));
    QCOMPARE(c.port(), quint16(11434));
    QVERIFY(!c.isReady());
    QCOMPARE(f.connection->creditModelID(), QString("automatic"));
    // Both sides are parsed before they are compared, so the order of members and the spacing do
    // not count.
    QCOMPARE(QJsonDocument::fromJson(c.toJson()),
             QJsonDocument::fromJson(R"({"enabled":false,"service":"Ollama","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":800})"));

    // Leaving out delay is refused, while embeddingModels may be absent, null or a map of strings.
    // An unknown service name is refused both as the service and as the allowed cloud service, and
    // port 70000 is refused because a port ends at 65535.
    const struct {
        const char* json;
        bool reads;
    } cases[] = {
        {R"({"enabled":true,"service":"OpenAI","models":{"OpenAI":"gpt"},"ports":{},"autocomplete":false,"automatic":true,"delay":400})", true},
        {R"({"enabled":true,"service":"OpenAI","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":400,"lastPersonalService":null,"allowedCloudService":"OpenAI","backgroundChecks":true})", true},
        {R"({"enabled":true,"service":"Nobody","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":400})", false},
        {R"({"enabled":true,"service":"Ollama","models":{},"ports":{},"autocomplete":true,"automatic":true})", false},
        {R"({"enabled":"yes","service":"Ollama","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":1})", false},
        {R"({"enabled":true,"service":"Ollama","models":{},"ports":{"Ollama":70000},"autocomplete":true,"automatic":true,"delay":1})", false},
        {R"({"enabled":true,"service":"Ollama","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":1,"allowedCloudService":"Nobody"})", false},
        {R"({"enabled":true,"service":"Ollama","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":1,"embeddingModels":{"Ollama":"nomic-embed-text"}})", true},
        {R"({"enabled":true,"service":"Ollama","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":1,"embeddingModels":null})", true},
        {R"({"enabled":true,"service":"Ollama","models":{},"ports":{},"autocomplete":true,"automatic":true,"delay":1,"embeddingModels":{"Ollama":3}})", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        const auto read = WritingConfiguration::fromJson(c.json);
        QVERIFY2(read.has_value() == c.reads, c.json);
        // What was read must survive being written and read again, or a stored configuration would
        // drift with each change.
        if (read) QCOMPARE(WritingConfiguration::fromJson(read->toJson()), read);
    }
    // A damaged stored value stands for the defaults and stays stored until a change.
    f.defaults.setValue(WritingConnection::configurationKey, QByteArray("{broken"));
    // A second connection is built over the same settings, because the first one read its
    // configuration before the damaged value was put there.
    WritingConnection again(f.defaults, *f.secrets, f.fakeEndpoints());
    QCOMPARE(again.configuration(), WritingConfiguration{});
    QCOMPARE(f.defaults.value(WritingConnection::configurationKey).toByteArray(), QByteArray("{broken"));
}

void WritingConfigurationTest::readiness() {
    WritingConfiguration c;
    c.enabled = true;
    c.service = ModelService::lmStudio;
    // Being enabled is not enough: LM Studio has no model until one is set.
    QVERIFY(!c.isReady());
    // The white space around the name is trimmed, and the model is filed under the service's own
    // name, so each service keeps its choice when another is selected.
    c.setModel("  qwen \n");
    QCOMPARE(c.models.value("LM Studio"), QString("qwen"));
    QVERIFY(c.isReady());
    c.service = ModelService::openAI;
    c.setModel("gpt");
    // A cloud service also needs consent, given by naming it in allowedCloudService.
    QVERIFY(!c.isReady());
    c.allowedCloudService = ModelService::openAI;
    QVERIFY(c.isReady());
    // Consent covers one service. The one given to OpenAI does not carry over, so readiness is
    // lost until this service is named. It then becomes ready without a call to setModel.
    c.service = ModelService::quenbar;
    QVERIFY(!c.isReady());
    c.allowedCloudService = ModelService::quenbar;
    QVERIFY(c.isReady());
    // The on-device model never runs here, even when a stored choice names it.
    c.service = ModelService::appleIntelligence;
    QVERIFY(!c.isReady());
    QVERIFY(!model_service::offered().contains(ModelService::appleIntelligence));
    QCOMPARE(model_service::offered().size(), 6);
}

void WritingConfigurationTest::aChangeIsStoredAndResetsWhatItMust() {
    WritingFixture f;
    f.start();
    WritingConfiguration on = f.connection->configuration();
    on.enabled = true;
    f.connection->setConfiguration(on);
    // The stored value is removed so that a write by the next setConfiguration would show.
    f.defaults.remove(WritingConnection::configurationKey);
    QSignalSpy changed(f.connection.get(), &WritingConnection::configurationChanged);
    f.connection->setStatus(QString("busy"));
    f.connection->setKeyProblem(QString("OpenAI · x"));
    // Setting an equal configuration does nothing at all: no signal, no write, and the status
    // stays.
    f.connection->setConfiguration(f.connection->configuration());
    QCOMPARE(changed.count(), 0);
    QVERIFY(!f.defaults.contains(WritingConnection::configurationKey));
    QCOMPARE(f.connection->status(), std::optional<QString>("busy"));

    WritingConfiguration c = f.connection->configuration();
    // A change of delay alone is stored, signalled once and clears the status. The key problem
    // stays, because it concerns the service, and that is still the same.
    c.delay = 1600;
    f.connection->setConfiguration(c);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(WritingConfiguration::fromJson(f.defaults.value(WritingConnection::configurationKey).toByteArray()), c);
    QVERIFY(!f.connection->status());
    QVERIFY(f.connection->keyProblem());

    // Another service makes the key problem meaningless, so this change does clear it.
    c.service = ModelService::openAI;
    f.connection->setConfiguration(c);
    QVERIFY(!f.connection->keyProblem());

    // This is the value a first launch already reports, and it is written all the same: this
    // setter does not skip an equal value as setConfiguration does.
    f.connection->setCreditModelID("automatic");
    QCOMPARE(f.defaults.value(WritingConnection::creditModelKey).toString(), QString("automatic"));
}

void WritingConfigurationTest::creditsOnAndOff() {
    WritingFixture f;
    f.start();
    f.choose(ModelService::openAI);
    // Turning credits on changes the service and moves the consent with it in one step, so the two
    // cannot disagree.
    f.connection->useCredits(true);
    QCOMPARE(f.connection->configuration().service, ModelService::quenbar);
    QCOMPARE(f.connection->configuration().allowedCloudService, std::optional(ModelService::quenbar));
    // Turning credits off goes back to the service used before, but its earlier consent is not
    // restored. OpenAI has to be allowed again before the configuration is ready.
    f.connection->useCredits(false);
    QCOMPARE(f.connection->configuration().service, ModelService::openAI);
    QVERIFY(!f.connection->configuration().allowedCloudService);
}

void WritingConfigurationTest::errorMessages() {
    using K = ModelError::Kind;
    // An error is its kind, a code and, where the message needs one, a service name. Codes 401 and
    // 403 share a message, 404 and 429 have their own, and other rejections such as 402 and 500
    // fall through to the general one, which quotes the number.
    const struct {
        ModelError error;
        const char* message;
    } cases[] = {
        {{K::keychain, -25308}, "Keychain could not access the provider key (-25308)."},
        {{K::unavailable, 0, "LM Studio"}, "Couldn’t reach LM Studio. Check that the service is running and the port is correct."},
        {{K::rejected, 401}, "The provider declined the API key. Check the saved key and its access."},
        {{K::rejected, 403}, "The provider declined the API key. Check the saved key and its access."},
        {{K::rejected, 404}, "The model was not found. Choose an installed or available model in AI settings."},
        {{K::rejected, 429}, "The provider’s rate or spending limit was reached. Check your provider account."},
        {{K::rejected, 402}, "The provider could not complete the request (HTTP 402)."},
        {{K::rejected, 500}, "The provider could not complete the request (HTTP 500)."},
        {{K::noModels}, "No local models were found. Load a model in your local service and refresh."},
    };
    // QString reads these literals as UTF-8, so the curly apostrophes have to match exactly.
    for (const auto& c : cases) QCOMPARE(c.error.message(), QString(c.message));
}

QTEST_MAIN(WritingConfigurationTest)
#include "writing_configuration_test.moc"
