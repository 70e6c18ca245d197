// Sending one request: the checks of the configuration, the route by service, the key of
// a cloud service, and the mapping of what came back.

#include <QJsonDocument>
#include <QStringDecoder>
#include <QTimer>

#include <quenbar/bindings.h>

#include "platform/ModelHttp.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"
#include "writing_ai_service/WritingConnectionRunning.h"

namespace {

constexpr int standardIdleMs = 60'000;
constexpr int standardTotalMs = 600'000;
// Thirty minutes, which `post` uses for both the idle and the total limit. A local model can work
// for many minutes before it sends a byte, and the usual 60-second idle limit would cut it off.
constexpr int longLocalMs = 1'800'000;
constexpr qint64 replyCap = 8 * 1024 * 1024;

std::optional<QString> utf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The result has to be stored as a `QString` before `hasError` is asked: `decode` returns a
    // proxy, and the bytes are decoded when it is converted.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Ollama takes the schema itself under "format". The core's body lists its keys in byte
// order, so "format", when present, is the first member.
std::optional<QByteArray> withOllamaSchema(const QByteArray& body, const QString& schema, QString& jsonError) {
    // There are three results: none when the body is not a JSON object, an empty array with
    // `jsonError` filled when the schema does not parse, and otherwise the new body. The caller
    // must test them in that order.
    if (!QJsonDocument::fromJson(body).isObject()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(schema.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        jsonError = error.errorString();
        return QByteArray();
    }
    const QByteArray format = "{\"format\":" + parsed.toJson(QJsonDocument::Compact);
    static const QByteArray jsonFormat = "{\"format\":\"json\"";
    // With the schema {"type":"object"}, the body {"format":"json","model":"m"} loses its first 16
    // characters and becomes {"format":{"type":"object"},"model":"m"}.
    if (body.startsWith(jsonFormat)) return format + body.mid(jsonFormat.size());
    // Without a format member just the opening brace is cut, so {"model":"m"} becomes
    // {"format":{"type":"object"},"model":"m"}. The added comma needs a body with at least one
    // member.
    return format + ',' + body.mid(1);
}

}  // namespace

QUuid WritingConnection::send(const WritingRequest& request, Done done) {
    const QUuid id = QUuid::createUuid();
    auto running = std::make_shared<Running>();
    running->request = request;
    // The request keeps the settings of this moment. Changing them while it runs does not redirect
    // it, and `complete` compares the two to notice the change.
    running->snapshot = configuration_;
    running->done = std::move(done);
    requests_.insert(id, running);
    // Every outcome arrives later, so a caller never sees its callback run inside `send`.
    QTimer::singleShot(0, this, [this, id] { run(id); });
    return id;
}

// Taking the entry out first is what keeps `done` to a single call: a key or reply that arrives
// later finds the id gone and stops. Unlike other outcomes, this one reaches the caller before the
// method returns.
void WritingConnection::cancel(const QUuid& id) {
    const auto running = requests_.take(id);
    if (!running) return;
    running->cancelled = true;
    // The number is 0 until `post` has sent something. A request still waiting for its turn or for
    // its key has no exchange to stop.
    if (running->exchange) http_->cancel(running->exchange);
    running->done(WritingFailure::cancellation());
}

void WritingConnection::cancelAllRequests() {
    // The ids are copied because `cancel` removes entries from the hash during the loop. A request
    // that a callback sends meanwhile is not in the copy and keeps running.
    const auto ids = requests_.keys();
    for (const QUuid& id : ids) cancel(id);
}

// Checks the settings before any key is read or anything is sent, then picks the route. A request
// cancelled before its turn is no longer in the hash, and the method returns at once.
void WritingConnection::run(const QUuid& id) {
    const auto running = requests_.value(id);
    if (!running) return;
    const WritingConfiguration& c = running->snapshot;
    const WritingRequest& r = running->request;
    if (!c.enabled) return complete(id, WritingFailure::of({ModelError::Kind::disabled}));
    // A schema of the caller's own is not run on account credits; the request ends as a
    // cancellation, not as an error.
    if (r.schema && c.service == ModelService::quenbar) return complete(id, WritingFailure::cancellation());
    // Consent covers one named cloud service. Having allowed OpenRouter does not let a request go
    // to Anthropic after a switch.
    if (!model_service::onThisComputer(c.service) && c.allowedCloudService != c.service)
        return complete(id, WritingFailure::of({ModelError::Kind::consent}));
    if (c.service == ModelService::quenbar) return runCredits(id);
    if (c.service == ModelService::appleIntelligence)
        return complete(id, WritingFailure::passed(WritingFailure::Source::onDevice,
                                                   uiText("The on-device model requires a Mac with Apple silicon.")));
    std::optional<QString> schema = r.schema;
    if (!schema && !r.plainText) {
        // A schema from the caller wins and its reply is not checked by the core. Plain text gets
        // no schema. Otherwise the feature's core schema is used and validation switched on; a
        // feature without one is sent with no schema and its reply is returned as parsed.
        if (const auto core = quenbar::bindings::generationSchema(r.feature.toStdString())) {
            schema = QString::fromStdString(*core);
            running->validate = true;
        }
    }
    runHttp(id, schema);
}

// A reply shaped by the core's own schema is checked by the core before anyone reads it.
WritingOutcome WritingConnection::validated(const WritingRequest& request, const std::string& reply) {
    try {
        const std::string feature = request.feature.toStdString();
        // The text the core returns replaces the raw reply, and both the chapter check and the
        // caller work with that version.
        std::string text = quenbar::bindings::aiReportValidateAnalysis(feature, reply);
        if (request.manuscriptRequest) {
            std::vector<std::string> ids;
            for (const auto& excerpt : request.manuscriptRequest->excerpts) ids.push_back(excerpt.id);
            // The return value is not used: an objection shows itself as a `CoreError`, which
            // becomes the failure below.
            quenbar::bindings::aiReportCheckChapters(feature, text, ids);
        }
        return QString::fromStdString(text);
    } catch (const quenbar::CoreError& e) {
        return WritingFailure::passed(WritingFailure::Source::core, QString::fromUtf8(e.what()));
    }
}

void WritingConnection::runHttp(const QUuid& id, std::optional<QString> schema) {
    // The entry is not tested for null because `run` has just found it and calls this in the same
    // turn. A new caller must give the same guarantee.
    const auto running = requests_.value(id);
    const WritingConfiguration& c = running->snapshot;
    const WritingRequest& r = running->request;
    quenbar::WritingHttpRequest request;
    try {
        std::optional<std::string> coreSchema;
        if (schema) coreSchema = schema->toStdString();
        request = quenbar::bindings::modelRequest(*model_service::provider(c.service), c.model().toStdString(), c.port(),
                                                  r.prompt, r.feature.toStdString(), coreSchema);
    } catch (const quenbar::CoreError& e) {
        return complete(id, WritingFailure::passed(WritingFailure::Source::core, QString::fromUtf8(e.what())));
    }
    const bool local = model_service::isLocal(c.service);
    // Example: a report with a schema on LM Studio gets the long limits, a plain-text request on
    // the same server gets the standard ones, and "bible-scan" gets the long ones even without a
    // schema.
    const bool longLocal = local && (schema.has_value() || r.feature == QLatin1String("bible-scan"));
    // Only Ollama's body is rewritten; other services get the core's body unchanged.
    if (longLocal && c.service == ModelService::ollama && schema) {
        QString jsonError;
        const auto body = withOllamaSchema(QByteArray::fromStdString(request.body), *schema, jsonError);
        if (!body) return complete(id, WritingFailure::of({ModelError::Kind::invalidResponse}));
        if (!jsonError.isEmpty()) return complete(id, WritingFailure::passed(WritingFailure::Source::core, jsonError));
        request.body = body->toStdString();
    }
    if (local) return post(id, request, longLocal, std::nullopt);

    // A key goes to its own service only: the address is checked before the key is read.
    const auto url = endpoints_.cloudUrl(c.service, QString::fromStdString(request.url));
    if (!url) return complete(id, WritingFailure::of({ModelError::Kind::invalidResponse}));
    // The checked address replaces the core's, so `post` sends the key to exactly the address that
    // passed. It is fully encoded because `post` parses it again in strict mode.
    request.url = url->toString(QUrl::FullyEncoded).toStdString();
    // The request is captured by value, since the local one is gone if the secret store answers
    // after this method has returned.
    readProviderKey(c.service, [this, id, request](const std::variant<QString, ModelError>& key) {
        // The request may have been cancelled during the key read; its caller then already has an
        // outcome, and nothing must be sent.
        if (!requests_.contains(id)) return;
        if (const auto* error = std::get_if<ModelError>(&key)) return complete(id, WritingFailure::of(*error));
        post(id, request, false, std::get<QString>(key));
    });
}

void WritingConnection::post(const QUuid& id, const quenbar::WritingHttpRequest& request, bool longLocal,
                             std::optional<QString> key) {
    const auto running = requests_.value(id);
    const ModelService service = running->snapshot.service;
    ModelHttp::Request http;
    http.method = "POST";
    http.url = QUrl(QString::fromStdString(request.url), QUrl::StrictMode);
    http.body = QByteArray::fromStdString(request.body);
    http.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (key) {
        // Anthropic takes the key in its own header and requires a version header beside it; the
        // other cloud services take a bearer token. Local requests come without a key and get
        // neither.
        if (service == ModelService::anthropic) {
            http.headers.append(qMakePair(QByteArray("x-api-key"), QByteArray(key->toUtf8())));
            http.headers.append(qMakePair(QByteArray("anthropic-version"), QByteArray("2023-06-01")));
        } else {
            http.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer " + key->toUtf8())));
        }
    }
    http.limits = {longLocal ? longLocalMs : standardIdleMs, longLocal ? longLocalMs : standardTotalMs, replyCap};
    // The exchange number is stored so that `cancel` can stop the transfer.
    running->exchange = http_->send(http, [this, id, service, longLocal, running](const ModelHttp::Reply& reply) {
        if (!requests_.contains(id)) return;
        using O = ModelHttp::Reply::Outcome;
        const bool local = model_service::isLocal(service);
        switch (reply.outcome) {
            case O::cancelled: return complete(id, WritingFailure::cancellation());
            case O::tooLarge: return complete(id, WritingFailure::of({ModelError::Kind::invalidResponse}));
            // A timeout has three readings: a long local request gets its own error, another local
            // request counts as the server being unavailable, and a cloud request reports the
            // transport's text, or a stock sentence if that is empty.
            case O::timedOut:
                if (longLocal) return complete(id, WritingFailure::of({ModelError::Kind::localReportTimedOut}));
                [[fallthrough]];
            case O::failed:
                if (local)
                    return complete(id, WritingFailure::of({ModelError::Kind::unavailable, 0, model_service::rawValue(service)}));
                return complete(id, WritingFailure::passed(WritingFailure::Source::transport,
                                                           reply.error.isEmpty() ? uiText("The request timed out.") : reply.error));
            case O::response: break;
        }
        if (reply.status < 200 || reply.status > 299)
            return complete(id, WritingFailure::of({ModelError::Kind::rejected, reply.status}));
        const auto text = utf8(reply.body);
        if (!text) return complete(id, WritingFailure::of({ModelError::Kind::invalidResponse}));
        std::string parsed;
        try {
            parsed = quenbar::bindings::modelReplyParse(*model_service::provider(service), text->toStdString());
        } catch (const quenbar::CoreError& e) {
            return complete(id, WritingFailure::passed(WritingFailure::Source::core, QString::fromUtf8(e.what())));
        }
        if (running->validate) return complete(id, validated(running->request, parsed));
        complete(id, QString::fromStdString(parsed));
    });
}

// Ends a request with its outcome. The entry is removed first, so a second call for the same id
// does nothing, and `done` runs last, when the banner is up to date and the request no longer
// counts as running. A callback can therefore send again straight away.
void WritingConnection::complete(const QUuid& id, WritingOutcome outcome) {
    const auto running = requests_.take(id);
    if (!running) return;
    const bool changed = configuration_ != running->snapshot;
    if (std::holds_alternative<QString>(outcome)) {
        if (changed) {
            // A reply made under settings that have since changed is withheld: if the writer
            // switches models halfway, a good answer from the old one arrives as a cancellation. A
            // failure is passed on as it is, but does not touch the key banner.
            outcome = WritingFailure::cancellation();
        } else if (!model_service::onThisComputer(running->snapshot.service)) {
            // A cloud reply shows that the service accepts requests again, so the banner goes.
            // Clearing the dismissal too lets a later refusal show it once more.
            setKeyProblem(std::nullopt);
            setDismissedKeyProblem(false);
        }
    } else if (!changed) {
        noteKeyProblem(std::get<WritingFailure>(outcome), running->snapshot.service);
    }
    running->done(outcome);
}
