// What the writer's local model server offers: its installed models for the picker, its
// embedding models for meaning search, and whether the loaded model takes a whole manuscript.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <optional>

#include <quenbar/bindings.h>

#include "platform/ModelHttp.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

constexpr qint64 listCap = 8 * 1024 * 1024;
constexpr qint64 probeCap = 262'144;

QUrl localAddress(const WritingConfiguration& c, const char* ollamaPath, const char* lmStudioPath) {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2")
                    .arg(c.port())
                    .arg(QLatin1String(c.service == ModelService::ollama ? ollamaPath : lmStudioPath)),
                QUrl::StrictMode);
}

// Matches the end of the name only: "big:120b-cloud" is taken for a model that runs elsewhere,
// while "cloud-tiny:7b" is not.
bool cloudName(const QString& name) { return name.endsWith(":cloud") || name.endsWith("-cloud"); }

QStringList namesIn(ModelService service, const QJsonObject& top) {
    QStringList names;
    const bool ollama = service == ModelService::ollama;
    const QJsonValue list = top.value(ollama ? "models" : "data");
    if (!list.isArray()) return names;
    const QJsonArray entries = list.toArray();
    for (const QJsonValue& entry : entries) {
        // One entry that is not an object discards the whole list, and `localModels` then reports
        // that there are no models. An object that merely lacks a usable name is skipped on its
        // own further down.
        if (!entry.isObject()) return {};
    }
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (ollama) {
            // Ollama can list models that run on another host. These fields give them away even
            // when the name has no cloud ending.
            if (entry.contains("remote_model") || entry.contains("remote_host")) continue;
            const QJsonValue name = entry.value("name");
            if (name.isString() && !cloudName(name.toString())) names.append(name.toString());
        } else if (entry.value("id").isString()) {
            names.append(entry.value("id").toString());
        }
    }
    return names;
}

// Why a model listing's reply has no body to read, if it has none.
std::optional<WritingFailure> listingFailure(const ModelHttp::Reply& reply) {
    using O = ModelHttp::Reply::Outcome;
    if (reply.outcome == O::tooLarge) return WritingFailure::of({ModelError::Kind::invalidResponse});
    // Cancelled, timed-out and failed exchanges all end here with the transport's own error text.
    if (reply.outcome != O::response) return WritingFailure::passed(WritingFailure::Source::transport, reply.error);
    if (reply.status < 200 || reply.status > 299) return WritingFailure::of({ModelError::Kind::rejected, reply.status});
    return std::nullopt;
}

}  // namespace

void WritingConnection::localModels(ModelsDone done) {
    const WritingConfiguration c = configuration_;
    // For a service that is not local, `done` runs before this method returns; otherwise it runs
    // when the reply arrives.
    if (!model_service::isLocal(c.service)) return done(QStringList());
    ModelHttp::Request request;
    request.url = localAddress(c, "api/tags", "v1/models");
    request.limits = {60'000, 600'000, listCap};
    // The service is captured with the request, because the writer may choose another before the
    // reply comes and the list must be read in the format it was asked for.
    http_->send(request, [service = c.service, done = std::move(done)](const ModelHttp::Reply& reply) {
        if (auto failure = listingFailure(reply)) return done(*failure);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError)
            return done(WritingFailure::passed(WritingFailure::Source::transport, error.errorString()));
        // Valid JSON that is not an object becomes an empty object here, so a reply of [] ends as
        // `noModels` and not as a parse error.
        QStringList names = namesIn(service, document.object());
        if (names.isEmpty()) return done(WritingFailure::of({ModelError::Kind::noModels}));
        // The order is by character code, so "Zeta" comes before "alpha".
        std::sort(names.begin(), names.end());
        done(names);
    });
}

void WritingConnection::embeddingModels(ModelsDone done) {
    const WritingConfiguration c = configuration_;
    if (!model_service::isLocal(c.service)) return done(QStringList());
    // The optional is opened without a test, which relies on the local check above: each local
    // service must have a core provider.
    const auto provider = *model_service::provider(c.service);
    ModelHttp::Request request;
    request.url = QUrl(QString::fromStdString(quenbar::bindings::embeddingModelsUrl(provider, c.port())), QUrl::StrictMode);
    request.limits = {60'000, 600'000, listCap};
    http_->send(request, [provider, done = std::move(done)](const ModelHttp::Reply& reply) {
        if (auto failure = listingFailure(reply)) return done(*failure);
        QStringList names;
        for (const auto& name : quenbar::bindings::embeddingModels(provider, reply.body.toStdString()))
            names << QString::fromStdString(name);
        // An empty list is a success here, unlike in `localModels`, so a server without embedding
        // models raises no error. The names keep the order the core returned them in.
        done(names);
    });
}

// Answers true for two cloud services without asking, and false whenever the answer cannot be
// found out. Only a local service leads to a network request; the other branches call `done`
// before returning.
void WritingConnection::hasWideContext(const WritingConfiguration& c, std::function<void(bool)> done) {
    if (!c.isReady()) return done(false);
    if (c.service == ModelService::quenbar || c.service == ModelService::anthropic) return done(true);
    if (!model_service::isLocal(c.service)) return done(false);
    // A stored port of 0 rules out the probe. A service with no stored port reads as 1 in this
    // test, passes it, and gets its address from `port()`.
    if (c.ports.value(model_service::rawValue(c.service), 1) == 0) return done(false);
    const QUrl url = localAddress(c, "api/ps", "api/v1/models");
    if (!url.isValid()) return done(false);
    // A session of its own, torn down as soon as the probe ends.
    auto* probe = new ModelHttp(this);
    ModelHttp::Request request;
    request.url = url;
    // The probe has at most three seconds in total and 256 KiB of reply, so a slow server counts
    // as one without wide context instead of holding up the caller.
    request.limits = {2'000, 3'000, probeCap};
    probe->send(request, [probe, c, done = std::move(done)](const ModelHttp::Reply& reply) {
        // This callback is called by the probe itself, so deletion waits for the event loop;
        // deleting it here would destroy the object while its own code is still running.
        probe->deleteLater();
        if (reply.outcome != ModelHttp::Reply::Outcome::response || reply.status < 200 || reply.status > 299)
            return done(false);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(reply.body);
        if (decoder.hasError()) return done(false);
        done(quenbar::bindings::modelContextLength(*model_service::provider(c.service), c.model().toStdString(),
                                                   text.toStdString()));
    });
}
