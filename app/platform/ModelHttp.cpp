#include "platform/ModelHttp.h"

#include "platform/AppModule.h"

ModelHttp::ModelHttp(QObject* parent) : QObject(parent) {}

// The client aborts its exchanges without replying; queued failures die with this object.
ModelHttp::~ModelHttp() = default;

quint64 ModelHttp::send(const Request& request, Done done) {
    if (!client_) {
        // Made on the first exchange: most sessions never talk HTTP.
        const auto make = app_module::entryAs<QuenbarNetworkClient>("network", network_module::clientEntry);
        if (make) client_.reset(make());
    }
    if (client_) return client_->send(request, std::move(done));
    // Failed like an exchange that could not connect: later, never inside send.
    const quint64 id = next_++;
    unsent_.insert(id, {std::move(done), false});
    QMetaObject::invokeMethod(this, [this, id] { failUnsent(id); }, Qt::QueuedConnection);
    return id;
}

void ModelHttp::cancel(quint64 id) {
    const auto unsent = unsent_.find(id);
    if (unsent != unsent_.end()) unsent->cancelled = true;
    else if (client_) client_->cancel(id);
}

void ModelHttp::cancelAll() {
    for (Unsent& unsent : unsent_) unsent.cancelled = true;
    if (client_) client_->cancelAll();
}

void ModelHttp::failUnsent(quint64 id) {
    const auto found = unsent_.find(id);
    if (found == unsent_.end()) return;
    Unsent unsent = std::move(*found);
    unsent_.erase(found);
    Reply reply;
    if (unsent.cancelled) {
        reply.outcome = Reply::Outcome::cancelled;
    } else {
        reply.outcome = Reply::Outcome::failed;
        reply.error = app_module::unavailableText();
    }
    unsent.done(reply);
}
