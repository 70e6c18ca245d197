/*
 * Points every cloud origin of a writing connection at one local server and turns its callback
 * calls into blocking ones. Register the routes, call start(), and only then use the other methods
 * that reach the connection, since the pointer is null until start() fills it. Saving a key and
 * sending a request both go through waitFor(), which runs a nested event loop until the callback
 * has stored its result or time runs out.
 */
#pragma once
// A writing connection over a throwaway preferences file, an in-memory key store and a
// fake server on 127.0.0.1 that stands for every cloud origin.

#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/SecretStore.h"
#include "support/fake_http_server.h"
#include "writing_ai_service/WritingConnection.h"

struct WritingFixture {
    // Declared before the settings because their path is built from it; destruction runs
    // backwards, so the settings go before their folder.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath("prefs.ini"), QSettings::IniFormat};
    std::unique_ptr<SecretStore> secrets = SecretStore::inMemory();
    FakeHttpServer server;
    std::unique_ptr<WritingConnection> connection;

    ModelEndpoints fakeEndpoints() const {
        const QUrl origin(QString::fromStdString(server.origin()));
        return {origin, origin, origin, origin.resolved(QUrl("/auth")), origin.resolved(QUrl("/api/v1/auth/keys")),
                QUrl("https://quenbar.app/")};
    }
    // Call after the routes are in place.
    void start() {
        // Started first, so that fakeEndpoints() reads the origin of a running server.
        server.start();
        connection = std::make_unique<WritingConnection>(defaults, *secrets, fakeEndpoints());
    }

    void choose(ModelService service, const QString& model = QStringLiteral("m")) {
        WritingConfiguration c = connection->configuration();
        c.enabled = true;
        c.service = service;
        c.allowedCloudService = service;
        c.setModel(model);
        c.setPort(quint16(server.port()));
        connection->setConfiguration(c);
    }

    void saveKey(ModelService service, const QString& key) {
        // The outer optional says whether the callback came, the inner one whether it carried an
        // error.
        std::optional<std::optional<ModelError>> result;
        connection->saveProviderKey(key, service, [&](const std::optional<ModelError>& e) { result = e; });
        waitFor([&] { return result.has_value(); });
    }

    template <typename Ready>
    static bool waitFor(Ready ready, int timeoutMs = 20'000) {
        QEventLoop loop;
        QTimer poll;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ready()) loop.quit();
        });
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        poll.start(5);
        limit.start(timeoutMs);
        // A callback that has already run skips the loop, where there would be nothing left to
        // wait for.
        if (!ready()) loop.exec();
        return ready();
    }

    WritingOutcome send(const WritingRequest& request) {
        std::optional<WritingOutcome> outcome;
        connection->send(request, [&](const WritingOutcome& o) { outcome = o; });
        waitFor([&] { return outcome.has_value(); });
        // A timeout becomes an ordinary transport failure, so text() can show it like any other.
        return outcome.value_or(WritingOutcome(WritingFailure::passed(WritingFailure::Source::transport, "no answer")));
    }

    // The leading "!" lets a test tell a failure from an answer in one string comparison.
    static QString text(const WritingOutcome& o) {
        if (const auto* t = std::get_if<QString>(&o)) return *t;
        return QStringLiteral("!") + std::get<WritingFailure>(o).message();
    }
};
