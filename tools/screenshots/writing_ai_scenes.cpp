// The writing-AI settings sheet for each kind of service, over throwaway preferences and
// an in-memory key store; a local model server is played by a socket on 127.0.0.1, the
// account service by the tests' fake one.

#include <QDir>
#include <QTcpServer>
#include <QVBoxLayout>

#include "Backstage.h"
#include "ForwardingSecretStore.h"
#include "OneReplyServer.h"
#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/fake_account_server.h"
#include "library/LibraryModel.h"
#include "scenes.h"
#include "shell/KeyProblemNotice.h"
#include "writing_ai/WritingAISettings.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Builds a switched-on connection for one service, with an empty key store of its own. A port of 0
// means none was given and leaves the configuration's own in place.
WritingConnection& connectionOf(Backstage& stage, ModelService service, const QString& model, quint16 port = 0) {
    auto& secrets = stage.keep(SecretStore::inMemory());
    auto& connection = stage.make<WritingConnection>(stage.prefs(), secrets, ModelEndpoints::standard());
    WritingConfiguration c;
    c.enabled = true;
    c.service = service;
    // The test is for null, not empty: QString() leaves the default model alone, while an empty
    // but non-null string would be set as the model.
    if (!model.isNull()) c.setModel(model);
    if (port) c.setPort(port);
    connection.setConfiguration(c);
    return connection;
}

WritingAISettings& sheetOf(Backstage& stage, WritingConnection& connection) {
    auto& sheet = stage.make<WritingAISettings>(connection);
    stage.show(sheet, std::nullopt);
    return sheet;
}

}  // namespace

QWidget& writingAiOllama(Backstage& stage) {
    // The listing mixes chat models with an embedding model, because the wait below needs both of
    // the sheet's lists to have something in them.
    auto& server = stage.make<OneReplyServer>(R"({"models":[{"name":"gemma3:4b"},{"name":"llama3.2:3b"},{"name":"nomic-embed-text:latest"},{"name":"qwen3:8b"}]})");
    auto& connection = connectionOf(stage, ModelService::ollama, "llama3.2:3b", server.serverPort());
    auto& sheet = sheetOf(stage, connection);
    waitFor([&] { return !sheet.models().isEmpty() && !sheet.embeddingModels().isEmpty(); }, "the installed models");
    settle();
    return sheet;
}

QWidget& writingAiLmStudioOffline(Backstage& stage) {
    // Nothing listens on a port just closed.
    quint16 port = 0;
    {
        QTcpServer probe;
        // With no port named, the system picks a free one. It has to be read inside the block,
        // since the probe closes at the brace and a closed server reports port 0.
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    auto& connection = connectionOf(stage, ModelService::lmStudio, QString(), port);
    auto& sheet = sheetOf(stage, connection);
    // The failure is what this scene shows, so it waits for the sheet to have a message rather
    // than for any models.
    waitFor([&] { return !sheet.message().isEmpty(); }, "the listing failure");
    settle();
    return sheet;
}

QWidget& writingAiOpenAi(Backstage& stage) {
    auto& connection = connectionOf(stage, ModelService::openAI, "gpt-4.1-mini");
    // Starts from the configuration connectionOf has just set, so the service, the model and the
    // enabled flag survive the second setConfiguration.
    WritingConfiguration c = connection.configuration();
    c.allowedCloudService = ModelService::openAI;
    c.automatic = false;
    connection.setConfiguration(c);
    return sheetOf(stage, connection);
}

QWidget& writingAiOpenRouter(Backstage& stage) {
    auto& connection = connectionOf(stage, ModelService::openRouter, "anthropic/claude-sonnet-4");
    // Called before the sheet is made, so the sheet is built on a connection where this has
    // already been started.
    connection.connectOpenRouter();
    return sheetOf(stage, connection);
}

QWidget& writingAiCredits(Backstage& stage) {
    auto& connection = connectionOf(stage, ModelService::quenbar, QString());
    return sheetOf(stage, connection);
}

// Runs a whole sign-in against the fake account server and then shows the settings of the
// signed-in workspace's connection, not one from connectionOf.
QWidget& writingAiCreditsBalance(Backstage& stage) {
    auto& server = stage.make<FakeAccountServer>();
    // The approval and the balance are set before the server starts, so they are in place for the
    // first request.
    server.approveAtPoll = 1;
    server.credits = 240;
    server.start();
    auto& secrets = stage.keep(SecretStore::inMemory());
    const std::string library = stage.path("account/library.sqlite").toStdString();
    // The library sits in a subfolder, which must exist before LibraryModel is given a path inside
    // it.
    QDir().mkpath(stage.path("account"));
    auto device = std::make_unique<LibraryModel>(library, stage.prefs(), stage.path("account/Backups").toStdString(),
                                                 nullptr, nullptr);
    const QUrl origin(QString::fromStdString(server.origin()));
    auto& ws = stage.make<AccountWorkspace>(std::move(device), stage.prefs(), library,
                                            new AccountTransport({origin, origin}), std::make_unique<ForwardingSecretStore>(secrets),
                                            false);
    // Replaces the lock check with one that answers false at once, so the sign-in does not depend
    // on the machine it runs on.
    ws.vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
    // The opener reports success without opening the address, so no browser appears; the approval
    // comes from the fake server.
    ws.beginSignIn([](const QUrl&) { return true; });
    waitFor([&] { return !ws.signingIn(); }, "the sign-in");
    // The wait ends when signing in stops, whether or not it worked, so cloud() is checked before
    // it is dereferenced below.
    if (!ws.cloud()) throw SceneError("the sign-in failed");
    WritingConnection& connection = ws.cloud()->writingAI();
    connection.useCredits(true);
    return sheetOf(stage, connection);
}

QWidget& keyProblemNotice(Backstage& stage) {
    auto& connection = connectionOf(stage, ModelService::anthropic, "claude-sonnet-4");
    // The wording after the service's name comes from ModelError itself, so the notice follows any
    // change to that message. It is set before the notice is built.
    connection.setKeyProblem(QStringLiteral("Anthropic · ") + ModelError{ModelError::Kind::rejected, 401}.message());
    auto& frame = stage.make<QWidget>();
    auto* column = new QVBoxLayout(&frame);
    column->addWidget(new KeyProblemNotice(stage.model(), connection, &frame));
    // The stretch takes the spare height, keeping the notice at the top of the frame at its
    // natural size.
    column->addStretch(1);
    stage.show(frame, QSize(900, 80));
    return frame;
}
