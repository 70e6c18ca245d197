#pragma once
// The app's HTTP client, in a library the app loads on its first exchange: no cookies
// are kept, nothing is cached, a redirect is never followed (the 3xx is the reply), and
// a body is capped while it arrives, so a huge or endless reply is cut off unread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

namespace network_module {

struct HttpLimits {
    // Longest wait with no data arriving, and for the whole exchange.
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 600'000;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    HttpLimits limits;
};

struct HttpReply {
    enum class Outcome { response, timedOut, cancelled, tooLarge, failed };
    Outcome outcome = Outcome::failed;
    // The HTTP status of a response; 0 when the answer was not HTTP.
    int status = 0;
    QByteArray body;
    QString error;
    // A failure to reach the server at all: no such host, refused, no route.
    bool unreachable = false;
};

// Lives on the thread that made it; deleting it aborts what is in flight without a reply.
class HttpClient {
public:
    using Done = std::function<void(const HttpReply&)>;

    virtual ~HttpClient() = default;
    // Sends at once; `done` runs on the client's thread exactly once, unless `cancel`
    // comes first, in which case it runs with `cancelled`.
    virtual quint64 send(const HttpRequest& request, Done done) = 0;
    virtual void cancel(quint64 id) = 0;
    virtual void cancelAll() = 0;
};

}  // namespace network_module

// The module's one entry: a new client on the calling thread, owned by the caller.
extern "C" {
using QuenbarNetworkClient = network_module::HttpClient* (*)();
__attribute__((visibility("default"))) network_module::HttpClient* quenbar_network_client();
}

namespace network_module {
inline constexpr const char* clientEntry = "quenbar_network_client";
}  // namespace network_module
