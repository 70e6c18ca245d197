/*
 * Turns texts into vectors by asking a model server on this machine. embedding() takes a copy of
 * the current choice, asks the server which embedding models it has and returns a ServerEmbedding
 * bound to one of them, which then sends texts in batches. Requests block the caller in a local
 * event loop. follow() may change the choice meanwhile under the mutex; embeddings already handed
 * out keep their provider, port and model.
 */
#include "bible_service/LocalSentenceEmbedder.h"

#include <QEventLoop>
#include <QTimer>

#include <quenbar/bindings.h>

#include "platform/ModelHttp.h"

namespace {

// Size caps passed in the request limits: 8 MiB for the list of models, 64 MiB for one batch of
// vectors.
constexpr qint64 listCap = 8 * 1024 * 1024;
constexpr qint64 vectorsCap = 64 * 1024 * 1024;

// One exchange with the server, waited for here; a cancellation aborts it.
ModelHttp::Reply waitForReply(const ModelHttp::Request& request, const std::function<bool()>& cancelled) {
    ModelHttp http;
    QEventLoop loop;
    ModelHttp::Reply out;
    bool done = false;
    http.send(request, [&](const ModelHttp::Reply& reply) {
        out = reply;
        done = true;
        loop.quit();
    });
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Checked every 50 ms while waiting. The loop is not left here but by the reply callback,
        // which reports the cancelled outcome. A null function means the wait cannot be cancelled,
        // as embedding() uses it.
        if (cancelled && cancelled()) http.cancelAll();
    });
    poll.start();
    // If the reply came during send(), quit() ran before the loop started and had no effect;
    // entering the loop now would wait for a reply that is already here.
    if (!done) loop.exec();
    return out;
}

bool answered(const ModelHttp::Reply& reply) {
    return reply.outcome == ModelHttp::Reply::Outcome::response && reply.status >= 200 && reply.status <= 299;
}

class ServerEmbedding final : public SentenceEmbedder::Embedding {
public:
    ServerEmbedding(quenbar::WritingProvider provider, quint16 port, std::string model)
        : provider_(provider), port_(port), model_(std::move(model)) {}

    std::string identity() const override {
        // A change of provider, port or model gives a different identity, so vectors of different
        // models can be told apart.
        return std::to_string(int(provider_)) + ":" + std::to_string(port_) + ":" + model_;
    }

    std::optional<std::vector<double>> vector(const QString& text) const override {
        auto one = vectors({text}, [] { return false; });
        // The list is empty when the exchange was cancelled; otherwise its one item may itself be
        // empty, if the server gave no vector.
        return one.empty() ? std::nullopt : std::move(one.front());
    }

    std::vector<std::optional<std::vector<double>>> vectors(const QStringList& texts,
                                                            const std::function<bool()>& cancelled) const override {
        std::vector<std::optional<std::vector<double>>> out;
        for (qsizetype first = 0; first < texts.size(); first += LocalSentenceEmbedder::batchSize) {
            // Must be a callable function here, unlike in waitForReply(). Cancelling ends with the
            // batches finished so far, so the result may be shorter than texts.
            if (cancelled()) break;
            std::vector<std::string> batch;
            // mid() stops at the end of the list, so the last batch may be smaller.
            for (const QString& text : texts.mid(first, LocalSentenceEmbedder::batchSize))
                batch.push_back(text.toStdString());
            quenbar::WritingHttpRequest built;
            try {
                built = quenbar::bindings::embeddingRequest(provider_, model_, port_, batch);
            } catch (const quenbar::CoreError&) {
                throw SentenceEmbedder::Unavailable();
            }
            ModelHttp::Request request;
            request.method = "POST";
            request.url = QUrl(QString::fromStdString(built.url), QUrl::StrictMode);
            request.body = QByteArray::fromStdString(built.body);
            request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            request.limits = {60'000, 600'000, vectorsCap};
            const ModelHttp::Reply reply = waitForReply(request, cancelled);
            // Tested before answered(), which would treat a cancellation as a failed server and
            // throw.
            if (reply.outcome == ModelHttp::Reply::Outcome::cancelled) break;
            // The exception also discards the vectors of earlier batches.
            if (!answered(reply)) throw SentenceEmbedder::Unavailable();
            std::vector<std::vector<double>> read;
            try {
                read = quenbar::bindings::embeddingReply(provider_, reply.body.toStdString(), uint32_t(batch.size()));
            } catch (const quenbar::CoreError&) {
                throw SentenceEmbedder::Unavailable();
            }
            for (auto& vector : read) {
                // An empty vector keeps its place as an empty item, so later results still line up
                // with their texts.
                if (vector.empty())
                    out.emplace_back(std::nullopt);
                else
                    out.emplace_back(std::move(vector));
            }
        }
        return out;
    }

private:
    quenbar::WritingProvider provider_;
    quint16 port_;
    std::string model_;
};

}  // namespace

LocalSentenceEmbedder::LocalSentenceEmbedder(const WritingConfiguration& configuration)
    : choice_(choiceOf(configuration)) {}

LocalSentenceEmbedder::Choice LocalSentenceEmbedder::choiceOf(const WritingConfiguration& c) {
    return {c.enabled, c.service, c.port(), c.embeddingModel()};
}

void LocalSentenceEmbedder::follow(const WritingConfiguration& configuration) {
    const std::lock_guard lock(mutex_);
    choice_ = choiceOf(configuration);
}

std::shared_ptr<const SentenceEmbedder::Embedding> LocalSentenceEmbedder::embedding(const std::string&) const {
    Choice choice;
    {
        // Held just for the copy: the request below can take seconds, and follow() would have to
        // wait for it.
        const std::lock_guard lock(mutex_);
        choice = choice_;
    }
    // Only the two servers on the loopback address: a hosted service is never asked.
    if (!choice.enabled || !model_service::isLocal(choice.service) || choice.port == 0) return nullptr;
    const auto provider = *model_service::provider(choice.service);
    ModelHttp::Request request;
    request.url = QUrl(QString::fromStdString(quenbar::bindings::embeddingModelsUrl(provider, choice.port)),
                       QUrl::StrictMode);
    request.limits = {10'000, 20'000, listCap};
    const ModelHttp::Reply reply = waitForReply(request, nullptr);
    if (!answered(reply)) return nullptr;
    const auto listed = quenbar::bindings::embeddingModels(provider, reply.body.toStdString());
    if (listed.empty()) return nullptr;
    // The chosen model while the server still has it, else the first it lists.
    std::string model = listed.front();
    // With models a and b listed, a choice of b gives b, while a choice of c falls back to a.
    for (const auto& name : listed)
        if (QString::fromStdString(name) == choice.model) model = name;
    return std::make_shared<ServerEmbedding>(provider, choice.port, model);
}
