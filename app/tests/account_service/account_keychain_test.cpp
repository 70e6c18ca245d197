// The account's credential in a real secret service, inside a private session bus: a
// sign-in stores it, a relaunch restores the session without asking, signing out removes
// the item, and no file under the home holds the token. With the keyring locked, the
// launch read asks nothing and reports the saved sign-in as locked.

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/fake_account_server.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "support/private_session.h"

namespace {

std::unique_ptr<AccountWorkspace> workspace(const QString& home, QSettings& defaults, const FakeAccountServer& server) {
    const std::string library = QDir(home).filePath("Quenbar/library.sqlite").toStdString();
    QDir().mkpath(QDir(home).filePath("Quenbar"));
    auto device = std::make_unique<LibraryModel>(library, defaults, QDir(home).filePath("Backups").toStdString(),
                                                 nullptr, nullptr);
    const QUrl origin(QString::fromStdString(server.origin()));
    return std::make_unique<AccountWorkspace>(std::move(device), defaults, library, new AccountTransport({origin, origin}),
                                              SecretStore::keychain(), true);
}

bool restore(AccountWorkspace& ws) {
    bool done = false;
    ws.restoreSession(false, [&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 30'000);
}

// Runs inside the private bus; 0 when every step held.
int inner(bool unlocked) {
    const QString home = qEnvironmentVariable("HOME");
    QSettings defaults(QDir(home).filePath("prefs.ini"), QSettings::IniFormat);
    FakeAccountServer server;
    server.start();
    if (!unlocked) {
        // A sign-in made earlier, now behind a locked keyring.
        defaults.setValue("quenbar.account.connected." + QString::fromStdString(server.origin()), true);
        auto ws = workspace(home, defaults, server);
        if (!restore(*ws)) return 20;
        return ws->savedSession() == AccountWorkspace::SavedSession::locked && !ws->signedIn() &&
                       ws->statusLabel() == QStringLiteral("Unlock account")
                   ? 0
                   : 21;
    }
    {
        auto ws = workspace(home, defaults, server);
        ws->beginSignIn([](const QUrl&) { return true; });
        if (!QTest::qWaitFor([&] { return !ws->signingIn(); }, 30'000)) return 10;
        if (!ws->signedIn()) {
            qWarning() << ws->message().value_or("no message");
            return 11;
        }
    }
    auto again = workspace(home, defaults, server);
    if (!restore(*again) || !again->signedIn()) return 12;
    bool out = false;
    again->signOut([&] { out = true; });
    if (!QTest::qWaitFor([&] { return out; }, 30'000) || again->signedIn()) return 13;
    if (server.revoked.size() != 1) return 14;
    // The item is gone from the secret service.
    auto store = SecretStore::keychain();
    std::optional<SecretStore::Result> read;
    store->read(QString::fromLatin1(AccountKeychain::service), again->vault().itemName(), [&](const auto& r) { read = r; });
    if (!QTest::qWaitFor([&] { return read.has_value(); }, 30'000)) return 15;
    if (read->outcome != SecretStore::Result::Outcome::notFound) return 16;
    std::printf("%s\n", server.revoked.begin()->c_str());
    return 0;
}

}  // namespace

class AccountKeychainTest : public QObject {
    Q_OBJECT
private slots:
    void signInRelaunchAndSignOut();
    void aLockedKeyringIsReportedUnread();
};

void AccountKeychainTest::signInRelaunchAndSignOut() {
    QTemporaryDir home;
    QByteArray token;
    QCOMPARE(runInPrivateSession(home.path(),
                 "printf 'test-password' | gnome-keyring-daemon --unlock --components=secrets >/dev/null"
                 " && \"$QUENBAR_TEST_BINARY\" --inner-unlocked",
                 true, &token),
             0);
    QVERIFY(token.startsWith("tok-"));
    QVERIFY(!anyFileHolds(home.path(), QString::fromUtf8(token)));
}

void AccountKeychainTest::aLockedKeyringIsReportedUnread() {
    QTemporaryDir home;
    // The daemon runs with no unlocked collection: any read would have to prompt.
    QCOMPARE(runInPrivateSession(home.path(),
                 "gnome-keyring-daemon --components=secrets --daemonize >/dev/null"
                 " && \"$QUENBAR_TEST_BINARY\" --inner-locked"),
             0);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--inner-unlocked")) return inner(true);
    if (args.contains("--inner-locked")) return inner(false);
    AccountKeychainTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "account_keychain_test.moc"
