/*
 * Keeps a signed-in account in two halves: the credential as JSON in the secret store, and the
 * summary in a sealed file under the given directory. The credential's token opens the seal and
 * its account id locates the file, so read() must fetch the secret first. save() goes the other
 * way, writing the file before it hands over the secret. Results arrive through callbacks, and
 * those waiting on a destroyed object are dropped.
 */
#include "account_service/AccountKeychain.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <sys/stat.h>

#include "account_service/ManifestSeal.h"
#include "platform/SecretStore.h"
#include "text/UiText.h"
#include "writing_ai_service/ModelError.h"

namespace {

// The leading true marks an error of the secret store and keeps its code; plainError() marks the
// rest with false and 0.
AccountStoreError keychainError(int code) { return {true, code, ModelError{ModelError::Kind::keychain, code, {}}.message()}; }
AccountStoreError plainError(QString message) { return {false, 0, std::move(message)}; }

// Every missing folder on the way is made private to its owner.
bool makePrivateFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = clean.split('/', Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += '/' + part;
        if (QFileInfo(at).isDir()) continue;
        // A failed mkdir is forgiven if the folder exists by now, as when another process made it
        // after the check above.
        if (::mkdir(QFile::encodeName(at).constData(), 0700) != 0 && !QFileInfo(at).isDir()) return false;
    }
    // Sets the mode on the last folder even if it already existed; existing parents keep theirs.
    return ::chmod(QFile::encodeName(clean).constData(), 0700) == 0;
}

}  // namespace

AccountKeychain::AccountKeychain(QUrl origin, QString directory, SecretStore& secrets, QObject* parent)
    : QObject(parent), origin_(std::move(origin)), directory_(std::move(directory)), secrets_(secrets) {}

// Origin and directory together name the item, so another server or another data folder has its
// own saved sign-in. The account id is not part of it.
QString AccountKeychain::itemName() const { return origin_.toString() + '/' + directory_; }

QString AccountKeychain::sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Hashing gives a fixed name of 64 hex digits, so slashes or dots in an id can't alter the path.
// Changing the hashed text would leave existing folders unfound.
QString AccountKeychain::accountFolder(const std::string& accountId) const {
    return QDir(directory_).filePath(sha256Hex((origin_.toString() + '/').toUtf8() + QByteArray::fromStdString(accountId)));
}

QString AccountKeychain::manifestPath(const std::string& accountId) const {
    return QDir(accountFolder(accountId)).filePath(QStringLiteral("account-manifest"));
}

void AccountKeychain::load(bool interactive, LoadDone done) {
    if (interactive) return read(std::move(done));
    // Asking the collection first keeps a locked keyring from opening its unlock prompt.
    QPointer<AccountKeychain> self(this);
    // A locked keyring is reported as a store error with code 0. The lambda is mutable so that
    // `done` can be moved on to read().
    lockProbe_(this, [self, done = std::move(done)](bool locked) mutable {
        if (!self) return;
        if (locked) return done(keychainError(0));
        self->read(std::move(done));
    });
}

void AccountKeychain::askSecretService(QObject* context, std::function<void(bool locked)> done) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // The call doesn't block and gives up after 10 seconds. The watcher is a child of `context`,
    // so `done` isn't called once that is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask, 10'000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // An error, such as no service on the bus or a timeout, counts as locked, so load() stops
        // without prompting.
        done(reply.isError() || reply.value().variant().toBool());
    });
}

void AccountKeychain::read(LoadDone done) {
    QPointer<AccountKeychain> self(this);
    secrets_.read(QString::fromLatin1(service), itemName(), [self, done = std::move(done)](const auto& result) {
        using Outcome = std::decay_t<decltype(result)>::Outcome;
        if (!self) return;
        // Nothing saved is a success with an empty account, not an error.
        if (result.outcome == Outcome::notFound) return done(std::optional<SavedAccount>{});
        if (result.outcome == Outcome::failed) return done(keychainError(result.code));
        SavedAccount account;
        try {
            account.credential = accountCredentialFrom(nlohmann::json::parse(result.value.toStdString()));
        } catch (const std::exception&) {
            return done(plainError(uiText("The saved sign-in couldn’t be read.")));
        }
        QFile file(self->manifestPath(account.credential.accountId));
        if (!file.open(QIODevice::ReadOnly)) return done(plainError(file.errorString()));
        const auto plain = ManifestSeal::open(QString::fromStdString(account.credential.token), file.readAll());
        if (!plain) return done(plainError(uiText("The saved account summary couldn’t be opened.")));
        try {
            account.summary = accountSummaryFrom(nlohmann::json::parse(plain->toStdString()));
        } catch (const std::exception&) {
            return done(plainError(uiText("The saved account summary couldn’t be read.")));
        }
        // The folder was found through the credential's id, but the summary's id comes from the
        // file's contents, so the two must still be compared.
        if (account.summary.id != account.credential.accountId)
            return done(plainError(uiText("The service returned an unexpected response.")));
        done(std::optional(std::move(account)));
    });
}

void AccountKeychain::save(const std::optional<SavedAccount>& account, SaveDone done) {
    using Result = SecretStore::Result;
    if (account) {
        if (auto failure = saveManifest(*account)) {
            // Queued so that the caller isn't called back from inside save().
            QMetaObject::invokeMethod(this, [done = std::move(done), failure = *failure] { done(failure); },
                                      Qt::QueuedConnection);
            return;
        }
    }
    auto finished = [done = std::move(done)](const Result& result) {
        // Only `failed` is an error, so removing an item that isn't there counts as done.
        if (result.outcome == Result::Outcome::failed) return done(keychainError(result.code));
        done(std::nullopt);
    };
    if (!account) return secrets_.remove(QString::fromLatin1(service), itemName(), std::move(finished));
    secrets_.save(QString::fromLatin1(service), itemName(),
                  QString::fromStdString(toJson(account->credential).dump()), std::move(finished));
}

std::optional<AccountStoreError> AccountKeychain::saveManifest(const SavedAccount& account) const {
    const QString folder = accountFolder(account.credential.accountId);
    if (!makePrivateFolder(folder))
        return plainError(uiFormat("The account folder couldn’t be created: {path}", {{"path", folder}}));
    const QByteArray box = ManifestSeal::seal(QString::fromStdString(account.credential.token),
                                              QByteArray::fromStdString(toJson(account.summary).dump()));
    // An empty box means there is nothing to store, so the existing file is left alone.
    if (box.isEmpty()) return plainError(uiText("The service returned an unexpected response."));
    // QSaveFile replaces the target at commit(), so a short or failed write leaves the previous
    // manifest in place.
    QSaveFile file(manifestPath(account.credential.accountId));
    if (!file.open(QIODevice::WriteOnly) || file.write(box) != box.size() || !file.commit())
        return plainError(file.errorString());
    return std::nullopt;
}
