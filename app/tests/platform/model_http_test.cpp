// The app's HTTP client: its library is loaded by the first exchange, not by making the
// client, and without that library every exchange fails later, once, with the reason.
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

#include "platform/AppModule.h"
#include "platform/ModelHttp.h"
#include "support/fake_http_server.h"

namespace {

// Sends requests through the HTTP client and watches when its network library enters the process,
// by looking for its name in Linux's list of mapped files. One test runs a real exchange against a
// local server; the other marks the module as missing and counts the replies. The first needs a
// process in which no exchange has run, so it has to stay ahead of any test that loads the
// library.
bool networkModuleMapped() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libquenbar_network.so");
}

}  // namespace

class ModelHttpTest : public QObject {
    Q_OBJECT
private slots:
    void theFirstExchangeLoadsTheModule() {
        FakeHttpServer server;
        server.get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hi", "text/plain"); });
        server.start();
        ModelHttp http;
        QVERIFY(!networkModuleMapped());

        int replies = 0;
        ModelHttp::Reply got;
        ModelHttp::Request request;
        request.url = QUrl(QString::fromStdString(server.origin() + "/hello"));
        http.send(request, [&](const ModelHttp::Reply& reply) {
            ++replies;
            got = reply;
        });
        // Checked before any event is processed, so send itself has to load the library.
        QVERIFY(networkModuleMapped());
        QTRY_COMPARE(replies, 1);
        QCOMPARE(got.outcome, ModelHttp::Reply::Outcome::response);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, QByteArray("hi"));
    }

    void withoutTheModuleAnExchangeFailsLaterOnce() {
        app_module::treatAsMissingForTesting("network");
        // A failed check returns from the function early; the guard still clears the setting then.
        const auto restore = qScopeGuard([] { app_module::treatAsMissingForTesting(nullptr); });
        ModelHttp::Request request;
        request.url = QUrl("http://127.0.0.1:9/");

        struct Case {
            const char* name;
            bool cancel;
            ModelHttp::Reply::Outcome outcome;
            QString error;
        };
        for (const Case& c : {Case{"failed", false, ModelHttp::Reply::Outcome::failed, app_module::unavailableText()},
                              Case{"cancelled first", true, ModelHttp::Reply::Outcome::cancelled, QString()}}) {
            ModelHttp http;
            QList<ModelHttp::Reply> replies;
            const quint64 id = http.send(request, [&](const ModelHttp::Reply& reply) { replies << reply; });
            // A reply from inside send would reach the caller before it had the id that cancel
            // needs.
            QVERIFY2(replies.isEmpty(), c.name);
            if (c.cancel) http.cancel(id);
            QTRY_COMPARE(replies.size(), 1);
            // Another round of events would bring out a second reply, such as a failure after the
            // cancellation.
            QCoreApplication::processEvents();
            QCOMPARE(replies.size(), 1);
            QVERIFY2(replies[0].outcome == c.outcome, c.name);
            QCOMPARE(replies[0].error, c.error);
        }

        // Gone before its failure was due: nothing is called.
        int replies = 0;
        {
            ModelHttp http;
            // The client is destroyed with its reply still pending; the counter lives outside the
            // block so it can be read afterwards.
            http.send(request, [&](const ModelHttp::Reply&) { ++replies; });
        }
        QCoreApplication::processEvents();
        QCOMPARE(replies, 0);
    }
};

QTEST_MAIN(ModelHttpTest)
#include "model_http_test.moc"
