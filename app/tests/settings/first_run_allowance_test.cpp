// "Start writing" at the end of the first run asks whether the library may take a
// book: always without an account, signed out or on this computer; in the account's
// library only while the plan has room. A refusal keeps the setup and stores nothing.
// Signed out, the first page offers the account screen.
#include <QAbstractButton>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/fake_account_server.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "settings/FirstRunView.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

// Takes the first-run view to its last page and presses the primary button, once for each kind of
// library a writer may be in. Each data row builds a device library, wraps it in an account
// workspace where the row needs one, signs in against a fake server when asked, and then picks the
// model the view works on. The result is read from that model's own database file as well as from
// the model, so a refusal is shown to have written nothing.
class FirstRunAllowanceTest : public QObject {
    Q_OBJECT

    static void startWriting(FirstRunView& view) {
        while (view.step() < view.stepCount() - 1) view.next();
        QCoreApplication::processEvents();
        // Looks for the button that is showing, since hidden ones may carry the same name.
        for (auto* button : view.findChildren<QAbstractButton*>("setup-primary"))
            if (button->isVisibleTo(&view)) return button->click();
        QFAIL("no primary button on the last page");
    }

private slots:
    void startWritingChecksThePlan_data() {
        QTest::addColumn<QString>("library");  // none, signed-out, this-computer, account
        // With -1 the server keeps its own default; 0 means no room for a single book.
        QTest::addColumn<int>("projectLimit");  // -1: no limit
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("signInOffered");
        QTest::newRow("no account") << "none" << -1 << true << false;
        QTest::newRow("signed out") << "signed-out" << -1 << true << true;
        // Signed in with a full plan, yet the book is created: the limit binds the account's
        // library and not the one on this computer.
        QTest::newRow("this computer, plan full") << "this-computer" << 0 << true << false;
        QTest::newRow("account library, no limit") << "account" << -1 << true << false;
        QTest::newRow("account library, room for one") << "account" << 1 << true << false;
        QTest::newRow("account library, plan full") << "account" << 0 << false << false;
    }
    void startWritingChecksThePlan() {
        QFETCH(QString, library);
        QFETCH(int, projectLimit);
        QFETCH(bool, created);
        QFETCH(bool, signInOffered);
        ThemeFixture fixture;
        QSettings prefs(fixture.dir.filePath("prefs.ini"), QSettings::IniFormat);
        FakeAccountServer server;
        // Set before the server starts, so the limit is in place when the account first asks for
        // it.
        if (projectLimit >= 0) server.projectLimit = projectLimit;
        server.start();
        QDir().mkpath(fixture.dir.filePath("Quenbar"));
        const std::string path = fixture.dir.filePath("Quenbar/library.sqlite").toStdString();
        auto device = std::make_unique<LibraryModel>(path, prefs, fixture.dir.filePath("Quenbar/Backups").toStdString(),
                                                     nullptr, nullptr);
        std::unique_ptr<AccountWorkspace> account;
        // The workspace takes ownership of the device library below, so from there on the pointer
        // is fetched again from the workspace.
        LibraryModel* model = device.get();
        if (library != QLatin1String("none")) {
            const QUrl origin(QString::fromStdString(server.origin()));
            account = std::make_unique<AccountWorkspace>(std::move(device), prefs, path,
                                                         new AccountTransport({origin, origin}),
                                                         SecretStore::inMemory(), true);
            // Answers the vault's question about a lock at once with false, so the test does not
            // depend on the computer it runs on.
            account->vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
            model = &account->device();
            if (library != QLatin1String("signed-out")) {
                // The callback stands in for opening a browser: it reports success without showing
                // the address.
                account->beginSignIn([](const QUrl&) { return true; });
                QVERIFY(QTest::qWaitFor([&] { return !account->signingIn(); }, 20'000));
                QVERIFY(account->summary());
                // Signing in ends before the workspace is done with its work, so the account's
                // library is asked for only once it is no longer busy.
                QTRY_VERIFY_WITH_TIMEOUT(!account->busy(), 20'000);
                if (library == QLatin1String("account")) model = account->cloud();
            }
        }
        QVERIFY(model);
        const QString file = QString::fromStdString(model->databasePath());
        // Set by hand, so each kind of library starts the questionnaire from the same state.
        model->setNeedsFirstRun(true);
        FirstRunView view(*model);
        view.show();
        QCoreApplication::processEvents();
        auto* signIn = view.findChild<QAbstractButton*>("setup-sign-in");
        QCOMPARE(signIn && signIn->isVisibleTo(&view), signInOffered);
        if (signIn) {
            signIn->click();
            QVERIFY(account->showingAccount());
            // Closes the account screen again before the walk through the pages goes on.
            account->setShowingAccount(false);
        }
        startWriting(view);

        QCOMPARE(runSql(file, "SELECT count(*) FROM project;"), QString(created ? "1" : "0"));
        // max() gives one row even when the key is missing, and ifnull turns its null into empty
        // text, so "not stored" can be compared directly.
        QCOMPARE(runSql(file, "SELECT ifnull(max(value), '') FROM app_setting WHERE key = 'first_run.done';"),
                 QString(created ? "1" : ""));
        QCOMPARE(model->needsFirstRun(), !created);
        QCOMPARE(model->selectedBookID().has_value(), created);
        if (created) {
            QCOMPARE(model->alert(), std::nullopt);
        } else {
            QCOMPARE(model->alert(), std::optional<std::string>("Your account has reached its personal project allowance."));
            // After a refusal the view stays on its last page with the setup still open, so the
            // writer can try again.
            QCOMPARE(view.step(), view.stepCount() - 1);
        }
    }
};

QTEST_MAIN(FirstRunAllowanceTest)
#include "first_run_allowance_test.moc"
