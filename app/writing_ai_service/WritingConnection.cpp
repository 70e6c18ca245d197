/*
 * Holds the writing settings in memory and stores changes in the preferences. The setters signal
 * only real changes. A new configuration also cancels requests and clears the status; if the
 * service differs or writing AI is off, the sign-in flow and the key problem are dropped too.
 * useCredits builds a complete configuration and sends it down the same path.
 */
#include "writing_ai_service/WritingConnection.h"

#include <QSettings>

#include "platform/ModelHttp.h"
#include "writing_ai_service/WritingConnectionRunning.h"

WritingConnection::WritingConnection(QSettings& defaults, SecretStore& secrets, ModelEndpoints endpoints, QObject* parent)
    : QObject(parent), defaults_(defaults), secrets_(secrets), endpoints_(std::move(endpoints)), http_(new ModelHttp(this)) {
    // A stored value that cannot be read stands for the defaults until the next change.
    configuration_ = WritingConfiguration::fromJson(defaults_.value(configurationKey).toByteArray())
                         .value_or(WritingConfiguration{});
    creditModelID_ = defaults_.value(creditModelKey, QStringLiteral("automatic")).toString();
}

WritingConnection::~WritingConnection() = default;

void WritingConnection::setConfiguration(const WritingConfiguration& configuration) {
    if (configuration == configuration_) return;
    // Copied before the assignment, because the comparison of services below needs the old value.
    const WritingConfiguration previous = configuration_;
    configuration_ = configuration;
    // Listeners run before the preferences are written, so they should read the new settings from
    // this object.
    emit configurationChanged();
    defaults_.setValue(configurationKey, configuration_.toJson());
    cancelAllRequests();
    if (configuration_.service != previous.service || !configuration_.enabled) {
        openRouterFlow_.reset();
        setKeyProblem(std::nullopt);
        setDismissedKeyProblem(false);
    }
    setStatus(std::nullopt);
}

void WritingConnection::setCreditModelID(const QString& id) {
    // Stored even when the value is unchanged, so choosing "automatic" explicitly is recorded
    // although it is also the default.
    defaults_.setValue(creditModelKey, id);
    if (id == creditModelID_) return;
    creditModelID_ = id;
    emit creditModelIDChanged();
}

void WritingConnection::setStatus(const std::optional<QString>& status) {
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
}

void WritingConnection::setKeyProblem(const std::optional<QString>& problem) {
    if (problem == keyProblem_) return;
    keyProblem_ = problem;
    emit keyProblemChanged();
}

void WritingConnection::setDismissedKeyProblem(bool dismissed) {
    if (dismissed == dismissedKeyProblem_) return;
    dismissedKeyProblem_ = dismissed;
    emit dismissedKeyProblemChanged();
}

void WritingConnection::useCredits(bool on) {
    WritingConfiguration next = configuration_;
    if (on) {
        // Turning credits on twice must not record Quenbar itself as the service to return to.
        // From Ollama, on stores Ollama here and off brings it back.
        if (configuration_.service != ModelService::quenbar) next.lastPersonalService = configuration_.service;
        next.enabled = true;
        next.service = ModelService::quenbar;
        next.allowedCloudService = ModelService::quenbar;
    } else {
        next.service = configuration_.lastPersonalService.value_or(ModelService::ollama);
        // Permission is withdrawn and not handed to the restored service, so a cloud service must
        // be allowed again before it is ready. The enabled switch keeps its value.
        next.allowedCloudService.reset();
    }
    setConfiguration(next);
}
