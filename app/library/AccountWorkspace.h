#pragma once
// The app's one account session: the account server in use, the credential, the last
// account summary, the account's offline library beside the library on this computer,
// and which of the two every screen works on. Long work (sign-in, sync, credit requests)
// remembers `generation` when it starts; forgetting the account or cancelling a sign-in
// renews it, and older work then drops its result at its next step.

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "account_service/AccountFailure.h"
#include "account_service/AccountRecords.h"
#include "account_service/AccountTransport.h"

class AccountKeychain;
class LibraryModel;
class SecretStore;
struct AccountStoreError;

class AccountWorkspace : public QObject {
    Q_OBJECT
public:
    enum class SavedSession { none, checking, locked };
    using Opener = std::function<bool(const QUrl&)>;

    // The app's form: this computer's preferences and library location come from the
    // device model; the account server is the default one, or the stored test server
    // when this build allows one; credentials go to the desktop's secret service.
    explicit AccountWorkspace(std::unique_ptr<LibraryModel> deviceLibrary, QObject* parent = nullptr);
    // Tests pass their own transport and secret store.
    AccountWorkspace(std::unique_ptr<LibraryModel>&& deviceLibrary, QSettings& defaults, const std::string& databasePath,
                     AccountTransport* transport, std::unique_ptr<SecretStore> secrets, bool allowsTestAccountServer,
                     QObject* parent = nullptr);
    ~AccountWorkspace() override;

    // The model every window, menu and task reads at the moment it needs one.
    LibraryModel& activeLibrary() const;
    LibraryModel& device() const { return *deviceLibrary_; }
    LibraryModel* cloud() const { return cloud_.get(); }
    AccountTransport& api() const { return *api_; }
    AccountKeychain& vault() const { return *vault_; }

    const std::optional<AccountSummary>& summary() const { return summary_; }
    bool usingCloud() const { return usingCloud_; }
    const std::optional<QString>& pendingCode() const { return pendingCode_; }
    bool busy() const { return busy_; }
    bool signingIn() const { return signingIn_; }
    SavedSession savedSession() const { return savedSession_; }
    const std::map<std::string, std::string>& conflicts() const { return conflicts_; }
    const std::optional<QDateTime>& lastSync() const { return lastSync_; }
    const std::optional<QString>& message() const { return message_; }
    bool showingAccount() const { return showingAccount_; }
    bool needsLocalSave() const { return needsLocalSave_; }
    bool typingRefused() const { return typingRefused_; }
    bool serverRequiresRestart() const { return serverRequiresRestart_; }
    bool allowsTestAccountServer() const { return allowsTestAccountServer_; }
    bool signedIn() const { return credential_.has_value(); }
    const QString& connectedKey() const { return connectedKey_; }
    const QString& locationKey() const { return locationKey_; }
    const QString& storage() const { return storage_; }

    QString statusLabel() const;
    void setShowingAccount(bool showing);

    // Launch (not interactive) and "Unlock account…" (interactive). `done` runs when the
    // restore has ended, after its first sync.
    void restoreSession(bool interactive, std::function<void()> done = {});
    std::optional<AccountFailure> openAccountLibrary(const SavedAccount& account);
    // The folder of one account's offline library, manifest and backups.
    QString accountFolder(const std::string& accountId) const;

    // Sign-in by code, sign-out and the library switch.
    void beginSignIn(Opener opener);
    void cancelSignIn();
    void signOut(std::function<void()> done = {});
    void forgetAccount();
    void useAccountLibrary(bool flag);

    // One sync when one may run; `done` runs when it has ended (at once when none ran).
    void syncNow(std::function<void()> done = {});
    void scheduleSync();
    std::optional<AccountFailure> applySummary(const AccountSummary& summary, const AccountCredential& credential);

    // Resolves a conflict: the edited copy goes to the library on this computer as a
    // book of its own, and the account library takes the online version.
    void keepBothVersions(const std::string& bookId, std::function<void()> done = {});
    // Copies a book between the two libraries as a new, independent book.
    void copyBook(const std::string& bookId, bool toAccount);
    // Asks the service to make one of the account's books editable, then syncs for the
    // new rights; `done` runs when that has ended.
    void makeEditable(const std::string& bookId, std::function<void()> done = {});

    // The end of every failed account operation: a 401 ends the session.
    void handleFailure(const AccountFailure& failure, const QUuid& captured);
    void retryLocalSave();

    // Editing rights and credits.
    bool canEditBook(const std::string& bookId, const LibraryModel& library) const;
    bool canAddBook(const LibraryModel& library) const;
    // Closes a selected book the plan no longer lets the writer edit and shows it read-only.
    void enforceEditingRights();
    int64_t projectsInUse() const;
    std::vector<std::string> localOnlyBookIDs() const;
    bool creditsExhausted() const;
    struct WritingRequest {
        QString system;
        QString passage;
        quint32 maxTokens = 0;
        double temperature = 0;
    };
    using WritingDone = std::function<void(const AccountResult<QString>&)>;
    void requestWriting(const WritingRequest& request, const QString& feature, LibraryModel& library,
                        const std::optional<CreditWritingModel>& creditModel, WritingDone done);
    // The account's price list of credit models; none when the service offers none.
    using CatalogDone = std::function<void(const AccountResult<std::optional<CreditWritingCatalog>>&)>;
    void writingCatalog(LibraryModel& library, CatalogDone done);

    // Feedback through the signed-in account. Signed out, or waiting for a relaunch on
    // another server, it is refused as a 401 before any request.
    using FeedbackDone = std::function<void(const std::optional<AccountFailure>&)>;
    void sendFeedback(const DesktopFeedback& feedback, const QUuid& requestId, FeedbackDone done);

    QString savedServerAddress() const;
    QString savedWebsiteAddress() const;
    void saveAccountServer(const QString& server, const QString& website);

signals:
    // The active model became another object.
    void activeLibraryChanged();
    // Any observed field changed.
    void changed();

private:
    void setMessage(std::optional<QString> message);
    void setSavedSession(SavedSession session);
    void setUsingCloud(bool flag);
    void setBusy(bool flag);
    void renewGeneration();
    // Makes a library model and its writing connection know this session.
    void link(LibraryModel& model);
    bool current(const QUuid& captured) const { return generation_ == captured; }

    void runPairing(QUuid captured, Opener opener);
    void pollForToken(QUuid captured, QString code, QString verifier, qint64 deadlineMs, int intervalMs);
    void finishPairing(QUuid captured, AccountCredential credential);
    void failPairing(QUuid captured, const AccountFailure& failure, const std::optional<QString>& revokeToken);
    void endPairing(const QUuid& captured);
    void revoke(const QString& token, std::function<void(bool)> done = {});
    struct SyncPass;
    void runSyncPass(std::shared_ptr<SyncPass> pass, AccountSummary first);
    void syncNextBook(std::shared_ptr<SyncPass> pass);
    void syncBook(std::shared_ptr<SyncPass> pass, const std::string& bookId, std::function<void(const AccountResult<bool>&)> done);
    // The rest of one book's sync, once its first snapshot is taken.
    void syncBookFrom(std::shared_ptr<SyncPass> pass, const std::string& bookId,
                      const std::optional<quenbar::CloudSnapshot>& snapshot,
                      std::function<void(const AccountResult<bool>&)> done);
    void finishSyncPass(std::shared_ptr<SyncPass> pass);
    void endSyncPass(std::shared_ptr<SyncPass> pass, const std::optional<AccountFailure>& failure);
    void reopenReplacedBook(const std::string& bookId, LibraryModel& model);
    void finishRestore(const std::variant<std::optional<SavedAccount>, AccountStoreError>& read, bool interactive,
                       std::optional<std::string> rememberedBook, std::function<void()> done);

    std::unique_ptr<LibraryModel> deviceLibrary_;
    std::unique_ptr<LibraryModel> cloud_;
    std::unique_ptr<QSettings> cloudDefaults_;
    std::optional<AccountSummary> summary_;
    bool typingRefused_ = false;
    bool usingCloud_ = false;
    std::optional<QString> pendingCode_;
    bool busy_ = false;
    bool signingIn_ = false;
    SavedSession savedSession_ = SavedSession::none;
    std::map<std::string, std::string> conflicts_;
    std::optional<QDateTime> lastSync_;
    std::optional<QString> message_;
    bool showingAccount_ = false;
    bool needsLocalSave_ = false;
    AccountTransport* api_ = nullptr;
    std::unique_ptr<SecretStore> secrets_;
    AccountKeychain* vault_ = nullptr;
    QSettings& defaults_;
    QString storage_;
    std::optional<AccountCredential> credential_;
    QUuid generation_ = QUuid::createUuid();
    bool pairing_ = false;
    class QTimer* scheduled_ = nullptr;
    bool restored_ = false;
    std::optional<std::string> checkedMarker_;
    std::optional<std::vector<AccountBook>> checkedProjects_;
    const void* checkedLibrary_ = nullptr;
    QString connectedKey_;
    QString locationKey_;
    bool allowsTestAccountServer_ = false;
    bool serverRequiresRestart_ = false;
    bool invalidServer_ = false;
};
