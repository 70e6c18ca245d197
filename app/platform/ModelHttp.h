#pragma once
// The one way the app talks HTTP to model services and their sign-in pages: no cookies
// are kept, nothing is cached, a redirect is never followed (the 3xx is the reply), and
// a body is capped while it arrives, so a huge or endless reply is cut off unread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class ModelHttp : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // Longest wait with no data arriving, and for the whole exchange.
        int idleTimeoutMs = 60'000;
        int totalTimeoutMs = 600'000;
        qint64 maxBodyBytes = 8 * 1024 * 1024;
    };
    struct Request {
        QByteArray method = "GET";
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Limits limits;
    };
    struct Reply {
        enum class Outcome { response, timedOut, cancelled, tooLarge, failed };
        Outcome outcome = Outcome::failed;
        // The HTTP status of a response; 0 when the answer was not HTTP.
        int status = 0;
        QByteArray body;
        QString error;
        // A failure to reach the server at all: no such host, refused, no route.
        bool unreachable = false;
    };
    using Done = std::function<void(const Reply&)>;

    explicit ModelHttp(QObject* parent = nullptr);
    ~ModelHttp() override;

    // Sends at once; `done` runs on this object's thread exactly once, unless `cancel`
    // comes first, in which case it runs with `cancelled`.
    quint64 send(const Request& request, Done done);
    void cancel(quint64 id);
    void cancelAll();

private:
    struct Pending;
    void finish(quint64 id, Reply reply);

    QNetworkAccessManager* network_;
    QHash<quint64, Pending*> pending_;
    quint64 next_ = 1;
};
