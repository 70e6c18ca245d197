#pragma once
// The one connection every AI feature sends through: the writer's chosen service with its
// settings and keys, the running requests, local model discovery and the OpenRouter
// sign-in. Main thread only; network waits happen in ModelHttp.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <quenbar/records.h>

#include "writing_ai_service/CreditWritingOptions.h"
#include "writing_ai_service/ModelEndpoints.h"
#include "writing_ai_service/ModelError.h"
#include "writing_ai_service/OpenRouterAuthorization.h"
#include "writing_ai_service/WritingConfiguration.h"

class AccountWorkspace;
class LibraryModel;
class ModelHttp;
class QSettings;
class SecretStore;

struct WritingRequest {
    quenbar::WritingPrompt prompt;
    // The feature or report id the request serves.
    QString feature;
    // Free text: no structured output, no schema.
    bool plainText = false;
    // A schema chosen by the caller instead of the report's own.
    std::optional<QString> schema;
    // The prepared report request, whose excerpts a structured reply must assess.
    std::optional<quenbar::ManuscriptAiRequest> manuscriptRequest;
    // The priced model an account-credit request runs; none for every other service.
    std::optional<CreditWritingModel> creditModel;
};

// The reply text, or how the request ended without one.
using WritingOutcome = std::variant<QString, WritingFailure>;

class WritingConnection : public QObject {
    Q_OBJECT
public:
    static constexpr const char* configurationKey = "quenbar.writingAI.v1";
    static constexpr const char* creditModelKey = "quenbar.writingAI.creditModel";
    static constexpr const char* keyService = "com.quenbar.writing-ai";

    WritingConnection(QSettings& defaults, SecretStore& secrets, ModelEndpoints endpoints, QObject* parent = nullptr);
    ~WritingConnection() override;

    WritingConfiguration configuration() const { return configuration_; }
    void setConfiguration(const WritingConfiguration& configuration);
    QString creditModelID() const { return creditModelID_; }
    void setCreditModelID(const QString& id);
    std::optional<QString> status() const { return status_; }
    void setStatus(const std::optional<QString>& status);
    std::optional<QString> keyProblem() const { return keyProblem_; }
    void setKeyProblem(const std::optional<QString>& problem);
    bool dismissedKeyProblem() const { return dismissedKeyProblem_; }
    void setDismissedKeyProblem(bool dismissed);
    // Switches between account credits and the writer's own service.
    void useCredits(bool on);
    // The account session that pays credit requests, and the library they are made for;
    // both are watched, not owned.
    void setAccount(AccountWorkspace* workspace, LibraryModel* libraryModel);
    AccountWorkspace* accountWorkspace() const;
    LibraryModel* libraryModel() const;

    // Sends one request; `done` runs later on the main thread, exactly once.
    using Done = std::function<void(const WritingOutcome&)>;
    QUuid send(const WritingRequest& request, Done done);
    void cancel(const QUuid& id);
    void cancelAllRequests();
    int runningRequests() const { return int(requests_.size()); }

    // Keys of the cloud services, kept in the secret service under their raw values.
    using KeyDone = std::function<void(const std::variant<QString, ModelError>&)>;
    void readProviderKey(ModelService service, KeyDone done);
    using SaveDone = std::function<void(const std::optional<ModelError>&)>;
    void saveProviderKey(const QString& key, ModelService service, SaveDone done);
    void removeProviderKey(ModelService service, SaveDone done);
    void noteKeyProblem(const WritingFailure& failure, ModelService service);

    // The account's price list of credit models; none when the service has none. Later, on
    // the main thread.
    using CatalogDone = std::function<void(const std::variant<std::optional<CreditWritingCatalog>, WritingFailure>&)>;
    void creditCatalog(CatalogDone done);

    // The sorted model names of the chosen local server; empty for other services.
    using ModelsDone = std::function<void(const std::variant<QStringList, WritingFailure>&)>;
    void localModels(ModelsDone done);
    // The embedding models the chosen local server lists, in its order, for meaning search;
    // empty for other services and for a server that lists none.
    void embeddingModels(ModelsDone done);
    // Whether the chosen model can take a whole manuscript at once; never fails.
    void hasWideContext(const WritingConfiguration& configuration, std::function<void(bool)> done);

    // Starts an OpenRouter sign-in: the page to open in the browser, or why it could not.
    std::variant<QUrl, QString> connectOpenRouter();
    // Finishes a sign-in from the address the browser came back with; others are ignored.
    void handleOpenRouterCallback(const QUrl& address);
    bool openRouterPending() const { return openRouterFlow_.has_value(); }

signals:
    void configurationChanged();
    void creditModelIDChanged();
    void statusChanged();
    void keyProblemChanged();
    void dismissedKeyProblemChanged();

private:
    struct Running;
    void run(const QUuid& id);
    void runCredits(const QUuid& id);
    void runHttp(const QUuid& id, std::optional<QString> schema);
    void post(const QUuid& id, const quenbar::WritingHttpRequest& request, bool longLocal,
              std::optional<QString> key);
    void complete(const QUuid& id, WritingOutcome outcome);
    static WritingOutcome validated(const WritingRequest& request, const std::string& reply);

    QSettings& defaults_;
    SecretStore& secrets_;
    ModelEndpoints endpoints_;
    ModelHttp* http_;
    WritingConfiguration configuration_;
    QString creditModelID_;
    std::optional<QString> status_;
    std::optional<QString> keyProblem_;
    bool dismissedKeyProblem_ = false;
    std::optional<OpenRouterAuthorization> openRouterFlow_;
    QHash<QUuid, std::shared_ptr<Running>> requests_;
    QPointer<AccountWorkspace> workspace_;
    QPointer<LibraryModel> libraryModel_;
};
