// The account session as the rest of the app meets it, against the fake account service:
// the launch restore and the window's sync tick, writing requests paid with credits,
// feedback, and a session that ends while the open manuscript cannot be saved.

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "library/FeedbackSubmission.h"
#include "account/fake_account_server.h"
#include "account/shared_secret_store.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "shell/AccountTick.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// One store for every workspace of a test, counting reads.
class CountingSecretStore final : public SecretStore {
public:
    std::shared_ptr<SecretStore> inner = SecretStore::inMemory();
    int reads = 0;
    void read(const QString& s, const QString& a, Done d) override {
        // Counted before the store answers, so a read that finds nothing counts too. Saving and
        // removing leave the number alone.
        ++reads;
        inner->read(s, a, std::move(d));
    }
    void save(const QString& s, const QString& a, const QString& v, Done d) override { inner->save(s, a, v, std::move(d)); }
    void remove(const QString& s, const QString& a, Done d) override { inner->remove(s, a, std::move(d)); }
};

const QString root = "/api/desktop/account";

// Stands for one computer and its account service. The preferences, files and secrets stay while
// workspaces come and go, so a second call of workspace() acts as a relaunch of the app. The
// directory is declared first because the preferences file lies in it.
struct Home {
    QTemporaryDir dir;
    QSettings defaults{dir.filePath("prefs.ini"), QSettings::IniFormat};
    FakeAccountServer server;
    CountingSecretStore secrets;
    bool keyringLocked = false;

    Home() { server.start(); }

    std::unique_ptr<AccountWorkspace> workspace() {
        // SQLite creates a missing database file but not the directory around it.
        QDir().mkpath(dir.filePath("Quenbar"));
        const std::string library = dir.filePath("Quenbar/library.sqlite").toStdString();
        auto device = std::make_unique<LibraryModel>(library, defaults, dir.filePath("Quenbar/Backups").toStdString(),
                                                     nullptr, nullptr);
        const QUrl origin(QString::fromStdString(server.origin()));
        auto ws = std::make_unique<AccountWorkspace>(std::move(device), defaults, library,
                                                     new AccountTransport({origin, origin}),
                                                     std::make_unique<SharedSecretStore>(secrets), true);
        // The probe reads the flag when it is asked, so a test can lock the keyring before or
        // after making the workspace. It answers at once, without a turn of the event loop.
        ws->vault().setLockProbe([this](QObject*, std::function<void(bool)> done) { done(keyringLocked); });
        return ws;
    }

    // The path is added to the account root, so an empty one counts requests for the root itself,
    // which the tests use as their count of syncs.
    int requests(const char* method, const QString& path) const {
        return server.count(method, (root + path).toStdString());
    }
    // Bodies come in the order of capture and whatever their method. Each must be JSON, since
    // parse() throws on anything else, an empty body included.
    std::vector<nlohmann::json> bodies(const QString& path) const {
        std::vector<nlohmann::json> out;
        for (const auto& c : server.captured())
            if (c.path == (root + path).toStdString()) out.push_back(nlohmann::json::parse(c.body));
        return out;
    }
    // The server's handlers work with the same fields while a test runs, so changes are made under
    // its mutex.
    void withServer(const std::function<void(FakeAccountServer&)>& change) {
        std::lock_guard lock(server.mutex);
        change(server);
    }
};

// The opener reports success without opening a browser. A failed sign-in also ends signingIn(), so
// the end of the wait proves nothing until signedIn() is asked as well.
bool signIn(AccountWorkspace& ws) {
    ws.beginSignIn([](const QUrl&) { return true; });
    return QTest::qWaitFor([&] { return !ws.signingIn(); }, 20'000) && ws.signedIn();
}

// A sync of its own, after any delayed one has finished.
bool synced(AccountWorkspace& ws) {
    if (!QTest::qWaitFor([&] { return !ws.busy(); }, 20'000)) return false;
    bool done = false;
    // The result tells that the sync has ended, not that it went well. Callers look at the summary
    // or the credits for that.
    ws.syncNow([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 20'000);
}

// An account book, stored online and open in the account library.
std::string openSyncedBook(AccountWorkspace& ws) {
    LibraryModel& cloud = *ws.cloud();
    cloud.createBook("Tide", "en");
    if (!QTest::qWaitFor([&] { return !cloud.books().empty(); }, 20'000)) return {};
    const std::string id = cloud.books().front().id;
    if (!synced(ws) || !ws.summary()->book(id)) return {};
    cloud.selectBook(id);
    return id;
}

// Turns the callback into a return value by running the event loop until it comes. After 20
// seconds without one the outcome is a cancellation, so the caller's own checks fail instead of
// the test hanging.
WritingOutcome sent(WritingConnection& ai, const QString& feature) {
    WritingRequest request;
    request.prompt = {"system", "passage", 40, 0.2, false};
    request.feature = feature;
    request.plainText = true;
    std::optional<WritingOutcome> outcome;
    ai.send(request, [&](const WritingOutcome& o) { outcome = o; });
    QTest::qWaitFor([&] { return outcome.has_value(); }, 20'000);
    return outcome.value_or(WritingFailure::cancellation());
}

// What a single-shot timer does when its wait runs out.
bool expire(QTimer& timer) {
    // A single-shot timer is no longer active when its timeout arrives, so it is stopped first.
    // The signal is then raised by name, which spares the test the real interval.
    timer.stop();
    return QMetaObject::invokeMethod(&timer, "timeout");
}

// Also true straight away when a submission was refused before it began to send, so callers go on
// to check error() or sent().
bool settled(const FeedbackSubmission& submission) {
    return QTest::qWaitFor([&] { return !submission.sending(); }, 20'000);
}

}  // namespace

class AccountSessionTest : public QObject {
    Q_OBJECT
private slots:
    void launchRestoresWithoutPromptingThenTicks();
    void aLockedKeyringWaitsForTheUnlock();
    void creditRequestsGoThroughTheAccount();
    void feedbackThroughTheAccount();
    void aSessionEndedWithAnUnsavableManuscript();
};

void AccountSessionTest::launchRestoresWithoutPromptingThenTicks() {
    Home home;
    {
        auto first = home.workspace();
        QVERIFY(signIn(*first));
    }
    // Taken after the first workspace is gone, so the syncs of its sign-in are not counted as part
    // of the relaunch.
    const int summaries = home.requests("GET", "");
    auto ws = home.workspace();
    AccountTick tick(*ws);
    QVERIFY(!tick.timer().isActive());
    tick.start();
    // The wait starts once the restore's own sync has ended.
    QVERIFY(QTest::qWaitFor([&] { return tick.timer().isActive(); }, 20'000));
    QVERIFY(ws->signedIn());
    QCOMPARE(ws->savedSession(), AccountWorkspace::SavedSession::none);
    QVERIFY(!ws->message());
    QVERIFY(&ws->activeLibrary() == ws->cloud());
    // The restore brings one sync of its own, and the tick must not add another by starting its
    // wait too early.
    QCOMPARE(home.requests("GET", ""), summaries + 1);
    QCOMPARE(tick.timer().interval(), AccountTick::intervalMs);
    QVERIFY(tick.timer().isSingleShot());

    // Each timeout is one sync; the next wait starts when it has ended.
    for (int n = 2; n <= 3; ++n) {
        QVERIFY(expire(tick.timer()));
        // Nothing is timed while a sync runs, so a slow one cannot be overtaken by the next.
        QVERIFY(!tick.timer().isActive());
        QVERIFY(QTest::qWaitFor([&] { return tick.timer().isActive(); }, 20'000));
        QCOMPARE(home.requests("GET", ""), summaries + n);
    }

    // A window shown again restores nothing more.
    tick.stop();
    QVERIFY(!tick.timer().isActive());
    const int reads = home.secrets.reads;
    tick.start();
    QVERIFY(QTest::qWaitFor([&] { return tick.timer().isActive(); }, 20'000));
    // The second start() goes straight to waiting: the keyring is not read again, and the summary
    // count stays at the 3 reached in the loop.
    QCOMPARE(home.secrets.reads, reads);
    QCOMPARE(home.requests("GET", ""), summaries + 3);
}

void AccountSessionTest::aLockedKeyringWaitsForTheUnlock() {
    Home home;
    {
        auto first = home.workspace();
        QVERIFY(signIn(*first));
    }
    // Locked after the first sign-in has stored its session, so there is something to restore that
    // cannot be reached yet.
    home.keyringLocked = true;
    const int reads = home.secrets.reads;
    auto ws = home.workspace();
    AccountTick tick(*ws);
    tick.start();
    QVERIFY(QTest::qWaitFor([&] { return tick.timer().isActive(); }, 20'000));
    // Nothing was read, so nothing could ask the writer to unlock.
    QCOMPARE(home.secrets.reads, reads);
    QCOMPARE(ws->savedSession(), AccountWorkspace::SavedSession::locked);
    QCOMPARE(ws->statusLabel(), QStringLiteral("Unlock account"));
    QVERIFY(!ws->message());
    // A tick while locked has nothing to sync.
    const int summaries = home.requests("GET", "");
    QVERIFY(expire(tick.timer()));
    QVERIFY(QTest::qWaitFor([&] { return tick.timer().isActive(); }, 20'000));
    QCOMPARE(home.requests("GET", ""), summaries);

    bool unlocked = false;
    // Passing true makes this the writer's own request. The probe still reports a locked keyring,
    // yet the store is now read, and one read is enough to sign in.
    ws->restoreSession(true, [&] { unlocked = true; });
    QVERIFY(QTest::qWaitFor([&] { return unlocked; }, 20'000));
    QVERIFY(ws->signedIn());
    QCOMPARE(home.secrets.reads, reads + 1);
}

void AccountSessionTest::creditRequestsGoThroughTheAccount() {
    Home home;
    auto ws = home.workspace();
    // Signed out, credits are refused before anything is sent.
    ws->device().writingAI().useCredits(true);
    const auto signedOut = sent(ws->device().writingAI(), "autocomplete");
    QVERIFY(std::holds_alternative<WritingFailure>(signedOut));
    QCOMPARE(std::get<WritingFailure>(signedOut).message(),
             QStringLiteral("Open a synced, editable book in your Quenbar account to use credits."));

    QVERIFY(signIn(*ws));
    const std::string id = openSyncedBook(*ws);
    QVERIFY(!id.empty());
    // The account library is a different model from the device library used above and has its own
    // connection, so credits are turned on for it too.
    WritingConnection& ai = ws->cloud()->writingAI();
    ai.useCredits(true);

    // The query letter's synopsis is priced as the query letter itself.
    const auto answer = sent(ai, "publishing:query-letter#synopsis");
    if (const auto* failure = std::get_if<WritingFailure>(&answer)) QFAIL(qPrintable(failure->message()));
    QCOMPARE(std::get<QString>(answer), QStringLiteral("A reply from the account's model."));
    const auto writing = home.bodies("/writing");
    QCOMPARE(writing.size(), size_t(1));
    // The part from the # on is cut off before sending: "publishing:query-letter#synopsis" arrives
    // as "publishing:query-letter".
    QCOMPARE(writing[0].at("feature").get<std::string>(), std::string("publishing:query-letter"));
    QCOMPARE(writing[0].at("projectId").get<std::string>(), std::string(id));
    QCOMPARE(writing[0].at("passage").get<std::string>(), std::string("passage"));
    QVERIFY(!writing[0].contains("creditModel"));

    // With no credits and no allowance left, typing help is paused on this computer.
    home.withServer([](FakeAccountServer& s) {
        s.credits = 0;
        s.suggestAllowance = 0;
    });
    // The workspace learns of the empty balance through a sync, so this has to come before the
    // next request.
    QVERIFY(synced(*ws));
    QVERIFY(ws->creditsExhausted());
    const auto paused = sent(ai, "autocomplete");
    QVERIFY(std::holds_alternative<WritingFailure>(paused));
    const auto& failure = std::get<WritingFailure>(paused);
    QCOMPARE(failure.source, WritingFailure::Source::account);
    QCOMPARE(failure.status, 402);
    QCOMPARE(failure.message(), QStringLiteral("AI autocomplete and proofreading are paused. Your Quenbar credits are "
                                               "used up. You can keep writing and use local checks."));
    // Still the one request of the query letter: the 402 was made on this computer and the service
    // was not asked.
    QCOMPARE(home.requests("POST", "/writing"), 1);
    QVERIFY(ws->signedIn());
}

void AccountSessionTest::feedbackThroughTheAccount() {
    Home home;
    auto ws = home.workspace();
    {
        FeedbackSubmission signedOut;
        signedOut.sendNote(ws->device(), "The export works well.");
        QVERIFY(settled(signedOut));
        QCOMPARE(signedOut.error(), std::optional<QString>(FeedbackSubmission::signInText));
    }
    QVERIFY(signIn(*ws));

    FeedbackSubmission note;
    // The refused attempt is captured by the server all the same, so it becomes the first of the
    // three bodies counted below.
    home.withServer([](FakeAccountServer& s) { s.refuseWith429 = true; });
    note.sendNote(ws->device(), "  \n The export works well. \n");
    QVERIFY(settled(note));
    QCOMPARE(note.error(), QStringLiteral("Please wait a minute before sending feedback again."));
    QVERIFY(!note.sent());
    home.withServer([](FakeAccountServer& s) { s.refuseWith429 = false; });
    note.sendNote(ws->device(), "  \n The export works well. \n");
    QVERIFY(settled(note));
    QVERIFY(note.sent());
    QVERIFY(!note.error());
    // Sent for good: pressing again sends nothing.
    note.sendNote(ws->device(), "Again.");
    QVERIFY(!note.sending());

    FeedbackSubmission rating;
    // A rating takes its content from a function and goes through the account library, while the
    // notes above went through the device library.
    rating.send(*ws->cloud(), [] { return quenbar::AnalysisFeedback{"outline:pacing", false, "Too vague"}; });
    QVERIFY(settled(rating));
    QVERIFY(rating.sent());

    const auto bodies = home.bodies("/feedback");
    QCOMPARE(bodies.size(), size_t(3));
    // The service gets the id in upper case and without braces. It belongs to the submission and
    // not to the attempt, so the refused note and its retry carry the same one.
    const std::string noteId = note.id().toString(QUuid::WithoutBraces).toUpper().toStdString();
    // The retry is the same request to the service.
    for (int n : {0, 1}) {
        QCOMPARE(bodies[n].at("requestId").get<std::string>(), std::string(noteId));
        // The spaces and line breaks around the typed text are gone, and the words are unchanged.
        QCOMPARE(bodies[n].at("message").get<std::string>(), std::string("The export works well."));
        QCOMPARE(bodies[n].at("category").get<std::string>(), std::string("other"));
        QCOMPARE(bodies[n].at("platform").get<std::string>(), std::string("linux"));
        QVERIFY(!bodies[n].contains("analysis"));
    }
    QCOMPARE(bodies[2].at("requestId").get<std::string>(), std::string(rating.id().toString(QUuid::WithoutBraces).toUpper().toStdString()));
    QVERIFY(bodies[2].at("analysis") ==
            nlohmann::json({{"tool", "outline:pacing"}, {"useful", false}, {"reason", "Too vague"}}));
    // A note and a rating share one address but not their fields: notes carry a message and a
    // category, ratings carry an analysis in their place.
    QVERIFY(!bodies[2].contains("message") && !bodies[2].contains("category"));
}

void AccountSessionTest::aSessionEndedWithAnUnsavableManuscript() {
    Home home;
    auto ws = home.workspace();
    QVERIFY(signIn(*ws));
    LibraryModel& cloud = *ws->cloud();
    // Typed text the disk will not take until space is freed.
    bool diskFull = true;
    // The callback tells whether the text could be stored, so it fails for as long as diskFull is
    // set.
    cloud.addPendingText([&] { return !diskFull; });
    // With its tokens gone the service no longer knows the session, which the workspace finds out
    // at the next sync.
    home.withServer([](FakeAccountServer& s) { s.tokens.clear(); });
    ws->syncNow();
    QVERIFY(QTest::qWaitFor([&] { return ws->needsLocalSave(); }, 20'000));
    QCOMPARE(ws->message(), QStringLiteral("The session ended while this computer could not save the open manuscript. "
                                           "Free up space and retry saving."));
    QVERIFY(!ws->signedIn());
    QVERIFY(ws->showingAccount());
    // The connection is already forgotten in the preferences, although the account library stays
    // open until its text is stored.
    QVERIFY(!home.defaults.contains(ws->connectedKey()));
    // The manuscript stays in front of the writer, and sign-in waits for the save.
    QVERIFY(&ws->activeLibrary() == &cloud);
    ws->beginSignIn([](const QUrl&) { return true; });
    QVERIFY(!ws->signingIn());
    // The disk is still full, so the retry must change nothing. Closing the account library here
    // would lose the typed text.
    ws->retryLocalSave();
    QVERIFY(ws->needsLocalSave());
    QVERIFY(ws->cloud());

    diskFull = false;
    // Now the save succeeds and the account library is closed, which ends the life of the model
    // behind the cloud reference. From here on it must not be used, and the checks go through ws.
    ws->retryLocalSave();
    QCOMPARE(ws->message(), QStringLiteral("Your edits are saved on this computer. Sign in again to resume sync."));
    QVERIFY(!ws->needsLocalSave());
    QVERIFY(!ws->cloud());
    QVERIFY(&ws->activeLibrary() == &ws->device());
    // With the save done, the sign-in that was refused above goes through.
    QVERIFY(signIn(*ws));
}

QTEST_MAIN(AccountSessionTest)
#include "account_session_test.moc"
