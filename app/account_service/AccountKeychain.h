#pragma once
// Keeps what this computer needs to stay signed in: the credential in the desktop's
// secret service (one item per account server and library folder), and the last account
// summary in a sealed file beside the account's offline library, readable only with the
// token. The launch read never prompts: a locked collection is reported unread.

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

#include "account_service/AccountRecords.h"

class SecretStore;

struct AccountStoreError {
    // The secret service refused (locked, denied, absent); `code` is its error.
    bool keychain = false;
    int code = 0;
    QString message;
};

class AccountKeychain : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "com.quenbar.desktop.account";

    AccountKeychain(QUrl origin, QString directory, SecretStore& secrets, QObject* parent = nullptr);

    using LoadDone = std::function<void(const std::variant<std::optional<SavedAccount>, AccountStoreError>&)>;
    using SaveDone = std::function<void(const std::optional<AccountStoreError>&)>;

    // Not interactive: asks the secret service whether its collection is locked first and
    // reports a keychain refusal without reading when it is.
    void load(bool interactive, LoadDone done);
    // With an account the manifest is written first, then the item; without, the item is
    // removed (a missing one counts as removed) and the manifest left as it is.
    void save(const std::optional<SavedAccount>& account, SaveDone done);
    std::optional<AccountStoreError> saveManifest(const SavedAccount& account) const;

    // The secret service's account name of the item.
    QString itemName() const;

    // Reports whether the secret service's collection is locked (or unreachable). The
    // desktop's is asked over D-Bus; tests give their own.
    using LockProbe = std::function<void(QObject* context, std::function<void(bool locked)>)>;
    void setLockProbe(LockProbe probe) { lockProbe_ = std::move(probe); }
    static void askSecretService(QObject* context, std::function<void(bool locked)> done);
    QString manifestPath(const std::string& accountId) const;
    // The folder of one account: SHA-256 hex of "<origin>/<account id>".
    QString accountFolder(const std::string& accountId) const;
    static QString sha256Hex(const QByteArray& bytes);

private:
    void read(LoadDone done);

    QUrl origin_;
    QString directory_;
    SecretStore& secrets_;
    LockProbe lockProbe_ = askSecretService;
};
