// The real secret store: inside a private session bus with an unlocked keyring daemon a key
// is saved, read and removed, and no file under the home folder holds it; with no secret
// service saving fails and writes nothing.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "platform/SecretStore.h"
#include "support/private_session.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Shared by both roles of this program: the inner process saves it and the outer one searches the
// home folder for it.
const QString secret = QStringLiteral("sk-test-5b1f0c9e-a2d4-4e7b-9c3a-keychain");

// Runs inside the private bus: save, read back, remove, read again.
int inner(bool withService) {
    QTemporaryDir dir;
    QSettings defaults(dir.filePath("prefs.ini"), QSettings::IniFormat);
    auto store = SecretStore::keychain();
    WritingConnection connection(defaults, *store, ModelEndpoints::standard());
    const auto wait = [](auto& done) {
        // Keeps the event loop running for up to 2000 * 10 ms, about 20 seconds, so callbacks can
        // arrive. On a timeout the value stays empty and the next check catches it.
        for (int i = 0; i < 2000 && !done; ++i) QTest::qWait(10);
    };
    // The outer optional says whether the callback came, the inner one whether it brought an
    // error.
    std::optional<std::optional<ModelError>> saved;
    // The blank and line break around the key must be gone when it is read back.
    connection.saveProviderKey(" " + secret + "\n", ModelService::openAI, [&](const auto& e) { saved = e; });
    wait(saved);
    if (!saved) return 10;
    if (!withService) {
        if (!*saved || (*saved)->kind != ModelError::Kind::keychain) return 11;
        const QString message = (*saved)->message();
        return message.startsWith("Keychain could not access the provider key (") && message.endsWith(").") ? 0 : 12;
    }
    if (*saved) return 13;
    std::optional<QString> read;
    connection.readProviderKey(ModelService::openAI, [&](const auto& r) {
        // The "!" keeps an error text from ever passing for the key.
        read = std::holds_alternative<QString>(r) ? std::get<QString>(r) : QString("!") + std::get<ModelError>(r).message();
    });
    wait(read);
    if (read != secret) return 14;
    std::optional<std::optional<ModelError>> removed;
    connection.removeProviderKey(ModelService::openAI, [&](const auto& e) { removed = e; });
    wait(removed);
    if (!removed || *removed) return 15;
    // Cleared so that the wait does not end on the earlier answer.
    read.reset();
    connection.readProviderKey(ModelService::openAI, [&](const auto& r) {
        read = std::holds_alternative<QString>(r) ? QString("found") : std::get<ModelError>(r).message();
    });
    wait(read);
    return read == QString("Save your API key in AI settings.") ? 0 : 16;
}

}  // namespace

class KeychainStoreTest : public QObject {
    Q_OBJECT
private slots:
    void realStoreInAPrivateSession();
    void noSecretServiceWritesNothing();
};

void KeychainStoreTest::realStoreInAPrivateSession() {
    QTemporaryDir home;
    // The password unlocks the keyring through standard input, and the binary starts only if the
    // daemon command succeeded.
    const int status = runInPrivateSession(home.path(),
                                "printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null"
                                " && \"$QUENBAR_TEST_BINARY\" --inner-with-service");
    QCOMPARE(status, 0);
    QVERIFY(!anyFileHolds(home.path(), secret));
}

void KeychainStoreTest::noSecretServiceWritesNothing() {
    QTemporaryDir home;
    QCOMPARE(runInPrivateSession(home.path(), "\"$QUENBAR_TEST_BINARY\" --inner-without-service", false), 0);
    QVERIFY(!anyFileHolds(home.path(), secret));
}

// Written by hand because the program has two roles. The flags are checked first; otherwise the
// inner process would run the tests again and open further sessions.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--inner-with-service")) return inner(true);
    if (args.contains("--inner-without-service")) return inner(false);
    KeychainStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "keychain_store_test.moc"
