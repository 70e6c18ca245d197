#pragma once
// The one way the app talks HTTP to model services and their sign-in pages: no cookies
// are kept, nothing is cached, a redirect is never followed (the 3xx is the reply), and
// a body is capped while it arrives, so a huge or endless reply is cut off unread. The
// client itself lives in the network module, loaded on the first exchange.

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

#include "network_module/HttpClient.h"

class ModelHttp : public QObject {
    Q_OBJECT
public:
    using Limits = network_module::HttpLimits;
    using Request = network_module::HttpRequest;
    using Reply = network_module::HttpReply;
    using Done = network_module::HttpClient::Done;

    explicit ModelHttp(QObject* parent = nullptr);
    ~ModelHttp() override;

    // Sends at once; `done` runs on this object's thread exactly once, unless `cancel`
    // comes first, in which case it runs with `cancelled`.
    quint64 send(const Request& request, Done done);
    void cancel(quint64 id);
    void cancelAll();

private:
    // An exchange that could not start, awaiting its queued failure.
    struct Unsent {
        Done done;
        bool cancelled = false;
    };
    void failUnsent(quint64 id);

    std::unique_ptr<network_module::HttpClient> client_;
    QHash<quint64, Unsent> unsent_;
    quint64 next_ = 1;
};
