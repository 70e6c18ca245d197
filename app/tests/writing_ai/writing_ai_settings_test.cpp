// The writing-AI settings sheet: what each service shows, what a change of service
// withdraws, the key buttons, the installed-model and embedding-model pickers over a
// fake local server, and the credit block and price list as the account stands.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/fake_account_server.h"
#include "account/shared_secret_store.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "writing_ai/WritingAISettings.h"
#include "writing_ai_service/writing_fixture.h"

// Qt Test passes the values of a data column through QVariant, so an optional count must be a
// registered type before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(std::optional<int64_t>)

class WritingAISettingsTest : public QObject {
    Q_OBJECT
private slots:
    void serviceChangeWithdrawsConsentAndShowsItsBlock();
    void keyButtons();
    void installedModelsPicker();
    void embeddingModelPicker();
    // Qt Test pairs the two by name: it calls the _data function first, then runs the test once
    // for each row.
    void creditBlockFollowsTheAccount_data();
    void creditBlockFollowsTheAccount();

private:
    // Finds hidden widgets as well, so a non-null result says that the widget exists, not that it
    // shows. Visibility is checked separately.
    template <class T>
    static T* find(QWidget& sheet, const char* name) {
        return sheet.findChild<T*>(QString::fromLatin1(name));
    }
    // The provider box stores each service as an int. Setting the index does not send activated,
    // which Qt keeps for the user's own choice, so it is sent by hand.
    static void choose(WritingAISettings& sheet, ModelService service) {
        auto* provider = find<QComboBox>(sheet, "provider");
        const int index = provider->findData(int(service));
        provider->setCurrentIndex(index);
        emit provider->activated(index);
    }
};

void WritingAISettingsTest::serviceChangeWithdrawsConsentAndShowsItsBlock() {
    WritingFixture f;
    f.start();
    f.choose(ModelService::openAI);
    WritingAISettings sheet(*f.connection);
    sheet.show();
    QVERIFY(find<QCheckBox>(sheet, "consent")->isChecked());
    QVERIFY(find<QLineEdit>(sheet, "model-name")->isVisible());

    choose(sheet, ModelService::anthropic);
    // Consent is kept as the one service it was given to, not as a yes or no, so agreeing to
    // OpenAI cannot carry over to Anthropic.
    QVERIFY(!f.connection->configuration().allowedCloudService);
    QCOMPARE(find<QCheckBox>(sheet, "consent")->text(), QString("Allow manuscript text to be sent to Anthropic"));
    QVERIFY(!find<QCheckBox>(sheet, "consent")->isChecked());

    choose(sheet, ModelService::quenbar);
    // The two checks differ on purpose: the model name field is still there but hidden, while the
    // consent box no longer exists. Credits have a consent box of their own.
    QVERIFY(!find<QLineEdit>(sheet, "model-name")->isVisible());
    QVERIFY(!find<QCheckBox>(sheet, "consent"));
    QCOMPARE(find<QComboBox>(sheet, "provider")->count(), 6);

    choose(sheet, ModelService::openAI);
    find<QCheckBox>(sheet, "consent")->setChecked(true);
    QCOMPARE(f.connection->configuration().allowedCloudService, std::optional(ModelService::openAI));

    // The background checks' long label wraps, and a click on it switches them too.
    auto* checks = find<QCheckBox>(sheet, "background-checks");
    QCOMPARE(checks->accessibleName(), QString("Update chapter summaries and story bible suggestions after saving"));
    // The setting has three states. Here it has no value because the writer has not chosen yet;
    // switching it off at the end stores false, which is not the same as no value.
    QVERIFY(!f.connection->configuration().backgroundChecks);
    // The text is a separate label, the second item in the row beside the check box, so a click on
    // it reaches the box only if the sheet passes it on.
    auto* label = qobject_cast<QLabel*>(checks->parentWidget()->layout()->itemAt(1)->widget());
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(f.connection->configuration().backgroundChecks, std::optional(true));
    checks->click();
    QCOMPARE(f.connection->configuration().backgroundChecks, std::optional(false));
}

void WritingAISettingsTest::keyButtons() {
    WritingFixture f;
    f.start();
    f.choose(ModelService::openRouter);
    // An earlier key problem is set by hand, so the test can see that a saved key clears it.
    f.connection->setKeyProblem(QString("OpenRouter · Save your API key in AI settings."));
    WritingAISettings sheet(*f.connection);
    sheet.show();
    auto* save = find<StyledButton>(sheet, "save-key");
    auto* key = find<QLineEdit>(sheet, "api-key");
    QVERIFY(!save->isEnabled());
    // The button looks only at whether the field is empty, so three spaces enable it. The blank
    // key is then refused on saving, with a message.
    QTest::keyClicks(key, "   ");
    QVERIFY(save->isEnabled());
    save->click();
    QVERIFY(WritingFixture::waitFor([&] { return !sheet.message().isEmpty(); }));
    QCOMPARE(sheet.message(), QString("Save your API key in AI settings."));

    key->clear();
    QTest::keyClicks(key, " sk-or-typed ");
    save->click();
    QVERIFY(WritingFixture::waitFor([&] { return sheet.message() == "Key saved."; }));
    // The field is emptied after a save, so the key does not stay on the screen.
    QVERIFY(key->text().isEmpty());
    QVERIFY(!f.connection->keyProblem());

    find<StyledButton>(sheet, "remove-key")->click();
    QVERIFY(WritingFixture::waitFor([&] { return sheet.message() == "Key removed."; }));
}

void WritingAISettingsTest::installedModelsPicker() {
    WritingFixture f;
    // Out of order, with "b" twice, and without "c", the model chosen below. The picker must sort,
    // drop the repeat and add the chosen one: b, a, b becomes a, b, c.
    std::string models = R"({"models":[{"name":"b"},{"name":"a"},{"name":"b"}]})";
    // The handler holds a reference to models, so giving the string a new value changes what the
    // next refresh receives.
    f.server.get("/api/tags", [&](const auto&, auto& res) { res.set_content(models, "application/json"); });
    f.start();
    f.choose(ModelService::ollama, "c");
    WritingAISettings sheet(*f.connection);
    sheet.show();
    auto* picker = find<QComboBox>(sheet, "installed-models");
    // The list is asked for when the sheet opens and arrives later.
    QVERIFY(WritingFixture::waitFor([&] { return !sheet.models().isEmpty(); }));
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i) entries << picker->itemText(i);
    QCOMPARE(entries, QStringList({"a", "b", "c"}));
    QCOMPARE(picker->currentText(), QString("c"));
    QVERIFY(picker->isVisible());
    QVERIFY(sheet.message().isEmpty());

    // No models: an empty row and no message; a server that is gone: the listing sentence.
    models = R"({"models":[]})";
    find<StyledButton>(sheet, "refresh-models")->click();
    QVERIFY(WritingFixture::waitFor([&] { return !picker->isVisible(); }));
    // A message that should not come cannot be waited for, so this gives a late one 100 ms to
    // appear before the check.
    QTest::qWait(100);
    QVERIFY(sheet.message().isEmpty());
    f.server.stop();
    find<StyledButton>(sheet, "refresh-models")->click();
    QVERIFY(WritingFixture::waitFor([&] { return !sheet.message().isEmpty(); }));
    QCOMPARE(sheet.message(), QString("Start Ollama on this computer, load a model, then refresh."));

    // Return takes the typed port, then closes the sheet as "Done" does.
    auto* port = find<QLineEdit>(sheet, "local-port");
    port->setFocus();
    // With the old port selected the typed digits replace it; otherwise they would be added to it.
    port->selectAll();
    QTest::keyClicks(port, "5555");
    QTest::keyClick(port, Qt::Key_Return);
    QCOMPARE(f.connection->configuration().port(), quint16(5555));
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
}

void WritingAISettingsTest::embeddingModelPicker() {
    WritingFixture f;
    // One chat model and two embedding models, told apart by the family in their details. The
    // embedding list keeps the server's order, so nomic-embed-text stays ahead of all-minilm,
    // unlike the installed-model picker, which sorts.
    std::string models = R"({"models":[{"name":"gemma3:4b","details":{"family":"gemma3"}},)"
                         R"({"name":"nomic-embed-text:latest","details":{"family":"nomic-bert"}},)"
                         R"({"name":"all-minilm:latest","details":{"family":"bert"}}]})";
    f.server.get("/api/tags", [&](const auto&, auto& res) { res.set_content(models, "application/json"); });
    f.start();
    f.choose(ModelService::ollama, "gemma3:4b");
    WritingAISettings sheet(*f.connection);
    sheet.show();
    auto* picker = find<QComboBox>(sheet, "embedding-model");
    QVERIFY(WritingFixture::waitFor([&] { return !sheet.embeddingModels().isEmpty(); }));
    QCOMPARE(sheet.embeddingModels(), QStringList({"nomic-embed-text:latest", "all-minilm:latest"}));
    // The server's first serves until the writer picks one; nothing is stored for it.
    QCOMPARE(picker->currentText(), QString("nomic-embed-text:latest"));
    QVERIFY(picker->isVisible());
    // The box shows a model although the configuration holds none, so the shown text cannot be
    // taken as the writer's choice.
    QVERIFY(f.connection->configuration().embeddingModel().isEmpty());
    // Index 1 is all-minilm, the second of the two. As in choose(), the signal has to be sent by
    // hand.
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    QCOMPARE(f.connection->configuration().embeddingModel(), QString("all-minilm:latest"));
    // Reads the saved settings themselves. The choice is filed under the service's name, so it
    // belongs to Ollama alone.
    QVERIFY(QString::fromUtf8(f.defaults.value(WritingConnection::configurationKey).toByteArray())
                .contains(R"("embeddingModels":{"Ollama":"all-minilm:latest"})"));
    QCOMPARE(picker->currentText(), QString("all-minilm:latest"));

    // A server without one shows no row.
    models = R"({"models":[{"name":"gemma3:4b","details":{"family":"gemma3"}}]})";
    find<StyledButton>(sheet, "refresh-models")->click();
    QVERIFY(WritingFixture::waitFor([&] { return !picker->isVisible(); }));
    // The label is a widget of its own and must be hidden along with the picker.
    QVERIFY(!find<QLabel>(sheet, "embedding-model-label")->isVisible());
}

void WritingAISettingsTest::creditBlockFollowsTheAccount_data() {
    QTest::addColumn<std::optional<int64_t>>("credits");
    QTest::addColumn<QString>("balance");
    // A missing count and a count of 0 are opposites here: the first means no limit, the second an
    // empty balance. That is why the column is an optional and not a plain number.
    QTest::newRow("no count is unlimited") << std::optional<int64_t>() << "Unlimited Quenbar credits";
    QTest::newRow("zero") << std::optional<int64_t>(0) << "Quenbar balance · 0 credits";
    QTest::newRow("no grouping") << std::optional<int64_t>(12500) << "Quenbar balance · 12500 credits";
}

// Follows one account through three states: signed out, signed in but still on the library on this
// device, and in the web library. Only the last shows the balance, and each row of the data table
// runs through all three.
void WritingAISettingsTest::creditBlockFollowsTheAccount() {
    QFETCH(std::optional<int64_t>, credits);
    QFETCH(QString, balance);
    // The order of these locals matters, since they are destroyed from the last to the first: the
    // workspace goes before the secrets, the server, the preferences and the folder it was built
    // on.
    QTemporaryDir dir;
    QSettings prefs(dir.filePath("prefs.ini"), QSettings::IniFormat);
    FakeAccountServer server;
    server.approveAtPoll = 1;
    server.credits = credits;
    server.start();
    auto secrets = SecretStore::inMemory();
    const std::string path = dir.filePath("library.sqlite").toStdString();
    const QUrl origin(QString::fromStdString(server.origin()));
    AccountWorkspace ws(std::make_unique<LibraryModel>(path, prefs, dir.filePath("Backups").toStdString(), nullptr, nullptr),
                        prefs, path, new AccountTransport({origin, origin}), std::make_unique<SharedSecretStore>(*secrets),
                        true);
    // Answers the lock question with a fixed no, so the result does not depend on the state of the
    // computer running the test.
    ws.vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
    // Builds a sheet for one reading and drops it again. An empty string means there is no credit
    // block. The connection stays switched to credits afterwards.
    const auto blockText = [](WritingConnection& connection) {
        connection.useCredits(true);
        WritingAISettings sheet(connection);
        auto* block = find<QLabel>(sheet, "credit-block");
        return block ? block->text() : QString();
    };
    WritingConnection& device = ws.device().writingAI();
    QCOMPARE(blockText(device), QString("Sign in from Quenbar Account to use your web credit balance."));

    // Stands in for opening the browser: it reports success and opens nothing.
    ws.beginSignIn([](const QUrl&) { return true; });
    QVERIFY(QTest::qWaitFor([&] { return !ws.signingIn(); }, 20'000) && ws.signedIn());
    QVERIFY(ws.cloud());
    // Signing in alone does not change what the device library can use, so its block now asks for
    // a switch instead of a sign-in.
    QCOMPARE(blockText(device),
             QString("Switch to your Quenbar web library and open an editable project to use account credits."));

    WritingConnection& cloud = ws.cloud()->writingAI();
    cloud.useCredits(true);
    WritingAISettings sheet(cloud);
    sheet.show();
    QCOMPARE(find<QLabel>(sheet, "credit-block")->text(), balance);
    auto* consent = find<QCheckBox>(sheet, "credit-consent");
    // Switching to credits has already given the consent, so the box starts checked. Clearing it
    // takes the allowed service away, and checking it again puts Quenbar back.
    QVERIFY(consent->isChecked());
    consent->setChecked(false);
    QVERIFY(!cloud.configuration().allowedCloudService);
    consent->setChecked(true);
    QCOMPARE(cloud.configuration().allowedCloudService, std::optional(ModelService::quenbar));

    // The price list is asked for only while credits are chosen, signed in or not.
    cloud.useCredits(false);
    // Three outcomes stay apart: no value means no answer yet, an empty string means the list
    // came, and a text is the refusal.
    std::optional<QString> refused;
    cloud.creditCatalog([&](const auto& outcome) {
        const auto* failure = std::get_if<WritingFailure>(&outcome);
        refused = failure ? failure->message() : QString();
    });
    QVERIFY(WritingFixture::waitFor([&] { return refused.has_value(); }));
    QCOMPARE(*refused, QString("Sign in to Quenbar to use account credits."));
    // The server belongs to this run, so zero covers everything above as well: the refusal was
    // given without asking the server.
    QCOMPARE(server.count("GET", "/api/desktop/account/writing/models"), 0);
}

QTEST_MAIN(WritingAISettingsTest)
#include "writing_ai_settings_test.moc"
