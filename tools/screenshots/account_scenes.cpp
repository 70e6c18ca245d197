// The account screen over a throwaway account service on 127.0.0.1: a code waiting in
// the browser, a saved sign-in still locked, and a book edited on two computers, on
// the account screen and on the account library's home; and the chapter editor of the
// account's library once its credits are used up.

#include <QDir>
#include <QScrollBar>

#include "Backstage.h"
#include "ForwardingSecretStore.h"
#include "account_service/AccountKeychain.h"
#include "account_service/AccountTransport.h"
#include "library/AccountWorkspace.h"
#include "account/QuenbarAccountView.h"
#include "account/fake_account_server.h"
#include "draft/ChapterEditor.h"
#include "library_screens/LibraryView.h"
#include "writing_ai_service/WritingConnection.h"
#include "scenes.h"
#include "account/BackupSection.h"
#include "controls/AlertPresenter.h"

namespace {

// One computer's session over the stage's service and secrets, its library in `folder`.
struct Computer {
    std::unique_ptr<AccountWorkspace> workspace;
    std::unique_ptr<QSettings> prefs;
};

// Members go in reverse order: the computers first, then the secrets their forwarding stores point
// to, then the server.
struct AccountStage {
    FakeAccountServer server;
    std::unique_ptr<SecretStore> secrets = SecretStore::inMemory();
    std::vector<Computer> computers;

    // Opens a session whose library and preferences lie in the named folder. The server must be
    // started first, since its origin is read here. A second call with the same folder opens the
    // same files again, which accountLocked uses to play a restart; different folders make
    // different computers on one account.
    AccountWorkspace& computer(Backstage& stage, const QString& folder) {
        QDir().mkpath(stage.path(folder));
        auto prefs = std::make_unique<QSettings>(stage.path(folder + "/prefs.ini"), QSettings::IniFormat);
        const std::string library = stage.path(folder + "/library.sqlite").toStdString();
        auto device = std::make_unique<LibraryModel>(library, *prefs, stage.path(folder + "/Backups").toStdString(),
                                                     nullptr, nullptr);
        const QUrl origin(QString::fromStdString(server.origin()));
        // The workspace owns the store it is given and takes it along when it goes, so it gets a
        // forwarding one and the shared secrets stay for the next session.
        auto ws = std::make_unique<AccountWorkspace>(std::move(device), *prefs, library,
                                                     new AccountTransport({origin, origin}),
                                                     std::make_unique<ForwardingSecretStore>(*secrets), false);
        ws->vault().setLockProbe([](QObject*, std::function<void(bool)> done) { done(false); });
        // The vector may move its entries as it grows, but the workspace itself stays where it is
        // on the heap. A reference returned for the first computer therefore stays valid when a
        // second is added.
        computers.push_back({std::move(ws), std::move(prefs)});
        return *computers.back().workspace;
    }

};

// The server starts here, before a computer can ask for its origin. A scene that needs other
// server settings changes them on the result before it signs in.
AccountStage& accountStage(Backstage& stage) {
    auto& account = stage.make<AccountStage>();
    account.server.approveAtPoll = 1;
    account.server.start();
    return account;
}

// Signs in without a browser: the opener only claims to have opened the page. The wait ends on
// success and on failure alike, so signedIn decides, and the workspace's own message goes into the
// error.
void signIn(AccountWorkspace& ws) {
    ws.beginSignIn([](const QUrl&) { return true; });
    waitFor([&] { return !ws.signingIn(); }, "the sign-in");
    if (!ws.signedIn()) throw SceneError("the sign-in failed: " + ws.message().value_or("").toStdString());
}

// Blocks until the sync calls back, so that the steps of two computers run strictly one after the
// other.
void sync(AccountWorkspace& ws) {
    bool done = false;
    ws.syncNow([&] { done = true; });
    waitFor([&] { return done; }, "the sync");
}

// The view is made after the account stage and so is destroyed before the workspace it shows. Its
// opener reports success without opening anything.
QWidget& screen(Backstage& stage, AccountWorkspace& ws, int height) {
    auto& view = stage.make<QuenbarAccountView>(ws, true);
    view.setOpener([](const QUrl&) { return true; });
    stage.show(view, QSize{540, height});
    settle();
    return view;
}

}  // namespace

QWidget& accountCodePending(Backstage& stage) {
    AccountStage& account = accountStage(stage);
    // With approval put off to poll 1000 the sign-in is still waiting when the picture is taken.
    // That is why this scene waits for the code and does not call signIn, which waits for the end.
    account.server.approveAtPoll = 1000;
    AccountWorkspace& ws = account.computer(stage, "Quenbar");
    ws.beginSignIn([](const QUrl&) { return true; });
    waitFor([&] { return ws.pendingCode().has_value(); }, "the sign-in code");
    return screen(stage, ws, 560);
}

QWidget& accountLocked(Backstage& stage) {
    AccountStage& account = accountStage(stage);
    // The first session is opened only to learn the name of its preference key. The key is held as
    // a string of its own, so it outlives the session closed on the next line.
    const QString key = account.computer(stage, "Quenbar").connectedKey();
    // Closes the first session and its settings before the same preferences file is changed from
    // outside.
    account.computers.clear();
    // The flag says an account was connected; the desktop's keyring gives nothing back yet.
    {
        // The block matters: QSettings writes pending changes when it is destroyed, so the flag is
        // in the file before the second session reads it.
        QSettings prefs(stage.path("Quenbar/prefs.ini"), QSettings::IniFormat);
        prefs.setValue(key, true);
    }
    AccountWorkspace& ws = account.computer(stage, "Quenbar");
    bool restored = false;
    // Nobody signed in on this stage, so the shared secrets hold no session to match the flag.
    // That mismatch is what the locked state checked below stands for.
    ws.restoreSession(false, [&] { restored = true; });
    waitFor([&] { return restored; }, "the restore");
    if (ws.savedSession() != AccountWorkspace::SavedSession::locked) throw SceneError("the account is not locked");
    return screen(stage, ws, 470);
}

namespace {

// The laptop's session after both computers renamed one book; the desk sent first.
AccountWorkspace& conflicted(Backstage& stage) {
    // Both computers must hold the same book before either renames it, so the desk makes and sends
    // it and the laptop fetches it. Then each renames its own copy without syncing. The desk sends
    // "North", and the laptop, still holding "South", meets a newer title on the service. Syncing
    // the laptop between the two renames would leave nothing to conflict.
    AccountStage& account = accountStage(stage);
    AccountWorkspace& desk = account.computer(stage, "Desk");
    AccountWorkspace& laptop = account.computer(stage, "Laptop");
    signIn(desk);
    signIn(laptop);
    LibraryModel& first = *desk.cloud();
    LibraryModel& second = *laptop.cloud();
    first.createBook("The Salt Road", "en");
    waitFor([&] { return !first.books().empty(); }, "the new book");
    sync(desk);
    sync(laptop);
    if (second.books().empty()) throw SceneError("the book did not reach the second computer");
    first.renameBook(first.books().front(), "The Salt Road North");
    second.renameBook(second.books().front(), "The Salt Road South");
    sync(desk);
    sync(laptop);
    if (laptop.conflicts().empty()) throw SceneError("no conflict after edits on both computers");
    return laptop;
}

}  // namespace

QWidget& accountBackups(Backstage& stage) {
    AccountStage& account = accountStage(stage);
    AccountWorkspace& ws = account.computer(stage, "Quenbar");
    signIn(ws);
    ws.cloud()->createBook("The Salt Road", "en");
    auto& section = stage.make<BackupSection>(*ws.cloud(), AlertPresenter::shared());
    stage.show(section, QSize{500, 460});
    // The panel is filled after the section is shown. It has to be there before the backup is
    // asked for, since the next wait reads its list of backups.
    waitFor([&] { return section.panel().has_value(); }, "the backup panel");
    section.makeBackup();
    // Both halves are needed: not being busy alone does not prove that a backup came out of it.
    waitFor([&] { return !section.busy() && !section.panel()->backups.empty(); }, "the backup");
    settle();
    // The rows and the note in place of the restore from a file.
    section.verticalScrollBar()->setValue(section.verticalScrollBar()->maximum());
    settle();
    return section;
}

QWidget& accountConflict(Backstage& stage) { return screen(stage, conflicted(stage), 820); }

QWidget& accountSyncReview(Backstage& stage) {
    AccountWorkspace& laptop = conflicted(stage);
    // The home is built over the laptop's account library, since the laptop is the computer left
    // with the conflict.
    auto& home = stage.make<LibraryView>(*laptop.cloud());
    stage.show(home, QSize{1000, 620});
    settle();
    return home;
}

QWidget& chapterEditorCreditsPaused(Backstage& stage) {
    AccountStage& account = accountStage(stage);
    // Both allowances are emptied before the sign-in, so the session never sees credits to spend.
    account.server.credits = 0;
    account.server.suggestAllowance = 0;
    AccountWorkspace& ws = account.computer(stage, "Quenbar");
    signIn(ws);
    LibraryModel& cloud = *ws.cloud();
    cloud.createBook("The Salt Road", "en");
    waitFor([&] { return cloud.openToken().has_value(); }, "the new book's chapter");
    // The configuration is a copy; nothing changes until it is handed back with setConfiguration.
    // That happens before the editor is made, so the editor opens with the account's service and
    // autocomplete already on.
    WritingConfiguration config = cloud.writingAI().configuration();
    config.enabled = true;
    config.service = ModelService::quenbar;
    config.allowedCloudService = ModelService::quenbar;
    config.setModel(QStringLiteral("automatic"));
    config.autocomplete = true;
    cloud.writingAI().setConfiguration(config);
    auto& screen = stage.make<ChapterEditor>(cloud, stage.theme());
    stage.show(screen, QSize(960, 640));
    auto* notice = screen.findChild<QWidget*>(QStringLiteral("credits-notice"));
    // A widget counts as visible only when its parents are shown too, so this check has to come
    // after the window is shown.
    if (!notice || !notice->isVisible()) throw SceneError("the credits notice does not show");
    settle();
    return screen;
}
