// Connecting OpenRouter in the browser: the page with the PKCE challenge, the return
// address checked against the pending sign-in, and the code exchanged for a key.

#include <QJsonDocument>
#include <QJsonObject>

#include "platform/ModelHttp.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// A reply over 100,000 bytes ends as `tooLarge` and shows the unexpected-response status.
constexpr qint64 webClientCap = 100'000;

}  // namespace

std::variant<QUrl, QString> WritingConnection::connectOpenRouter() {
    // The flow is kept because the return address is later checked against it. Calling this again
    // replaces it, so an address coming back from the earlier page is then checked against the
    // newer flow.
    openRouterFlow_ = OpenRouterAuthorization::start(QDateTime::currentDateTimeUtc());
    setStatus(uiText("Complete the connection in your browser."));
    return openRouterFlow_->page(endpoints_.openRouterPage, endpoints_.maker);
}

void WritingConnection::handleOpenRouterCallback(const QUrl& address) {
    // An address meant for something else leaves both the status and the pending sign-in
    // untouched.
    if (!OpenRouterAuthorization::isReturnAddress(address)) return;
    // With another service chosen, the return is ignored but the flow stays pending, so it can
    // still be finished after switching back.
    if (configuration_.service != ModelService::openRouter || !openRouterFlow_) return;
    const auto checked = openRouterFlow_->exchange(address, QDateTime::currentDateTimeUtc());
    if (const auto* refusal = std::get_if<OpenRouterAuthorization::Refusal>(&checked)) {
        // The sign-in stays pending, so a correct return address can still finish it.
        return setStatus(OpenRouterAuthorization::message(*refusal));
    }
    // This must come before the request is sent. The reply handler takes a pending flow as the
    // sign of a newer sign-in, so leaving this one set would make it drop its own answer. It also
    // means the same return address arriving twice starts one exchange, not two.
    openRouterFlow_.reset();

    QJsonObject body;
    const auto& fields = std::get<QMap<QString, QString>>(checked);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) body[it.key()] = it.value();
    ModelHttp::Request request;
    request.method = "POST";
    request.url = endpoints_.openRouterKeys;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.limits = {25'000, 60'000, webClientCap};
    http_->send(request, [this](const ModelHttp::Reply& reply) {
        // A sign-in started again, or another service chosen, makes this answer stale.
        if (configuration_.service != ModelService::openRouter || openRouterFlow_) return;
        using O = ModelHttp::Reply::Outcome;
        if (reply.outcome == O::tooLarge) return setStatus(uiText("The service returned an unexpected response."));
        if (reply.outcome != O::response) return setStatus(reply.error);
        if (reply.status < 200 || reply.status > 299)
            return setStatus(
                uiFormat("The Quenbar service returned HTTP {code}. Try again later.", {{"code", QString::number(reply.status)}}));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError) return setStatus(error.errorString());
        if (!document.isObject()) return setStatus(uiText("The service returned an unexpected response."));
        const QJsonValue key = document.object().value("key");
        // A missing, non-text or empty key stops here. One made of spaces passes, and
        // `saveProviderKey` then turns it down after trimming.
        if (!key.isString() || key.toString().isEmpty())
            return setStatus(ModelError{ModelError::Kind::invalidResponse}.message());
        // The status says connected only once the secret store has answered without a failure;
        // until then the browser message stays.
        saveProviderKey(key.toString(), ModelService::openRouter, [this](const std::optional<ModelError>& failed) {
            setStatus(failed ? failed->message() : uiText("OpenRouter is connected. Your key is saved in Keychain."));
        });
    });
}
