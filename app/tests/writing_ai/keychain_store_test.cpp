// The real secret store: inside a private session bus with an unlocked keyring daemon a key
// is saved, read and removed, and no file under the home folder holds it; with no secret
// service saving fails and writes nothing.

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "platform/SecretStore.h"
#include "writing_ai/WritingConnection.h"

namespace {

// Runs this program in two roles: as the test suite, and, when started with an inner flag, as a
// child process that works with the real key store and answers through its exit code. Each test
// makes a temporary home folder, and `runInner()` points the child's environment at it, with or
// without a reachable session bus. The child returns 0 or a code from 10 to 16 that names the step
// that failed. Afterwards the suite searches the home folder for the key's text.
const QString secret = QStringLiteral("sk-test-5b1f0c9e-a2d4-4e7b-9c3a-keychain");

// Runs inside the private bus: save, read back, remove, read again.
int inner(bool withService) {
    QTemporaryDir dir;
    QSettings defaults(dir.filePath("prefs.ini"), QSettings::IniFormat);
    auto store = SecretStore::keychain();
    WritingConnection connection(defaults, *store, ModelEndpoints::standard());
    // Runs the event loop in steps of 10 ms, up to 2000 times or about 20 seconds, so that the
    // callback can arrive. The caller must still check whether it did.
    const auto wait = [](auto& done) {
        for (int i = 0; i < 2000 && !done; ++i) QTest::qWait(10);
    };
    // The outer optional is empty until the callback has run; the inner one is empty on success
    // and holds the error otherwise.
    std::optional<std::optional<ModelError>> saved;
    // Saved with a space and a line break around it, while the read below expects the bare key, so
    // the trimming is tested too.
    connection.saveProviderKey(" " + secret + "\n", ModelService::openAI, [&](const auto& e) { saved = e; });
    wait(saved);
    if (!saved) return 10;
    if (!withService) {
        if (!*saved || (*saved)->kind != ModelError::Kind::keychain) return 11;
        const QString message = (*saved)->message();
        // The part in brackets depends on the system's own error, so just the fixed start and end
        // are compared.
        return message.startsWith("Keychain could not access the provider key (") && message.endsWith(").") ? 0 : 12;
    }
    if (*saved) return 13;
    std::optional<QString> read;
    connection.readProviderKey(ModelService::openAI, [&](const auto& r) {
        read = std::holds_alternative<QString>(r) ? std::get<QString>(r) : QString("!") + std::get<ModelError>(r).message();
    });
    wait(read);
    // Covers a timeout as well, since an empty optional is not equal to the key.
    if (read != secret) return 14;
    std::optional<std::optional<ModelError>> removed;
    connection.removeProviderKey(ModelService::openAI, [&](const auto& e) { removed = e; });
    wait(removed);
    if (!removed || *removed) return 15;
    // Without the reset the next `wait()` would return at once on the first read's value.
    read.reset();
    connection.readProviderKey(ModelService::openAI, [&](const auto& r) {
        read = std::holds_alternative<QString>(r) ? QString("found") : std::get<ModelError>(r).message();
    });
    wait(read);
    return read == QString("Save your API key in AI settings.") ? 0 : 16;
}

// grep's own search: status 1 means no file holds the text.
bool anyFileHolds(const QString& folder, const QString& needle) {
    QProcess grep;
    // `-F` takes the key literally, `-a` searches binary files as text, and `--` keeps a needle
    // that starts with a dash from being read as an option.
    grep.start("grep", {"-r", "-F", "-q", "-a", "--", needle, folder});
    grep.waitForFinished(30'000);
    // A grep error gives 2 and so counts as found, which makes a search that could not finish fail
    // the test.
    return grep.exitCode() != 1;
}

}  // namespace

class KeychainStoreTest : public QObject {
    Q_OBJECT
private slots:
    void realStoreInAPrivateSession();
    void noSecretServiceWritesNothing();

private:
    // With `bus`, inside a private session bus; without, with a bus address nothing listens on.
    static int runInner(const QString& home, const QString& script, bool bus = true) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_RUNTIME_DIR", home + "/run");
        // The scripts take the path from this variable in quotes, so a path with spaces stays one
        // word.
        env.insert("QUENBAR_KEYCHAIN_TEST_BINARY", QCoreApplication::applicationFilePath());
        // Removes the inherited address so the child cannot reach the real session's bus and
        // keyring. `dbus-run-session` sets a new one for its own bus.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        if (!bus) env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/run/no-bus");
        QDir(home).mkpath("run");
        // The runtime directory must be accessible to its owner alone, as the XDG specification
        // requires.
        QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        process.setProcessEnvironment(env);
        if (bus)
            process.start("dbus-run-session", {"--", "sh", "-c", script});
        else
            process.start("sh", {"-c", script});
        if (!process.waitForFinished(60'000)) return -1;
        qInfo().noquote() << process.readAllStandardError();
        return process.exitCode();
    }
};

void KeychainStoreTest::realStoreInAPrivateSession() {
    QTemporaryDir home;
    const int status = runInner(home.path(),
                                "printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null"
                                " && \"$QUENBAR_KEYCHAIN_TEST_BINARY\" --inner-with-service");
    // Compared as a value so that a failure prints the code of the step that went wrong.
    QCOMPARE(status, 0);
    QVERIFY(!anyFileHolds(home.path(), secret));
}

void KeychainStoreTest::noSecretServiceWritesNothing() {
    QTemporaryDir home;
    QCOMPARE(runInner(home.path(), "\"$QUENBAR_KEYCHAIN_TEST_BINARY\" --inner-without-service", false), 0);
    QVERIFY(!anyFileHolds(home.path(), secret));
}

// Handles the inner flags before QTest sees the arguments, since it would reject options it does
// not know.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--inner-with-service")) return inner(true);
    if (args.contains("--inner-without-service")) return inner(false);
    KeychainStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "keychain_store_test.moc"
