// A second copy of the app started for a "quenbar:" address while the library is locked
// hands the address to the running copy and ends with status 0; the running copy finishes
// the OpenRouter sign-in with it at a fake key endpoint.

#include <QProcess>
#include <QTest>
#include <QUrlQuery>

#include <quenbar/bindings.h>

#include "platform/AddressHandOver.h"
#include "writing_ai_service/writing_fixture.h"

class AddressHandOverTest : public QObject {
    Q_OBJECT
private slots:
    void secondCopyHandsItsAddressOver();

private:
    // The real app as the desktop starts it for an address; its exit status.
    static int openInSecondCopy(const QString& address, const QString& folder) {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", folder + "/run");
        env.insert("QUENBAR_LIBRARY", folder + "/library.sqlite");
        env.insert("QUENBAR_BACKUPS", folder + "/backups");
        env.insert("QUENBAR_PREFERENCES_SUITE", folder + "/second-copy.ini");
        app.setProcessEnvironment(env);
        app.start(QUENBAR_APP_BINARY, {address});
        if (!WritingFixture::waitFor([&] { return app.state() == QProcess::NotRunning; }, 30'000)) {
            app.kill();
            app.waitForFinished();
            return -1;
        }
        return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -2;
    }
};

void AddressHandOverTest::secondCopyHandsItsAddressOver() {
    WritingFixture f;
    f.server.post("/api/v1/auth/keys", [](const auto&, auto& res) {
        res.set_content(R"({"key":"sk-or-from-browser"})", "application/json");
    });
    f.start();
    QVERIFY(QDir(f.dir.path()).mkpath("run"));
    QFile::setPermissions(f.dir.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", f.dir.filePath("run").toUtf8());

    // This process stands for the running copy: it holds the library's lock and listens.
    const auto lock = quenbar::bindings::InstanceLock::acquire(f.dir.filePath("library.sqlite").toStdString());
    AddressHandOver handOver;
    QVERIFY(handOver.listen());
    connect(&handOver, &AddressHandOver::received, f.connection.get(), &WritingConnection::handleOpenRouterCallback);
    f.choose(ModelService::openRouter);
    const QUrl page = std::get<QUrl>(f.connection->connectOpenRouter());
    const QString state = QUrlQuery(page).queryItemValue("state");

    QCOMPARE(openInSecondCopy("quenbar://openrouter/callback?state=stale&code=abc", f.dir.path()), 0);
    QVERIFY(WritingFixture::waitFor([&] {
        return f.connection->status() ==
               QString("The OpenRouter connection expired or could not be verified. Start a new connection.");
    }));
    QVERIFY(f.connection->openRouterPending());

    QCOMPARE(openInSecondCopy("quenbar://openrouter/callback?state=" + state + "&code=abc", f.dir.path()), 0);
    QVERIFY(WritingFixture::waitFor([&] {
        return f.connection->status() == QString("OpenRouter is connected. Your key is saved in Keychain.");
    }));
    QCOMPARE(f.server.count("/api/v1/auth/keys"), 1);
}

QTEST_MAIN(AddressHandOverTest)
#include "address_hand_over_test.moc"
