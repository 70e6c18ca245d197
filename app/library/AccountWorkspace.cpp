/*
 * Brings a saved account session back to life and decides which library model the app works on.
 * The constructor picks the account server and builds the transport, the credential vault and the
 * sync timer on it. restoreSession then reads the saved account through the vault's callback,
 * finishRestore judges the answer, and openAccountLibrary installs the credential, summary and
 * account model together. Only after that can activeLibrary resolve to the account model, and the
 * restore closes with a sync. The setters emit changed, so observers read the new state through
 * the getters.
 */
#include "library/AccountWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "account_service/AccountKeychain.h"
#include "library/LibraryModel.h"
#include "platform/SecretStore.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

const char* const connectedBase = "quenbar.account.connected";
const char* const locationBase = "quenbar.account.useCloud";
const char* const testServerKey = "QuenbarTestAccountOrigin";

// A stored pair that fails validation still yields the standard origins, so a transport can be
// built, but it raises `invalid`. The constructor and restoreSession read that flag and leave the
// saved session alone, so a credential is not looked up for a server the writer did not choose.
AccountOrigins chosenOrigins(QSettings& defaults, bool allowsTest, bool& invalid) {
    invalid = false;
    const AccountOrigins standard{AccountTransport::defaultOrigin(), AccountTransport::defaultOrigin()};
    if (!allowsTest) return standard;
    const auto stored = AccountTransport::storedTestServer(defaults);
    if (!stored) return standard;
    const auto pair = AccountTransport::validatedOrigins(stored->first, stored->second);
    if (const auto* origins = std::get_if<AccountOrigins>(&pair)) return *origins;
    invalid = true;
    return standard;
}

// The folder sits beside the database file: a database at /data/library.sqlite gives
// /data/Accounts.
QString accountsFolder(const std::string& databasePath) {
    return QDir(QFileInfo(QString::fromStdString(databasePath)).absolutePath()).filePath(QStringLiteral("Accounts"));
}

}  // namespace

// The delegated constructor takes the pointer by rvalue reference, so std::move here is only a
// cast and `deviceLibrary` still holds the model while the other arguments read from it. With a
// by-value parameter the pointer could be emptied before defaults() and databasePath() are called.
AccountWorkspace::AccountWorkspace(std::unique_ptr<LibraryModel> deviceLibrary, QObject* parent)
    : AccountWorkspace(std::move(deviceLibrary), deviceLibrary->defaults(), deviceLibrary->databasePath(), nullptr,
                       SecretStore::keychain(), AccountTransport::allowsTestAccountServer(), parent) {}

AccountWorkspace::AccountWorkspace(std::unique_ptr<LibraryModel>&& deviceLibrary, QSettings& defaults,
                                   const std::string& databasePath, AccountTransport* transport,
                                   std::unique_ptr<SecretStore> secrets, bool allowsTestAccountServer,
                                   QObject* parent)
    : QObject(parent),
      deviceLibrary_(std::move(deviceLibrary)),
      secrets_(std::move(secrets)),
      defaults_(defaults),
      storage_(accountsFolder(databasePath)),
      allowsTestAccountServer_(allowsTestAccountServer) {
    // `defaults_` is a reference to the caller's settings, which must outlive this object.
    bool invalid = false;
    const AccountOrigins origins = chosenOrigins(defaults_, allowsTestAccountServer_, invalid);
    invalidServer_ = invalid;
    api_ = transport ? transport : new AccountTransport(origins, this);
    // A transport passed in becomes a child of this object, so Qt deletes it with the workspace
    // and the caller must not.
    if (transport) transport->setParent(this);
    // Each test server keeps its own connected flag and library choice.
    const QString suffix = allowsTestAccountServer_ && api_->origin() != AccountTransport::defaultOrigin()
                               ? "." + api_->origin().toString()
                               : QString();
    // The default server uses the bare key and a test server appends "." and its origin. Signing
    // in on one server therefore leaves the other's flag untouched.
    connectedKey_ = QString::fromLatin1(connectedBase) + suffix;
    locationKey_ = QString::fromLatin1(locationBase) + suffix;
    vault_ = new AccountKeychain(api_->origin(), storage_, *secrets_, this);
    // The status starts as checking when a sign-in was recorded, so the label does not offer "Sign
    // in" before restoreSession has run.
    if (!invalidServer_ && defaults_.value(connectedKey_).toBool()) savedSession_ = SavedSession::checking;
    // Each start() of this single-shot timer begins the two seconds again, so a burst of edits
    // ends in one sync. Calls at 0 s and 1.5 s sync once, at 3.5 s.
    scheduled_ = new QTimer(this);
    scheduled_->setSingleShot(true);
    scheduled_->setInterval(2000);
    connect(scheduled_, &QTimer::timeout, this, [this] { syncNow(); });
    link(*deviceLibrary_);
}

AccountWorkspace::~AccountWorkspace() = default;

// The flag alone is not enough: with no account model open, the device library is returned even
// while usingCloud_ is true.
LibraryModel& AccountWorkspace::activeLibrary() const {
    return usingCloud_ && cloud_ ? *cloud_ : *deviceLibrary_;
}

QString AccountWorkspace::accountFolder(const std::string& accountId) const { return vault_->accountFolder(accountId); }

void AccountWorkspace::setMessage(std::optional<QString> message) {
    if (message_ == message) return;
    message_ = std::move(message);
    emit changed();
}

void AccountWorkspace::setSavedSession(SavedSession session) {
    if (savedSession_ == session) return;
    savedSession_ = session;
    emit changed();
}

void AccountWorkspace::setBusy(bool flag) {
    if (busy_ == flag) return;
    busy_ = flag;
    emit changed();
}

// Compares the resolved models rather than the flag, because setting the flag with no account
// library open changes nothing for the screens. activeLibraryChanged follows changed and fires
// only when the object differs.
void AccountWorkspace::setUsingCloud(bool flag) {
    LibraryModel* before = &activeLibrary();
    usingCloud_ = flag;
    emit changed();
    if (before != &activeLibrary()) emit activeLibraryChanged();
}

void AccountWorkspace::setShowingAccount(bool showing) {
    if (showingAccount_ == showing) return;
    showingAccount_ = showing;
    emit changed();
}

// A fresh id makes current() false for work that captured the old one, which is how running
// operations learn that they are stale.
void AccountWorkspace::renewGeneration() { generation_ = QUuid::createUuid(); }

// A paused subscription shows the plan label by itself, without "Signed in". The saved session
// matters only while there is no summary.
QString AccountWorkspace::statusLabel() const {
    const double now = accountNowSeconds();
    if (summary_ && summary_->subscriptionPaused == true) return summary_->planLabel(now);
    if (!summary_) {
        switch (savedSession_) {
            case SavedSession::none: return uiText("Sign in");
            case SavedSession::checking: return uiText("Checking account…");
            case SavedSession::locked: return uiText("Unlock account");
        }
    }
    return uiText("Signed in") + QStringLiteral(" · ") + summary_->planLabel(now);
}

// Steps that can fail come first and work on local objects, so an early return leaves the
// session's credential, summary and model as they were. The members are replaced together once the
// new library has opened.
std::optional<AccountFailure> AccountWorkspace::openAccountLibrary(const SavedAccount& account) {
    if (account.credential.accountId != account.summary.id) return AccountFailure::unexpected();
    const QString folder = accountFolder(account.credential.accountId);
    std::error_code made;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is not an error.
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), made);
    if (made) return AccountFailure::local(QString::fromLocal8Bit(made.message()));
    // The account library keeps its own preferences beside this computer's.
    const QString suiteName =
        QStringLiteral("com.quenbar.account.") + AccountKeychain::sha256Hex(QDir(folder).absolutePath().toUtf8());
    // The settings file lies beside this computer's own and is named by a hash of the account
    // folder's path, so two accounts never share preferences.
    auto suite = std::make_unique<QSettings>(
        QFileInfo(defaults_.fileName()).dir().filePath(suiteName + QStringLiteral(".conf")), QSettings::IniFormat);
    const QString writingKey = QString::fromLatin1(WritingConnection::configurationKey);
    // The writing setup is copied from the device library once; later openings keep what the
    // account library has stored. A device set to the account service is seeded with its last
    // personal service, or ollama if there was none, and without the cloud permission.
    if (!suite->contains(writingKey)) {
        WritingConfiguration seed = deviceLibrary_->writingAI().configuration();
        if (seed.service == ModelService::quenbar) {
            seed.service = seed.lastPersonalService.value_or(ModelService::ollama);
            seed.allowedCloudService.reset();
        }
        suite->setValue(writingKey, seed.toJson());
        suite->sync();
    }
    auto model = std::make_unique<LibraryModel>(QDir(folder).filePath(QStringLiteral("library.sqlite")).toStdString(),
                                                *suite, QDir(folder).filePath(QStringLiteral("Backups")).toStdString(),
                                                nullptr, nullptr);
    if (!model->library()) {
        const auto alert = model->alert();
        return AccountFailure::local(alert ? QString::fromStdString(*alert)
                                           : uiText("Couldn’t open this account’s offline library."));
    }
    model->setNeedsFirstRun(false);
    model->selectBook(std::nullopt);
    credential_ = account.credential;
    typingRefused_ = false;
    summary_ = account.summary;
    // The old model is released before the settings it was built on are replaced in the next step.
    cloud_ = std::move(model);
    cloudDefaults_ = std::move(suite);
    link(*cloud_);
    emit changed();
    return std::nullopt;
}

// The launch form runs once per workspace, while the interactive form runs only from the locked
// state and may be repeated. `done` is called on the early exits too, so a caller can wait on it.
void AccountWorkspace::restoreSession(bool interactive, std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    if (interactive ? savedSession_ != SavedSession::locked : restored_) return finish();
    restored_ = true;
    if (invalidServer_) {
        setMessage(uiText("Choose a valid test account server and reopen Quenbar."));
        return finish();
    }
    if (!defaults_.value(connectedKey_).toBool()) return finish();
    setSavedSession(SavedSession::checking);
    // The selection is noted before the vault is read, so finishRestore can tell whether the
    // writer has moved to another book meanwhile.
    const auto remembered = deviceLibrary_->selectedBookID();
    vault_->load(interactive, [this, interactive, remembered, done](const auto& read) {
        finishRestore(read, interactive, remembered, done);
    });
}

void AccountWorkspace::finishRestore(const std::variant<std::optional<SavedAccount>, AccountStoreError>& read,
                                     bool interactive, std::optional<std::string> remembered,
                                     std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    // A keychain error keeps the session as locked, so unlocking can be tried again; other errors
    // end it with their message. At launch a locked keychain gives no message, only the status
    // label.
    const auto failed = [&](const AccountStoreError& error) {
        if (error.keychain) {
            setSavedSession(SavedSession::locked);
            setMessage(interactive ? std::optional(uiText("Keychain access is needed to open your saved Quenbar account."))
                                   : std::nullopt);
        } else {
            setSavedSession(SavedSession::none);
            setMessage(error.message);
        }
    };
    if (const auto* error = std::get_if<AccountStoreError>(&read)) {
        failed(*error);
        return finish();
    }
    const auto& saved = std::get<std::optional<SavedAccount>>(read);
    if (!saved) {
        // An interactive read that finds nothing is taken as final: the connected flag goes, and
        // the next launch does not look again.
        if (interactive) {
            setSavedSession(SavedSession::none);
            defaults_.remove(connectedKey_);
        } else {
            // The item may be there behind a lock only the writer can open.
            setSavedSession(SavedSession::locked);
        }
        return finish();
    }
    if (const auto failure = openAccountLibrary(*saved)) {
        failed({false, 0, failure->message});
        return finish();
    }
    setSavedSession(SavedSession::none);
    setMessage(std::nullopt);
    // The flush comes last because it has a side effect and is needed only if the switch would
    // happen. If it fails, the writer stays on the device library with the unsaved text.
    if (defaults_.value(locationKey_).toBool() && deviceLibrary_->selectedBookID() == remembered &&
        deviceLibrary_->flushPendingSave())
        setUsingCloud(true);
    syncNow(finish);
}

void AccountWorkspace::scheduleSync() {
    if (!credential_) return;
    scheduled_->start();
}

// The manifest is written before memory changes, and only when the summary differs, so a failed
// write returns with the old summary still in force.
std::optional<AccountFailure> AccountWorkspace::applySummary(const AccountSummary& summary,
                                                            const AccountCredential& credential) {
    if (summary.id != credential.accountId) return AccountFailure::unexpected();
    if (!summary_ || !(*summary_ == summary)) {
        if (const auto error = vault_->saveManifest({credential, summary})) return AccountFailure::local(error->message);
    }
    // A refusal stands only while the balance it was refused on is unchanged and empty.
    const bool keepRefusal = summary_ && summary.credits && *summary.credits <= 0 && summary_->credits == summary.credits &&
                             summary.suggestAllowance == summary_->suggestAllowance &&
                             (!summary.suggestAllowance || *summary.suggestAllowance <= 0);
    // With no allowance, credits of 0 followed by 0 keep the refusal, while 0 followed by 5 lifts
    // it. An unknown balance lifts it too.
    if (!keepRefusal) typingRefused_ = false;
    summary_ = summary;
    emit changed();
    // Runs after summary_ is replaced, so the rights are judged on the new plan.
    enforceEditingRights();
    return std::nullopt;
}

// Returns the stored text without validating it, so an address that was rejected at launch still
// appears for correction.
QString AccountWorkspace::savedServerAddress() const {
    const auto stored = AccountTransport::storedTestServer(defaults_);
    return stored ? stored->first : api_->origin().toString();
}

QString AccountWorkspace::savedWebsiteAddress() const {
    const auto stored = AccountTransport::storedTestServer(defaults_);
    return stored ? stored->second : QString();
}

void AccountWorkspace::saveAccountServer(const QString& server, const QString& website) {
    if (!allowsTestAccountServer_) return;
    const auto pair = AccountTransport::validatedOrigins(server, website);
    if (const auto* failure = std::get_if<AccountFailure>(&pair)) return setMessage(failure->message);
    const auto& origins = std::get<AccountOrigins>(pair);
    // The default server is stored as no key at all, one origin for both uses as a plain string,
    // and two different origins as a map.
    const QString key = QString::fromLatin1(testServerKey);
    if (origins.origin == AccountTransport::defaultOrigin())
        defaults_.remove(key);
    else if (origins.origin == origins.browserOrigin)
        defaults_.setValue(key, origins.origin.toString());
    else
        defaults_.setValue(key, QVariantMap{{"api", origins.origin.toString()}, {"website", origins.browserOrigin.toString()}});
    // The running transport keeps its origins, so a different choice waits for a restart. After an
    // invalid stored server a restart is needed even if the saved origins equal those in use,
    // since invalidServer_ is set only at construction.
    serverRequiresRestart_ = invalidServer_ || !(origins == api_->origins());
    setMessage(serverRequiresRestart_
                   ? uiFormat("Quit and reopen Quenbar to use {server}.", {{"server", origins.origin.toString()}})
                   : uiText("This account server is already in use."));
    // setMessage stays silent when the text is unchanged, so this signal makes sure the restart
    // flag and saved addresses are read again.
    emit changed();
}
