// The settings window with an account session against a fake account service on
// 127.0.0.1: the account section's embedded account screen with the library's
// backups, the account library's backups without restores, and the contact
// form's feedback through the signed-in account, its refusals, and the message
// that stays or goes.
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QtTest>

#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "ai_reports/FeedbackStatus.h"
#include "library/FeedbackSubmission.h"
#include "account/QuenbarAccountView.h"
#include "account/fake_account_server.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "account/BackupSection.h"
#include "settings/DesktopSettingsPane.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsView.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

// Tests the parts of the settings that depend on an account, with a real workspace talking over
// HTTP to a fake server in the same process. init() starts the server, builds the device library
// and hands it to the workspace, signed out; tests that need the account call signIn() first.
// Panes are then used through their visible widgets, looked up anew after steps that may rebuild
// them. What reached the service is checked from the requests the server recorded, and what the
// user is told from the status line or the model's alert.
class SettingsAccountTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // The members are declared in the order they depend on each other, and cleanup() releases them
    // the other way round.
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<FakeAccountServer> server_;
    std::unique_ptr<AccountWorkspace> account_;

    template <class T>
    static T* visible(QWidget& root, const QString& name) {
        // Runs pending events before searching, so a rebuilt pane is up to date. It also means
        // that a lookup can let a server reply in, which matters when a passing state is tested.
        QCoreApplication::processEvents();
        for (T* widget : root.findChildren<T*>(name))
            if (widget->isVisibleTo(&root)) return widget;
        return nullptr;
    }
    // Gives the first status line that has text, or an empty string when none does, so a test can
    // also check that a message has gone.
    static QString status(QWidget& root) {
        QCoreApplication::processEvents();
        for (auto* line : root.findChildren<FeedbackStatus*>())
            if (!line->text().isEmpty()) return line->text();
        return {};
    }
    void signIn() {
        // Returning true tells the workspace that the sign-in page was opened; no browser takes
        // part.
        account_->beginSignIn([](const QUrl&) { return true; });
        QVERIFY(QTest::qWaitFor([&] { return !account_->signingIn(); }, 20'000));
        QVERIFY(account_->summary());
        // The workspace goes on working after sign-in itself is over, and its account library is
        // relied on only after that.
        QTRY_VERIFY_WITH_TIMEOUT(!account_->busy(), 20'000);
    }
    // A rebuilt pane shows its new form one event later.
    static void type(DesktopSettingsPane& pane, const QString& text) {
        QPlainTextEdit* field = nullptr;
        // The lookup is part of the condition that is tried again and again, so the field that
        // ends up in the pointer is the one in the rebuilt form.
        QTRY_VERIFY((field = visible<QPlainTextEdit>(pane, "settings-mail")));
        field->setPlainText(text);
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        prefs_ = std::make_unique<QSettings>(fixture_->dir.filePath("prefs.ini"), QSettings::IniFormat);
        server_ = std::make_unique<FakeAccountServer>();
        // The origin, which the transport is built with below, is asked for only after the server
        // has started.
        server_->start();
        // The folder has to exist before the library file is opened in it.
        QDir().mkpath(fixture_->dir.filePath("Quenbar"));
        const std::string path = fixture_->dir.filePath("Quenbar/library.sqlite").toStdString();
        auto device = std::make_unique<LibraryModel>(path, *prefs_,
                                                     fixture_->dir.filePath("Quenbar/Backups").toStdString(), nullptr,
                                                     nullptr);
        const QUrl origin(QString::fromStdString(server_->origin()));
        account_ = std::make_unique<AccountWorkspace>(std::move(device), *prefs_, path,
                                                      new AccountTransport({origin, origin}), SecretStore::inMemory(),
                                                      true);
        // The lock question gets an immediate false, which keeps the vault from depending on the
        // real screen lock.
        account_->vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
    }
    void cleanup() {
        // The workspace goes first, while the server, the preferences and the folder it uses are
        // still there.
        account_.reset();
        server_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void theAccountSectionEmbedsTheAccountScreen() {
        RecordingPresenter presenter;
        SettingsView view(account_->activeLibrary(), fixture_->theme, presenter, {});
        view.show();
        QStringList labels;
        for (auto* row : view.findChildren<SettingsRow*>()) labels << row->text();
        QCOMPARE(labels, (QStringList{"Backup and sync", "Appearance and language", "Account and privacy",
                                      "Updates and shortcuts", "Help and support"}));
        // Index 2 is "Account and privacy" in the list just checked, so a change in the order of
        // the rows fails above and not here.
        view.findChildren<SettingsRow*>()[2]->click();
        QCOMPARE(view.section(), SettingsView::Section::privacy);
        auto* screen = qobject_cast<QuenbarAccountView*>(view.content());
        QVERIFY(screen);
        QVERIFY(!screen->isSheet());
        // Embedded in the settings, the screen is not a sheet and so offers no button to close
        // itself.
        QVERIFY(!visible<QAbstractButton>(*screen, "account-done"));
        // The library's backups open over the section, from under the folded explanation.
        auto* open = screen->findChild<QAbstractButton*>("account-view-backups");
        QVERIFY(open);
        open->click();
        // The sheet and then its panel appear some time after the click, so both are waited for.
        QTRY_VERIFY(screen->detailSheet());
        auto* backups = screen->detailSheet()->findChild<BackupSection*>();
        QVERIFY(backups);
        QTRY_VERIFY(backups->panel());
        QCOMPARE(backups->panel()->title, std::string("Backup and sync"));
    }

    void theAccountLibrarysBackupsAreRestoredOnlyFromThisComputer() {
        signIn();
        QVERIFY(account_->cloud());
        RecordingPresenter presenter;
        const QString accountNote("To restore a backup, switch to On this computer and choose Restore from file. You "
                                  "can then copy individual books back to your account.");
        struct Case {
            LibraryModel* model;
            bool account;
        };
        // Both libraries go through the same steps, so the differences found below come from the
        // kind of library alone.
        for (const Case& c : {Case{account_->cloud(), true}, Case{&account_->device(), false}}) {
            BackupSection section(*c.model, presenter);
            section.show();
            QTRY_VERIFY(section.panel());
            QCOMPARE(section.isAccountLibrary(), c.account);
            visible<QAbstractButton>(section, "backup-now")->click();
            QTRY_VERIFY(!section.busy());
            // The list may fill only after the backup has finished, so it is waited for
            // separately.
            QTRY_VERIFY(!section.panel()->backups.empty());
            // The backup itself is restorable in both libraries; in the account's library it is
            // the two restore buttons that are left out.
            QVERIFY(section.panel()->backups.front().restorable);
            QCOMPARE(visible<QAbstractButton>(section, "backup-restore") != nullptr, !c.account);
            QCOMPARE(visible<QAbstractButton>(section, "backup-restore-file") != nullptr, !c.account);
            auto* note = visible<QLabel>(section, "backup-account-note");
            // With no note showing, the comparison is made on empty text, so one line covers both
            // cases.
            QCOMPARE(note ? note->text() : QString(), c.account ? accountNote : QString());
            QCOMPARE(visible<QLabel>(section, "backup-description")->text().startsWith("These backups contain the account"),
                     c.account);
        }
    }

    void feedbackGoesThroughTheAccount() {
        signIn();
        DesktopSettingsPane pane("Help and support", account_->activeLibrary(), fixture_->theme, {});
        pane.show();
        // The pane rebuilds after a mail draft, so the button is looked up each time.
        const auto send = [&] { return visible<QAbstractButton>(pane, "settings-send-feedback"); };
        QVERIFY(send());
        QCOMPARE(send()->text(), QString("Send feedback"));

        // Spaces only: the note is refused before any request; the mail draft wants a message too.
        type(pane, "   ");
        send()->click();
        // The length is counted without the surrounding spaces: three spaces leave nothing, which
        // is under the two characters required.
        QCOMPARE(status(pane), QString("Enter between 2 and 4,000 characters."));
        visible<QAbstractButton>(pane, "settings-contact")->click();
        QCOMPARE(account_->activeLibrary().alert(), std::optional<std::string>("Write a message first."));
        // Cleared so that the alert does not linger into the steps that follow.
        account_->activeLibrary().setAlert(std::nullopt);
        // Shows that the refusal was made in the pane: the server has recorded no feedback
        // request.
        QCOMPARE(server_->count("POST", "/api/desktop/account/feedback"), 0);

        // The service asks to wait: the message stays and may be sent again.
        server_->refuseWith429 = true;
        // The spaces and the line break around the text are there on purpose: the form has to keep
        // them after a refusal, and the service has to receive the text without them.
        type(pane, "  The outline board forgets my card colours.\n");
        // The refusal may be back at the next event, so the sending state is read before any runs.
        QAbstractButton* sending = send();
        // Fetched before the click as well, because the lookup itself runs pending events and
        // could let the refusal in.
        QPlainTextEdit* mail = visible<QPlainTextEdit>(pane, "settings-mail");
        sending->click();
        QCOMPARE(sending->text(), QString("Sending…"));
        QVERIFY(!sending->isEnabled());
        QVERIFY(!mail->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(status(pane), QString("Please wait a minute before sending feedback again."), 20'000);
        QVERIFY(send()->isEnabled());
        // The text is kept exactly as typed, so the trimming applies to what is sent and not to
        // the field.
        QCOMPARE(visible<QPlainTextEdit>(pane, "settings-mail")->toPlainText(),
                 QString("  The outline board forgets my card colours.\n"));

        // Sent: the note reaches the service trimmed, the form empties and the button rests.
        server_->refuseWith429 = false;
        // Read between the two attempts, then put in the form the request uses: no braces, upper
        // case.
        const QString firstId = pane.submission().id().toString(QUuid::WithoutBraces).toUpper();
        send()->click();
        QTRY_COMPARE_WITH_TIMEOUT(status(pane), QString("Feedback sent. Thank you!"), 20'000);
        const auto requests = server_->captured();
        std::vector<nlohmann::json> notes;
        // The server also records the requests made for signing in and for the library, so the
        // notes are picked out by path.
        for (const auto& request : requests)
            if (request.path == "/api/desktop/account/feedback") notes.push_back(nlohmann::json::parse(request.body));
        // One is the attempt that was refused and the other the one that went through.
        QCOMPARE(notes.size(), size_t(2));
        QCOMPARE(notes.back().at("message").get<std::string>(), std::string("The outline board forgets my card colours."));
        // A retry of the same submission is the same request.
        QCOMPARE(QString::fromStdString(notes.front().at("requestId").get<std::string>()), firstId);
        QCOMPARE(QString::fromStdString(notes.back().at("requestId").get<std::string>()), firstId);
        QCOMPARE(visible<QPlainTextEdit>(pane, "settings-mail")->toPlainText(), QString());
        // After a successful send the form is empty and the button is off until there is new text.
        QVERIFY(!send()->isEnabled());

        // Typing again is new feedback.
        type(pane, "One more thing.");
        QVERIFY(send()->isEnabled());
        QCOMPARE(status(pane), QString());
        QVERIFY(!pane.submission().sent());
        // A new message gets a new id, so the service cannot take it for a repeat of the one
        // already sent.
        QVERIFY(pane.submission().id().toString(QUuid::WithoutBraces).toUpper() != firstId);
    }

    void signedOutFeedbackAsksForSignIn() {
        DesktopSettingsPane pane("Help and support", account_->activeLibrary(), fixture_->theme, {});
        pane.show();
        type(pane, "Hello there.");
        visible<QAbstractButton>(pane, "settings-send-feedback")->click();
        // The pane still offers the button when signed out and answers with a request to sign in;
        // nothing is sent and the message stays in the form.
        QTRY_COMPARE(status(pane), QString("Sign in to Quenbar to send feedback."));
        QCOMPARE(server_->count("POST", "/api/desktop/account/feedback"), 0);
        QCOMPARE(visible<QPlainTextEdit>(pane, "settings-mail")->toPlainText(), QString("Hello there."));
    }
};

QTEST_MAIN(SettingsAccountTest)
#include "settings_account_test.moc"
