// The account session against a fake account service on 127.0.0.1: sign-in by code,
// what lands on disk, a credential that cannot be stored, the session ending on a 401,
// the service's refusals, and typing help paused once credits run out.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <system_error>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account_service/ManifestSeal.h"
#include "account/fake_account_server.h"
#include "account/shared_secret_store.h"
#include "support/private_session.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"

namespace {

// The in-memory store, except that saving can be made to fail as a locked keyring does.
class FlakySecretStore final : public SecretStore {
public:
    // Reads, removals and successful saves all land in this one store, so a credential saved
    // before failSaves is switched on can still be read back.
    std::unique_ptr<SecretStore> inner = SecretStore::inMemory();
    bool failSaves = false;
    void read(const QString& s, const QString& a, Done done) override { inner->read(s, a, std::move(done)); }
    // The flag is checked on each call, so a test can switch failure on and off while a workspace
    // is using the store.
    void save(const QString& s, const QString& a, const QString& v, Done done) override {
        if (!failSaves) return inner->save(s, a, v, std::move(done));
        // The zero timer delivers the failure from the event loop after save() has returned, so
        // callers meet it as a late answer and not inside their own call. The 9 is the number that
        // later shows up in the workspace's message as "(9)".
        QTimer::singleShot(0, [done = std::move(done)] { done({Result::Outcome::failed, 9, {}}); });
    }
    void remove(const QString& s, const QString& a, Done done) override { inner->remove(s, a, std::move(done)); }
};

// Everything one test needs: a temporary folder, settings, the fake service and a secret store.
// Member order matters, because defaults builds its path from dir, which must therefore be
// declared first. Tests declare Home before their workspaces, so the workspaces are destroyed
// while the settings, server and store still exist.
struct Home {
    QTemporaryDir dir;
    QSettings defaults{dir.filePath("prefs.ini"), QSettings::IniFormat};
    FakeAccountServer server;
    FlakySecretStore secrets;

    // The server has to be running before workspace() asks it for its origin.
    Home() { server.start(); }
    // Only builds the path. The folder itself is made in workspace(), so a test that constructs a
    // LibraryModel by hand has to create it first.
    std::string libraryPath(const QString& folder = "Quenbar") const {
        return dir.filePath(folder + "/library.sqlite").toStdString();
    }

    std::unique_ptr<AccountWorkspace> workspace(const QString& folder = "Quenbar") { return workspace(folder, defaults); }
    // Builds a workspace the way an app start would. Calling it twice with the same folder and
    // settings acts as a relaunch, while another folder with other settings acts as a second
    // computer. In both cases the workspaces talk to the same fake service and the same secret
    // store.
    std::unique_ptr<AccountWorkspace> workspace(const QString& folder, QSettings& prefs) {
        QDir().mkpath(dir.filePath(folder));
        auto device = std::make_unique<LibraryModel>(libraryPath(folder), prefs,
                                                     dir.filePath(folder + "/Backups").toStdString(), nullptr, nullptr);
        const QUrl origin(QString::fromStdString(server.origin()));
        auto* transport = new AccountTransport({origin, origin});
        auto ws = std::make_unique<AccountWorkspace>(std::move(device), prefs, libraryPath(folder), transport,
                                                     std::make_unique<SharedSecretStore>(secrets), true);
        // The probe answers false at once, so the outcome does not depend on the state of a
        // keyring on the machine that runs the tests.
        ws->vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
        return ws;
    }

    // Runs a whole sign-in and says whether it left a session. The opener returns true without
    // opening a browser. False covers both a sign-in that ended without a session and one still
    // running after 20 seconds, so tests that expect false also check message() to pin the reason.
    static bool signIn(AccountWorkspace& ws) {
        ws.beginSignIn([](const QUrl&) { return true; });
        // The wait tests its condition before it spins the event loop, so this relies on
        // signingIn() being true by the time beginSignIn() returns.
        return QTest::qWaitFor([&] { return !ws.signingIn(); }, 20'000) && ws.signedIn();
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared here. Tests that need a service build their
// own Home, so no files, tokens or settings pass from one test to the next.
class AccountWorkspaceTest : public QObject {
    Q_OBJECT
private slots:
    void signInApprovedAtTheSecondPoll();
    void aCredentialThatCannotBeStoredEndsThePairing();
    void anEndedSessionSignsOutAndKeepsTheLibrary();
    void theServiceRefusals();
    void oversizedRepliesAreRefused();
    void anUnreachableServerIsNamedPlainly();
    void anAccountFolderThatCannotBeMadeSaysWhy();
    // Not a test of its own: Qt Test pairs it with originCheck() by the _data suffix and runs that
    // test once for each row.
    void originCheck_data();
    void originCheck();
    void manifestSeal();
    void typingHelpPausesAtZeroCredits();
    void twoComputersKeepBothVersions();
};

void AccountWorkspaceTest::anAccountFolderThatCannotBeMadeSaysWhy() {
    Home home;
    auto ws = home.workspace();
    // A plain file stands where the accounts' folders go.
    QFile blocker(home.dir.filePath("Quenbar/Accounts"));
    // Opening for writing creates the empty file. This works only after workspace() has made the
    // Quenbar folder, and it must come before the sign-in, which needs a directory at this path.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!Home::signIn(*ws));
    QVERIFY(!ws->cloud());
    // The expected text is taken from the system's own wording for "not a directory", so the test
    // does not depend on how the platform phrases it.
    QCOMPARE(ws->message(), QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message()));
}

void AccountWorkspaceTest::signInApprovedAtTheSecondPoll() {
    Home home;
    auto ws = home.workspace();
    QCOMPARE(ws->statusLabel(), QStringLiteral("Sign in"));
    std::optional<QString> codeSeen;
    QUrl opened;
    // The code is there only while the sign-in waits, and pendingCode() is empty again at the end.
    // It has to be caught from the change signal, and empty values are skipped so that the last
    // notification does not wipe it.
    connect(ws.get(), &AccountWorkspace::changed, this, [&] {
        if (ws->pendingCode()) codeSeen = ws->pendingCode();
    });
    ws->beginSignIn([&](const QUrl& url) {
        opened = url;
        return true;
    });
    QVERIFY(QTest::qWaitFor([&] { return !ws->signingIn(); }, 20'000));
    QVERIFY(!ws->message());
    QVERIFY(ws->signedIn());
    QCOMPARE(codeSeen, QStringLiteral("QB-4821"));
    // The page handed to the opener is on the service's own origin and carries the code in its
    // query, so the user does not have to type it.
    QCOMPARE(opened.toString(), QString::fromStdString(home.server.origin()) + "/desktop/connect?code=QB-4821");
    // Exactly two polls: the first is not yet approved, the second brings the token. A client that
    // kept polling after success would raise this count.
    QCOMPARE(home.server.count("POST", "/api/desktop/account/token"), 2);
    QCOMPARE(home.server.platform(), std::string("linux"));
    QVERIFY(ws->usingCloud());
    // Addresses are compared, not contents: the active library has to be the cloud model object
    // itself.
    QVERIFY(&ws->activeLibrary() == ws->cloud());
    QCOMPARE(ws->statusLabel(), QStringLiteral("Signed in · Writer"));
    QVERIFY(!ws->pendingCode());

    // The token lives in the secret store only; the manifest is sealed in a private folder.
    const std::string token = *home.server.tokens.begin();
    // The search starts at the root of the temporary folder, which holds both the settings file
    // and the library folders, so a token written to either would be found.
    QVERIFY(!anyFileHolds(home.dir.path(), QString::fromStdString(token)));
    const QString folder = ws->accountFolder(home.server.accountId);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. 0700 means that only the owner
    // can list, enter or change the folder.
    QCOMPARE(info.st_mode & 0777, 0700u);
    QFile manifest(folder + "/account-manifest");
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QByteArray sealed = manifest.readAll();
    // Sealing adds 28 bytes to the plain text, as manifestSeal() checks, so anything longer holds
    // at least one byte of content.
    QVERIFY(sealed.size() > 28);
    QVERIFY(!sealed.contains("writer@example.test"));
    QVERIFY(!sealed.contains("acct-7"));
    QVERIFY(QFile::exists(folder + "/library.sqlite"));

    // A relaunch restores the session from the store without the service's help.
    ws.reset();
    // The same folder, settings and secret store as before, with the first workspace already
    // destroyed, so all that can carry the session over is what was stored.
    auto again = home.workspace();
    // A saved session is reported as "checking" before restoreSession() is called, so it counts as
    // neither signed in nor signed out yet.
    QCOMPARE(again->savedSession(), AccountWorkspace::SavedSession::checking);
    bool restored = false;
    again->restoreSession(false, [&] { restored = true; });
    QVERIFY(QTest::qWaitFor([&] { return restored; }, 20'000));
    QVERIFY(again->signedIn());
    QCOMPARE(again->summary()->email, home.server.email);
    QVERIFY(again->usingCloud());
}

void AccountWorkspaceTest::aCredentialThatCannotBeStoredEndsThePairing() {
    Home home;
    // Set before the sign-in starts, so the pairing itself succeeds at the service and only the
    // step that stores the token fails.
    home.secrets.failSaves = true;
    auto ws = home.workspace();
    ws->beginSignIn([](const QUrl&) { return true; });
    QVERIFY(QTest::qWaitFor([&] { return !ws->signingIn(); }, 20'000));
    QCOMPARE(ws->message(), QStringLiteral("Keychain could not access the provider key (9)."));
    // Nothing of a half-finished sign-in may remain: no session, no code, no cloud library and no
    // connected flag. A flag left behind would make the next start look for a credential that was
    // never stored.
    QVERIFY(!ws->signedIn());
    QVERIFY(!ws->pendingCode());
    QVERIFY(!ws->cloud());
    QCOMPARE(ws->statusLabel(), QStringLiteral("Sign in"));
    QVERIFY(!home.defaults.value(ws->connectedKey()).toBool());
    // The token the service issued is revoked, and a new sign-in may start.
    QVERIFY(QTest::qWaitFor([&] { return home.server.revoked.size() == 1; }, 20'000));
    QVERIFY(home.server.tokens.empty());
    home.secrets.failSaves = false;
    // The same workspace is used again, which shows that the failed attempt left no state that
    // blocks a new one.
    QVERIFY(Home::signIn(*ws));
}

void AccountWorkspaceTest::anEndedSessionSignsOutAndKeepsTheLibrary() {
    Home home;
    auto ws = home.workspace();
    QVERIFY(Home::signIn(*ws));
    // The path is worked out while the session exists, so the file can still be checked after the
    // sign-out.
    const QString library = ws->accountFolder(home.server.accountId) + "/library.sqlite";
    {
        // The inner scope releases the server's mutex before syncNow(). Held any longer, it could
        // keep the server from answering the very request the test waits for.
        std::lock_guard lock(home.server.mutex);
        // With its token forgotten, the service answers the next request with a 401, just as it
        // would for a session ended elsewhere.
        home.server.tokens.clear();
    }
    ws->syncNow();
    QVERIFY(QTest::qWaitFor([&] { return !ws->signedIn(); }, 20'000));
    QCOMPARE(ws->message(), QStringLiteral("Your Quenbar session ended. Sign in again to resume sync. Your cached "
                                           "manuscripts are on this computer."));
    QVERIFY(!ws->cloud());
    // The active library falls back to the one on the device, so the user can go on writing
    // without an account.
    QVERIFY(&ws->activeLibrary() == &ws->device());
    QVERIFY(QFile::exists(library));
    // Stricter than the check after a failed save: the key has to be gone, not merely false, so
    // the next start finds no session to restore.
    QVERIFY(!home.defaults.contains(ws->connectedKey()));
}

void AccountWorkspaceTest::theServiceRefusals() {
    Home home;
    const QUrl origin(QString::fromStdString(home.server.origin()));
    // The transport is used without a workspace, so each refusal is seen as the transport reports
    // it, before any session handling reacts to it.
    AccountTransport api({origin, origin});
    // Placing the token in the server directly makes "good" a valid bearer token without a
    // pairing.
    home.server.tokens.insert("good");
    home.server.books["b1"] = {"r1", {{"project", {{"id", "b1"}, {"title", "Tide"}}}}, false};
    // The account already holds b1, so a limit of one leaves no room for b2.
    home.server.projectLimit = 1;
    const std::string doc = R"({"project":{"id":"b1","title":"Tide"},"chapters":[]})";
    const std::string newDoc = R"({"project":{"id":"b2","title":"Shore"},"chapters":[]})";

    // Runs one transport call to its end and reduces it to a status and a message. The callback is
    // generic because each call has its own result type, with AccountFailure as one alternative.
    // Success is written as 200 with no text, and a call that never answers gives -1, which no
    // expectation matches.
    const auto statusOf = [](auto run) {
        std::optional<AccountFailure> failure;
        bool done = false;
        run([&](const auto& result) {
            if (const auto* f = std::get_if<AccountFailure>(&result)) failure = *f;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 20'000)) return std::pair(-1, QString());
        return failure ? std::pair(failure->status, failure->message) : std::pair(200, QString());
    };
    using P = std::pair<int, QString>;
    QCOMPARE(statusOf([&](auto d) { api.summary("stranger", d); }), P(401, "Your session has ended."));
    QCOMPARE(statusOf([&](auto d) { api.downloadProject("nope", "good", d); }), P(404, "This book is not in your account."));
    QCOMPARE(statusOf([&](auto d) { api.downloadProject("b1", "good", d); }), P(200, {}));
    // A null base is not the current revision of a book the service holds.
    QCOMPARE(statusOf([&](auto d) { api.uploadProject("b1", doc, std::nullopt, "good", d); }), P(409, "This book changed online."));
    QCOMPARE(statusOf([&](auto d) { api.uploadProject("b1", doc, "r0", "good", d); }), P(409, "This book changed online."));
    // The null base is right for b2, since the service does not hold it. The plan limit is
    // therefore the only thing left to refuse it.
    QCOMPARE(statusOf([&](auto d) { api.uploadProject("b2", newDoc, std::nullopt, "good", d); }),
             P(403, "Your plan holds no more books."));
    // Accepted because r1 is the current revision. The book then moves on to a new one, which is
    // why the delete on the next line, still naming r1, is refused as out of date.
    QCOMPARE(statusOf([&](auto d) { api.uploadProject("b1", doc, "r1", "good", d); }), P(200, {}));
    QCOMPARE(statusOf([&](auto d) { api.deleteProject("b1", "r1", "good", d); }), P(409, "This book changed online."));
    // A reply for another book than the one asked for is not accepted.
    QCOMPARE(statusOf([&](auto d) { api.uploadProject("b1", newDoc, home.server.books["b1"].revision, "good", d); }),
             P(0, "The service returned an unexpected response."));
    // Nothing is sent for a document that is not JSON.
    const int puts = home.server.count("PUT", "/api/desktop/account/projects/b1");
    QCOMPARE(statusOf([&](auto d) { api.uploadProject("b1", "{broken", "r1", "good", d); }).first, 0);
    // The unchanged count proves that the text is parsed before a request is made.
    QCOMPARE(home.server.count("PUT", "/api/desktop/account/projects/b1"), puts);
    home.server.refuseWith429 = true;
    QCOMPARE(statusOf([&](auto d) { api.summary("good", d); }), P(429, "Too many requests."));

    // Only "pair" and "token" go without the bearer token; the null base is sent, not left out.
    for (const auto& c : home.server.captured()) {
        const bool open = c.path.ends_with("/pair") || c.path.ends_with("/token");
        // Comparing for equality catches both mistakes: a missing header on an account call and a
        // needless one on an open call.
        QCOMPARE(c.authorization.empty(), open);
    }
    // One local copy is taken so that both ends of the search belong to the same container.
    const auto captured = home.server.captured();
    const auto firstPut = std::find_if(captured.begin(), captured.end(), [](const auto& c) { return c.method == "PUT"; });
    QVERIFY(firstPut != captured.end());
    // at() throws when the key is missing, so this tells a null that was sent from a base that was
    // left out.
    QVERIFY(nlohmann::json::parse(firstPut->body).at("baseRevision").is_null());
}

void AccountWorkspaceTest::oversizedRepliesAreRefused() {
    Home home;
    const QUrl origin(QString::fromStdString(home.server.origin()));
    AccountTransport api({origin, origin});
    home.server.tokens.insert("good");
    // 1100 * 1024 is 1,126,400 characters, a little over one MiB. The address is part of the
    // summary, so the whole reply grows past what the transport accepts for it.
    home.server.email = std::string(1100 * 1024, 'x') + "@example.test";
    std::optional<AccountResult<AccountSummary>> result;
    api.summary("good", [&](const auto& r) { result = r; });
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 20'000));
    QVERIFY(std::holds_alternative<AccountFailure>(*result));
    QCOMPARE(std::get<AccountFailure>(*result).message, QStringLiteral("The service returned an unexpected response."));
    // A book may be far larger than other replies.
    home.server.books["big"] = {"r1", {{"project", {{"id", "big"}}}, {"text", std::string(3 * 1024 * 1024, 'y')}}, false};
    std::optional<AccountResult<AccountProjectReply>> book;
    api.downloadProject("big", "good", [&](const auto& r) { book = r; });
    QVERIFY(QTest::qWaitFor([&] { return book.has_value(); }, 20'000));
    QVERIFY(std::holds_alternative<AccountProjectReply>(*book));
}

void AccountWorkspaceTest::anUnreachableServerIsNamedPlainly() {
    Home home;
    // A port that was just given up: nothing listens there, so the connection is refused.
    QTcpServer probe;
    // Listening without a port number lets the system choose a free one.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), after which the probe no longer reports one.
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
    probe.close();
    // Home::workspace() would point the transport at the running fake server, so the folder,
    // library and workspace are put together by hand here.
    QDir().mkpath(home.dir.filePath("Quenbar"));
    auto device = std::make_unique<LibraryModel>(home.libraryPath(), home.defaults,
                                                 home.dir.filePath("Quenbar/Backups").toStdString(), nullptr, nullptr);
    AccountWorkspace ws(std::move(device), home.defaults, home.libraryPath(), new AccountTransport({closed, closed}),
                        std::make_unique<SharedSecretStore>(home.secrets), true);
    ws.vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
    QVERIFY(!Home::signIn(ws));
    QCOMPARE(ws.message(), std::optional<QString>(QStringLiteral("Could not connect to the server.")));
}

void AccountWorkspaceTest::originCheck_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("origin");  // empty: refused
    // One row for several steps: outer blanks are trimmed, scheme and host become lower case, and
    // the default port and the lone slash are dropped.
    QTest::newRow("upper-case https, port 443, slash") << "  HTTPS://Account.Example.COM:443/ \n" << "https://account.example.com";
    QTest::newRow("https keeps another port") << "https://example.com:8443" << "https://example.com:8443";
    QTest::newRow("http localhost drops 80") << "http://localhost:80" << "http://localhost";
    QTest::newRow("http loopback keeps its port") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080";
    QTest::newRow("http ipv6 loopback") << "http://[::1]:9000" << "http://[::1]:9000";
    // Plain HTTP is accepted only for this computer. The same form with a remote host is refused,
    // not upgraded to HTTPS.
    QTest::newRow("http elsewhere") << "http://example.com" << "";
    // An origin is a scheme, a host and an optional port. This row and the next three each add one
    // other part, which has to be refused and not silently cut off.
    QTest::newRow("path") << "https://example.com/api" << "";
    QTest::newRow("query") << "https://example.com/?a=1" << "";
    QTest::newRow("fragment") << "https://example.com#x" << "";
    QTest::newRow("user") << "https://me@example.com" << "";
    // Ports run from 1 to 65535, and these two rows sit just outside either end.
    QTest::newRow("port 0") << "https://example.com:0" << "";
    QTest::newRow("port too large") << "https://example.com:65536" << "";
    // %6d is an escaped "m", so decoding would turn this into an ordinary host name. The typed
    // text is refused as it stands.
    QTest::newRow("percent") << "https://exa%6dple.com" << "";
    QTest::newRow("backslash") << "https://example.com\\" << "";
    // Blanks are trimmed only at the ends, as in the first row. One inside the host makes the
    // entry invalid.
    QTest::newRow("inner space") << "https://exa mple.com" << "";
    QTest::newRow("no scheme") << "example.com" << "";
}

void AccountWorkspaceTest::originCheck() {
    QFETCH(QString, text);
    QFETCH(QString, origin);
    const auto result = AccountTransport::normalizedOrigin(text);
    if (origin.isEmpty()) {
        // The alternative is checked first, because std::get throws on the wrong one and QVERIFY
        // leaves the function when it fails.
        QVERIFY(std::holds_alternative<AccountFailure>(result));
        QCOMPARE(std::get<AccountFailure>(result).message,
                 QStringLiteral("Enter an HTTPS origin, or use HTTP on localhost for a server running on this computer."));
    } else {
        QVERIFY(std::holds_alternative<QUrl>(result));
        QCOMPARE(std::get<QUrl>(result).toString(), origin);
    }
}

void AccountWorkspaceTest::manifestSeal() {
    // OpenSSL's own command line derives the same key.
    QProcess kdf;
    // HKDF with SHA-256, the token as input key and the shared label as info, giving 32 bytes. An
    // independent tool guards against a change in the derivation that would make manifests already
    // on disk impossible to open.
    kdf.start("openssl", {"kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt", "key:tok-1-secret", "-kdfopt",
                          QStringLiteral("info:") + ManifestSeal::infoLabel, "HKDF"});
    // False as well when the openssl program cannot be started, so the test needs one on the path
    // that has the kdf command.
    QVERIFY(kdf.waitForFinished(30'000));
    // The tool prints hex pairs joined by colons. Without the colons and the line end, 64 digits
    // become 32 bytes.
    const QByteArray expected = QByteArray::fromHex(kdf.readAllStandardOutput().trimmed().replace(":", ""));
    QCOMPARE(expected.size(), 32);
    QCOMPARE(ManifestSeal::key("tok-1-secret"), expected);

    const QByteArray plain = R"({"id":"acct-7","email":"writer@example.test"})";
    const QByteArray box = ManifestSeal::seal("tok-1-secret", plain);
    // The plain text has 45 bytes, so the sealed box has 73.
    QCOMPARE(box.size(), plain.size() + 28);
    QVERIFY(box != ManifestSeal::seal("tok-1-secret", plain));  // a new nonce every time
    QCOMPARE(ManifestSeal::open("tok-1-secret", box), std::optional(plain));
    QByteArray altered = box;
    // A single flipped bit has to make the whole box unreadable. open() then returns nothing, not
    // damaged text.
    altered[14] = char(altered[14] ^ 1);
    QVERIFY(!ManifestSeal::open("tok-1-secret", altered));
    QVERIFY(!ManifestSeal::open("tok-2-secret", box));
    // 27 bytes is one less than sealing adds, so no valid box can be this short. It has to be
    // refused before any part is cut out of it.
    QVERIFY(!ManifestSeal::open("tok-1-secret", box.left(27)));
}

void AccountWorkspaceTest::typingHelpPausesAtZeroCredits() {
    Home home;
    auto ws = home.workspace();
    QVERIFY(Home::signIn(*ws));
    LibraryModel& cloud = *ws->cloud();
    cloud.createBook("Tide", "en");
    // The new book appears in the model some time after createBook() returns, and books().front()
    // is valid only once it has.
    QVERIFY(QTest::qWaitFor([&] { return !cloud.books().empty(); }, 20'000));
    const std::string id = cloud.books().front().id;
    {
        std::lock_guard lock(home.server.mutex);
        home.server.credits = 0;
    }
    // The sync sends the new book from no base, so the account now holds it.
    bool synced = false;
    ws->syncNow([&] { synced = true; });
    QVERIFY(QTest::qWaitFor([&] { return synced; }, 20'000));
    QVERIFY(!ws->message());
    QVERIFY(ws->summary()->book(id));
    {
        std::lock_guard lock(home.server.mutex);
        QVERIFY(home.server.books.count(id));
    }
    cloud.selectBook(id);
    QVERIFY(!ws->creditsExhausted());  // no allowance in the summary: the service decides

    // An empty result means that no answer came in time, which is why each caller tests the
    // optional before looking inside it.
    const auto ask = [&] {
        std::optional<AccountResult<QString>> result;
        ws->requestWriting({"system", "passage", 40, 0.2}, "autocomplete", cloud, std::nullopt,
                           [&](const auto& r) { result = r; });
        QTest::qWaitFor([&] { return result.has_value(); }, 20'000);
        return result;
    };
    // This request does reach the service. Its 402 is what switches creditsExhausted() on.
    const auto first = ask();
    QVERIFY(first && std::holds_alternative<AccountFailure>(*first));
    QCOMPARE(std::get<AccountFailure>(*first).status, 402);
    QVERIFY(ws->creditsExhausted());
    // The same status comes back, but now from the workspace itself: the request count below stays
    // at one.
    const auto second = ask();
    QVERIFY(second && std::holds_alternative<AccountFailure>(*second));
    QCOMPARE(std::get<AccountFailure>(*second).status, 402);
    QCOMPARE(std::get<AccountFailure>(*second).message,
             QStringLiteral("AI autocomplete and proofreading are paused. Your Quenbar credits are used up. You can keep "
                            "writing and use local checks."));
    QCOMPARE(home.server.count("POST", "/api/desktop/account/writing"), 1);
    // Running out of credits is no reason to end the session, unlike a 401.
    QVERIFY(ws->signedIn());
}

namespace {

// True means that the sync ran to its end, not that all went well. A sync that meets a conflict
// also returns true, so callers check conflicts() or the titles afterwards.
bool synced(AccountWorkspace& ws) {
    bool done = false;
    ws.syncNow([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 20'000);
}

// An empty optional means that the book is not in the library, which keeps that case apart from a
// book with an empty title.
std::optional<std::string> titleOf(const LibraryModel& model, const std::string& id) {
    for (const auto& book : model.books())
        if (book.id == id) return book.title;
    return std::nullopt;
}

}  // namespace

void AccountWorkspaceTest::twoComputersKeepBothVersions() {
    Home home;
    // The second computer needs settings of its own. With shared ones, the two workspaces would
    // overwrite each other's saved state.
    QSettings otherPrefs(home.dir.filePath("other.ini"), QSettings::IniFormat);
    auto a = home.workspace("A");
    auto b = home.workspace("B", otherPrefs);
    QVERIFY(Home::signIn(*a));
    QVERIFY(Home::signIn(*b));
    LibraryModel& first = *a->cloud();
    LibraryModel& second = *b->cloud();
    first.createBook("Tide", "en");
    QVERIFY(QTest::qWaitFor([&] { return !first.books().empty(); }, 20'000));
    const std::string id = first.books().front().id;
    // The order counts: the first computer has to send the book before the second one asks for it.
    QVERIFY(synced(*a));
    QVERIFY(synced(*b));
    QCOMPARE(titleOf(second, id), std::optional<std::string>("Tide"));

    // An edit on one computer reaches the other.
    const auto bookIn = [&](const LibraryModel& model) {
        // Looks the book up afresh and returns a copy, so every rename starts from the current
        // state. The result of the search is used without a check, so the book must already be in
        // the model.
        return *std::find_if(model.books().begin(), model.books().end(), [&](auto& x) { return x.id == id; });
    };
    first.renameBook(bookIn(first), "Tide Line");
    QVERIFY(synced(*a));
    QVERIFY(synced(*b));
    QCOMPARE(titleOf(second, id), std::optional<std::string>("Tide Line"));

    // Edited on both sides: the second to send meets a 409 and keeps both versions.
    first.renameBook(bookIn(first), "Tide Line North");
    second.renameBook(bookIn(second), "Tide Line South");
    // The first upload is accepted and moves the book to a new revision. The second computer still
    // names the older one, so its upload is refused.
    QVERIFY(synced(*a));
    QVERIFY(synced(*b));
    QCOMPARE(b->conflicts().size(), size_t(1));
    // The conflict is filed under the book's id and holds the title of the online version, not the
    // local one.
    QCOMPARE(b->conflicts().at(id), std::string("Tide Line North"));
    bool kept = false;
    b->keepBothVersions(id, [&] { kept = true; });
    QVERIFY(QTest::qWaitFor([&] { return kept; }, 20'000));
    QCOMPARE(b->message(), QStringLiteral("Your edited copy is in On this computer."));
    QVERIFY(b->conflicts().empty());
    // The cloud library takes the online version under the old id, while the local edit moves to
    // the device library under a new id. The two can then no longer overwrite each other.
    QCOMPARE(titleOf(second, id), std::optional<std::string>("Tide Line North"));
    const auto& mine = b->device().books();
    QVERIFY(std::any_of(mine.begin(), mine.end(), [&](auto& x) { return x.title == "Tide Line South" && x.id != id; }));

    // Only the first upload of the book went without a base.
    int nullBases = 0;
    // Every upload the server saw is counted, from both computers and including the refused one.
    // Each later upload has to name the revision it started from.
    for (const auto& c : home.server.captured())
        if (c.method == "PUT" && nlohmann::json::parse(c.body).at("baseRevision").is_null()) ++nullBases;
    QCOMPARE(nullBases, 1);
}

// Supplies main() and the application object, whose event loop the timers and waits above depend
// on.
QTEST_MAIN(AccountWorkspaceTest)
#include "account_workspace_test.moc"
