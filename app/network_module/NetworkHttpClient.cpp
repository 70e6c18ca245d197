/*
 * Runs every exchange through one QNetworkAccessManager, with its state in a heap-allocated
 * Pending filed under a numeric id. send() starts the request and connects the reply's signals.
 * Passing the cap, running out of total time and cancel() each just set a flag and abort, which
 * makes the reply finish. The finished handler then lets classify() turn flags and reply into an
 * outcome, and finish() drops the entry and calls the callback. Destruction goes round this path,
 * so callbacks still waiting are not run.
 */
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include "network_module/HttpClient.h"

namespace {

using network_module::HttpReply;
using network_module::HttpRequest;

// Takes every cookie a server sets and keeps none of them.
class ForgetfulCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The object is the context of every reply's connections, so destroying it drops them.
class NetworkHttpClient final : public QObject, public network_module::HttpClient {
public:
    NetworkHttpClient() {
        network_.setCookieJar(new ForgetfulCookieJar(&network_));
        network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        network_.setCache(nullptr);
    }

    ~NetworkHttpClient() override {
        const auto ids = pending_.keys();
        for (const quint64 id : ids) {
            Pending* p = pending_.take(id);
            // Disconnecting comes before abort(), which emits finished(); otherwise finish() would
            // run the callback while the client is being destroyed.
            p->reply->disconnect(this);
            p->reply->abort();
            p->reply->deleteLater();
            delete p;
        }
    }

    quint64 send(const HttpRequest& request, Done done) override;

    void cancel(quint64 id) override {
        Pending* p = pending_.value(id);
        if (!p) return;
        p->cancelled = true;
        // The flag must be set first, because abort() can emit finished() before it returns. By
        // then finish() may have deleted p, so nothing may touch it after this line.
        p->reply->abort();
    }

    void cancelAll() override {
        // Works on a copy of the ids, since each cancel() can remove an entry. A request sent from
        // a callback during the loop is not in the copy and keeps running.
        const auto ids = pending_.keys();
        for (const quint64 id : ids) cancel(id);
    }

private:
    struct Pending {
        QNetworkReply* reply = nullptr;
        QTimer* total = nullptr;
        Done done;
        QByteArray body;
        qint64 cap = 0;
        bool timedOut = false;
        bool tooLarge = false;
        bool cancelled = false;
    };

    static HttpReply classify(QNetworkReply* reply, Pending* p);
    void finish(quint64 id, const HttpReply& reply);

    QNetworkAccessManager network_;
    QHash<quint64, Pending*> pending_;
    quint64 next_ = 1;
};

quint64 NetworkHttpClient::send(const HttpRequest& request, Done done) {
    QNetworkRequest r(request.url);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setTransferTimeout(request.limits.idleTimeoutMs);
    // Bodies come uncompressed, so the cap counts the bytes that actually arrive.
    r.setRawHeader("Accept-Encoding", "identity");
    // Set last, so a caller's header replaces one of the same name set above, and of two equal
    // names the later wins.
    for (const auto& [name, value] : request.headers) r.setRawHeader(name, value);

    const quint64 id = next_++;
    auto* p = new Pending;
    p->done = std::move(done);
    p->cap = request.limits.maxBodyBytes;
    p->reply = network_.sendCustomRequest(r, request.method, request.body);
    p->total = new QTimer(p->reply);
    p->total->setSingleShot(true);
    pending_.insert(id, p);

    QNetworkReply* reply = p->reply;
    const auto overCap = [p] {
        // Both size checks end here. The flag lets classify() tell this abort from a timeout, and
        // p may be gone once abort() returns.
        p->tooLarge = true;
        p->reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, p, overCap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Turns away a reply by its declared length before its body is collected: with a cap of
        // 100, a length of 101 aborts and 100 goes on. A reply that declares no length is caught
        // by the count below.
        if (length.isValid() && length.toLongLong() > p->cap) overCap();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, p, overCap] {
        if (p->tooLarge) return;
        const QByteArray chunk = reply->readAll();
        // Checked before appending, so the stored body does not pass the cap: with a cap of 100
        // and 90 bytes held, a chunk of 10 is kept and one of 11 aborts.
        if (p->body.size() + chunk.size() > p->cap) return overCap();
        p->body += chunk;
    });
    connect(p->total, &QTimer::timeout, this, [p] {
        p->timedOut = true;
        p->reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, id, reply, p] { finish(id, classify(reply, p)); });
    // Data arriving restarts the idle timeout but not this timer. With the default limits, a
    // server sending one byte every 30 seconds never trips the 60-second idle limit, yet is
    // stopped at 600 seconds.
    p->total->start(request.limits.totalTimeoutMs);
    return id;
}

HttpReply NetworkHttpClient::classify(QNetworkReply* reply, Pending* p) {
    HttpReply out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The client's own flags are tested before Qt's error, because an abort shows up as
    // OperationCanceledError and a cancelled request would otherwise count as timed out.
    if (p->tooLarge) {
        out.outcome = HttpReply::Outcome::tooLarge;
    } else if (p->cancelled) {
        out.outcome = HttpReply::Outcome::cancelled;
    } else if (p->timedOut || reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        // Qt reports its own transfer timeout as a cancellation.
        out.outcome = HttpReply::Outcome::timedOut;
    } else if (status.isValid() && (reply->error() == QNetworkReply::NoError || status.toInt() >= 300)) {
        // Qt reports a 404 as an error, but a status of 300 or more still counts as a response,
        // with its body. A 200 whose connection breaks midway has an error and a lower status, so
        // it ends as failed.
        out.outcome = HttpReply::Outcome::response;
        out.status = status.toInt();
        // Picks up bytes not yet read by the readyRead handler, which is why the cap is tested
        // once more.
        p->body += reply->readAll();
        if (p->body.size() > p->cap) {
            out.outcome = HttpReply::Outcome::tooLarge;
            p->body.clear();
        }
        out.body = p->body;
    } else {
        out.error = reply->errorString();
        const auto error = reply->error();
        out.unreachable = error == QNetworkReply::HostNotFoundError ||
                          error == QNetworkReply::ConnectionRefusedError ||
                          error == QNetworkReply::TemporaryNetworkFailureError ||
                          error == QNetworkReply::NetworkSessionFailedError;
    }
    return out;
}

void NetworkHttpClient::finish(quint64 id, const HttpReply& reply) {
    // Taking the entry out makes a second call for the same id do nothing, so the callback runs
    // once.
    Pending* p = pending_.take(id);
    if (!p) return;
    p->reply->deleteLater();
    // The callback is moved out and the entry deleted before the call, so the callback can send or
    // cancel on this client without meeting the finished entry.
    Done done = std::move(p->done);
    delete p;
    done(reply);
}

}  // namespace

network_module::HttpClient* quenbar_network_client() { return new NetworkHttpClient; }
