// The account screen over a workspace that talks to the fake account service: each
// state of the session shows its own block, and the screen's controls reach the session.

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/QuenbarAccountView.h"
#include "account/fake_account_server.h"
#include "account/shared_secret_store.h"
#include "controls/Segmented.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "support/themed_test.h"

namespace {

// A test's world: one running server and one secret store that every workspace made here shares.
// Declare it before the workspaces, so that they are destroyed first and their references to the
// store, settings and server stay good.
struct Home : ThemeFixture {
    FakeAccountServer server;
    std::unique_ptr<SecretStore> secrets = SecretStore::inMemory();

    Home() {
        // The first poll already finds the code approved, which keeps sign-in short for tests that
        // are not about waiting.
        server.approveAtPoll = 1;
        server.start();
    }

    // Calling it again with the same folder reopens the same library file with the same settings,
    // as a restart would.
    std::unique_ptr<AccountWorkspace> workspace(const QString& folder = "Quenbar") { return workspace(folder, prefs); }
    // A different folder and different settings give a workspace with its own local library, while
    // the server and the secret store stay common to both.
    std::unique_ptr<AccountWorkspace> workspace(const QString& folder, QSettings& defaults) {
        QDir().mkpath(dir.filePath(folder));
        const std::string library = dir.filePath(folder + "/library.sqlite").toStdString();
        auto device = std::make_unique<LibraryModel>(library, defaults, dir.filePath(folder + "/Backups").toStdString(),
                                                     nullptr, nullptr);
        const QUrl origin(QString::fromStdString(server.origin()));
        auto ws = std::make_unique<AccountWorkspace>(std::move(device), defaults, library,
                                                     new AccountTransport({origin, origin}),
                                                     std::make_unique<SharedSecretStore>(*secrets), true);
        // Answers false at once, before the probe returns, so no test depends on the lock state of
        // the machine it runs on.
        ws->vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
        return ws;
    }
};

// Drives the view as a user would, by visible text or object name. The workspace must outlive it,
// so tests declare the workspace first.
struct Screen {
    QuenbarAccountView view;
    QList<QUrl> opened;

    explicit Screen(AccountWorkspace& account, bool isSheet = true) : view(account, isSheet) {
        // Records the address and reports success, so pages are checked by URL and no browser
        // starts.
        view.setOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        view.resize(510, 700);
        view.show();
    }

    // The visible button or label with this text, or none.
    template <class T>
    T* shown(const QString& text) const {
        // isVisibleTo() also rejects a widget inside a hidden block, so a null result means absent
        // or hidden. If several widgets share the text, the first visible one found is returned.
        for (T* widget : view.findChildren<T*>())
            if (widget->text() == text && widget->isVisibleTo(&view)) return widget;
        return nullptr;
    }
    QAbstractButton* button(const QString& text) const { return shown<QAbstractButton>(text); }
    QLabel* label(const QString& text) const { return shown<QLabel>(text); }
    // An empty result can mean that the label is missing, hidden or blank, which is enough for the
    // checks that a block is gone.
    QString named(const char* name) const {
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(&view) ? label->text() : QString();
    }
    // Runs the event loop while it retries for up to 20 seconds. Conditions should look their
    // widgets up on each try rather than keep a pointer, since the view may replace them.
    bool waitFor(const std::function<bool()>& ready) const { return QTest::qWaitFor(ready, 20'000); }
};

// Signs in without a screen. It is true only if the attempt ended in time and left a session, so a
// failed attempt gives false as well as a slow one.
bool signIn(AccountWorkspace& ws) {
    ws.beginSignIn([](const QUrl&) { return true; });
    return QTest::qWaitFor([&] { return !ws.signingIn(); }, 20'000) && ws.signedIn();
}

// True means that the sync called back, not that every book went through; callers check books() or
// conflicts() for the outcome.
bool synced(AccountWorkspace& ws) {
    bool done = false;
    ws.syncNow([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 20'000);
}

}  // namespace

// Each test builds its own Home, so no account, book or setting carries over from one to the next.
class QuenbarAccountViewTest : public QObject {
    Q_OBJECT
private slots:
    void signInByCodeThenSignOut();
    void creditsAndPlan_data();
    void creditsAndPlan();
    void libraryPickerSwitchesTheActiveLibrary();
    void lockedUntilUnlocked();
    void conflictKeepsBothVersions();
    void sheetAndEmbeddedForms();
};

void QuenbarAccountViewTest::signInByCodeThenSignOut() {
    Home home;
    // Polls one and two answer 202 and the third issues the token, which leaves time to examine
    // the waiting state below. With Home's value of 1 the code could vanish before it is seen.
    home.server.approveAtPoll = 3;
    auto ws = home.workspace();
    Screen screen(*ws);
    QVERIFY(screen.label("Signed out"));
    // This local hides the signIn() helper on purpose of scope: here the sign-in has to go through
    // the screen's button and its opener.
    QAbstractButton* signIn = screen.button("Sign in to Quenbar…");
    QVERIFY(signIn);
    signIn->click();

    // While the code waits for the browser it is shown with the way back to the page.
    QVERIFY(screen.waitFor([&] { return screen.named("account-code") == "QB-4821"; }));
    QVERIFY(screen.label("Confirm this code in your browser"));
    QVERIFY(screen.button("Cancel sign-in"));
    QVERIFY(!screen.button("Sign in to Quenbar…"));
    const QUrl connect = ws->api().connectURL("QB-4821");
    // Starting the sign-in has already opened the page once; the button below must open the same
    // address again, not begin a new pairing.
    QCOMPARE(screen.opened, QList<QUrl>{connect});
    screen.button("Open Quenbar sign-in")->click();
    QCOMPARE(screen.opened.size(), 2);
    QCOMPARE(screen.opened.back(), connect);

    QVERIFY(screen.waitFor([&] { return screen.named("account-email") == "writer@example.test"; }));
    QCOMPARE(screen.named("account-plan"), ws->summary()->planLabel(accountNowSeconds()));
    // The balance the fake server starts with, still whole because nothing here has made a writing
    // request.
    QCOMPARE(screen.named("account-credits"), QStringLiteral("10"));
    QVERIFY(!screen.label("Signed out"));
    QVERIFY(!screen.named("account-code").size());

    screen.button("Account progress and billing")->click();
    QCOMPARE(screen.opened.back(), ws->api().billingURL(*ws->summary()));

    screen.button("Sign out of this computer")->click();
    QVERIFY(screen.waitFor([&] { return screen.button("Sign in to Quenbar…") != nullptr; }));
    QVERIFY(!ws->signedIn());
    QVERIFY(screen.named("account-email").isEmpty());
    // Waited for separately, because the screen may show signed out before the server has handled
    // the request that revokes the token.
    QVERIFY(screen.waitFor([&] { return home.server.revoked.size() == 1; }));
}

void QuenbarAccountViewTest::creditsAndPlan_data() {
    QTest::addColumn<std::optional<int64_t>>("credits");
    QTest::addColumn<QString>("shown");
    // An unset balance is left out of the server's summary, and the screen must read that as no
    // limit, unlike the zero in the next row.
    QTest::newRow("none is unlimited") << std::optional<int64_t>() << "Unlimited";
    QTest::newRow("zero") << std::optional<int64_t>(0) << "0";
    // Guards against a locale's thousands separator, which would give text such as "12,500".
    QTest::newRow("no grouping") << std::optional<int64_t>(12500) << "12500";
}

void QuenbarAccountViewTest::creditsAndPlan() {
    QFETCH(std::optional<int64_t>, credits);
    QFETCH(QString, shown);
    Home home;
    // Set before sign-in, so that no summary with the default balance can reach the workspace
    // first.
    home.server.credits = credits;
    auto ws = home.workspace();
    QVERIFY(signIn(*ws));
    // Built after sign-in, so this covers a screen that opens on an existing session rather than
    // one that updates while open.
    Screen screen(*ws);
    QCOMPARE(screen.named("account-credits"), shown);
    // Without a local-models date there is no plan note.
    QVERIFY(screen.named("account-plan-note").isEmpty());
    QVERIFY(screen.button("Sync now")->isEnabled());
}

void QuenbarAccountViewTest::libraryPickerSwitchesTheActiveLibrary() {
    Home home;
    auto ws = home.workspace();
    QVERIFY(signIn(*ws));
    Screen screen(*ws);
    auto* picker = screen.view.findChild<Segmented*>("account-library-picker");
    QVERIFY(picker);
    // In this picker true stands for the account's library and false for the one on this computer.
    QCOMPARE(picker->selection(), QVariant(true));
    QVERIFY(screen.view.findChild<Segmented*>("account-writing-picker"));

    // Emits the picker's own signal, which exercises the view's connection without relying on
    // where a segment is drawn.
    emit picker->select(false);
    QVERIFY(!ws->usingCloud());
    QVERIFY(&ws->activeLibrary() == &ws->device());
    // The picker is found again by name on each try, and once more below, because the earlier
    // pointer may not survive the view's update.
    QVERIFY(screen.waitFor([&] {
        auto* now = screen.view.findChild<Segmented*>("account-library-picker");
        return now && now->selection() == QVariant(false);
    }));
    emit screen.view.findChild<Segmented*>("account-library-picker")->select(true);
    QVERIFY(&ws->activeLibrary() == ws->cloud());
}

void QuenbarAccountViewTest::lockedUntilUnlocked() {
    Home home;
    auto ws = home.workspace();
    // The key's name comes from a workspace, so one is made just to read it and destroyed before
    // the same library is opened again.
    const QString connected = ws->connectedKey();
    ws.reset();
    // A fresh workspace sees the connected flag; the store holds nothing, so launch says locked.
    home.prefs.setValue(connected, true);
    ws = home.workspace();
    bool restored = false;
    ws->restoreSession(false, [&] { restored = true; });
    QVERIFY(QTest::qWaitFor([&] { return restored; }, 20'000));
    // A connected flag without a readable secret must come out as locked, which the screen treats
    // differently from signed out: it offers unlocking and hides sign-in.
    QCOMPARE(ws->savedSession(), AccountWorkspace::SavedSession::locked);
    Screen screen(*ws);
    QVERIFY(screen.label("Your Quenbar account is saved in Keychain. Unlock it to resume sync."));
    QVERIFY(!screen.button("Sign in to Quenbar…"));
    // Unlocking finds nothing saved: the connection is forgotten and sign-in is offered.
    screen.button("Unlock account…")->click();
    QVERIFY(screen.waitFor([&] { return screen.button("Sign in to Quenbar…") != nullptr; }));
    QVERIFY(!screen.button("Unlock account…"));
    QVERIFY(!home.prefs.contains(ws->connectedKey()));
}

void QuenbarAccountViewTest::conflictKeepsBothVersions() {
    Home home;
    // Separate settings keep what B stores there apart from A's, so the two can stand for two
    // computers on one account.
    QSettings otherPrefs(home.dir.filePath("other.ini"), QSettings::IniFormat);
    auto a = home.workspace("A");
    auto b = home.workspace("B", otherPrefs);
    QVERIFY(signIn(*a));
    QVERIFY(signIn(*b));
    LibraryModel& first = *a->cloud();
    LibraryModel& second = *b->cloud();
    first.createBook("Tide", "en");
    // The new book may appear later than the call returns, and both the sync and front() below
    // need it to be there.
    QVERIFY(QTest::qWaitFor([&] { return !first.books().empty(); }, 20'000));
    QVERIFY(synced(*a));
    QVERIFY(synced(*b));
    // Both sides must hold the same book before they part; otherwise the second rename would have
    // no book to act on.
    QCOMPARE(second.books().size(), size_t(1));
    first.renameBook(first.books().front(), "Tide North");
    second.renameBook(second.books().front(), "Tide South");
    // A uploads first, which moves the server to a new revision. B's rename still starts from the
    // old one, so its write is answered with 409 and becomes a conflict.
    QVERIFY(synced(*a));
    // Opened before B syncs, so the conflict has to appear on a screen that is already showing.
    Screen screen(*b);
    QVERIFY(synced(*b));
    QCOMPARE(b->conflicts().size(), size_t(1));

    // The book lists name the book too: wait for the conflict's own button.
    QVERIFY(screen.waitFor([&] {
        const QAbstractButton* k = screen.button("Keep both versions");
        return k && k->isEnabled();
    }));
    QVERIFY(screen.label("Tide North"));
    QAbstractButton* keep = screen.button("Keep both versions");
    // The books to review stand before copying a book to the account.
    b->device().createBook("Harbour", "en");
    QVERIFY(screen.waitFor([&] { return screen.label("Copy a book to your account") != nullptr; }));
    // Fetched again because adding the device book changes the screen, and the earlier pointer may
    // no longer be the button on show.
    keep = screen.button("Keep both versions");
    QVERIFY(keep);
    // The widgets can have different parents, so their positions are compared in the view's
    // coordinates; a smaller y is higher up.
    const auto top = [&](QWidget* widget) { return widget->mapTo(&screen.view, QPoint(0, 0)).y(); };
    QVERIFY(top(keep) < top(screen.label("Copy a book to your account")));
    keep->click();
    QVERIFY(screen.waitFor([&] { return screen.named("account-message") == "Your edited copy is in On this computer."; }));
    QVERIFY(!screen.button("Keep both versions"));
    QVERIFY(b->conflicts().empty());
}

void QuenbarAccountViewTest::sheetAndEmbeddedForms() {
    Home home;
    auto ws = home.workspace();
    {
        Screen sheet(*ws, true);
        QVERIFY(sheet.button("Done"));
        QCOMPARE(sheet.view.minimumWidth(), 480);
        bool dismissed = false;
        // The view only announces that it wants to close; the test goes on using the same sheet
        // after the click.
        connect(&sheet.view, &QuenbarAccountView::dismiss, this, [&] { dismissed = true; });
        sheet.button("Done")->click();
        QVERIFY(dismissed);
        // The tester server fields show the server in use, and a save reports through the message.
        auto* tester = sheet.view.findChild<QWidget*>("account-tester-server");
        QVERIFY(tester);
        auto* server = sheet.view.findChild<QLineEdit*>("account-server-address");
        QCOMPARE(server->text(), QString::fromStdString(home.server.origin()));
        // The address is saved unchanged, so the answer is a message and the workspace keeps its
        // server.
        sheet.view.findChild<QAbstractButton*>("account-save-server")->click();
        QVERIFY(sheet.waitFor([&] { return sheet.named("account-message") == "This account server is already in use."; }));
    }
    // The sheet has gone out of scope by now, so only one screen at a time watches the workspace.
    Screen embedded(*ws, false);
    QVERIFY(!embedded.button("Done"));
    QCOMPARE(embedded.view.minimumWidth(), 300);
    embedded.view.findChild<QAbstractButton*>("account-view-backups")->click();
    QVERIFY(embedded.view.detail() == std::optional(QuenbarAccountView::Detail::backups));
    QVERIFY(embedded.view.detailSheet());
    // Closing the dialog by rejecting it must also clear detail(), or the view would still report
    // the backups as open.
    embedded.view.detailSheet()->reject();
    QVERIFY(!embedded.view.detail());
}

// Supplies main() with an application object for the widgets and runs the private slots; the
// include after it brings in the moc code that a Q_OBJECT class declared in a .cpp file needs.
QTEST_MAIN(QuenbarAccountViewTest)
#include "quenbar_account_view_test.moc"
