#pragma once
// The app's one client of the account service: JSON over HTTP under "api/desktop/account"
// of its origin, one request per call, a bearer token on all but "pair" and "token".
// Replies are capped while they arrive (64 MiB for a book, 1 MiB otherwise). Every
// callback runs later on this object's thread, exactly once.

#include <QByteArray>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "account_service/AccountFailure.h"
#include "account_service/AccountRecords.h"
#include "account_service/DesktopFeedback.h"
#include "writing_ai_service/CreditWritingOptions.h"

class ModelHttp;

template <typename T>
using AccountResult = std::variant<T, AccountFailure>;

struct AccountOrigins {
    QUrl origin;
    QUrl browserOrigin;
    bool operator==(const AccountOrigins&) const = default;
};

class AccountTransport : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 0;
        QByteArray body;
    };
    template <typename T>
    using Done = std::function<void(const AccountResult<T>&)>;
    struct Nothing {};

    AccountTransport(AccountOrigins origins, QObject* parent = nullptr);
    ~AccountTransport() override;

    const QUrl& origin() const { return origins_.origin; }
    const QUrl& browserOrigin() const { return origins_.browserOrigin; }
    const AccountOrigins& origins() const { return origins_; }

    // Only a 2xx status is a success; any other is an AccountFailure with that status.
    quint64 send(const QString& path, const QByteArray& method, const std::optional<QString>& token,
                 const std::optional<nlohmann::json>& body, Done<Response> done);
    void cancelAll();

    void summary(const QString& token, Done<AccountSummary> done);
    void pair(const QString& verifier, Done<AccountPair> done);
    // No credential while the code waits for approval (202).
    void pollToken(const QString& code, const QString& verifier, Done<std::optional<AccountCredential>> done);
    void selectProject(const QString& bookId, const QString& token, Done<Nothing> done);
    void downloadProject(const QString& bookId, const QString& token, Done<AccountProjectReply> done);
    // A book never uploaded has no base revision, sent as null.
    void uploadProject(const QString& bookId, const std::string& documentText,
                       const std::optional<std::string>& baseRevision, const QString& token,
                       Done<AccountProjectReply> done);
    void deleteProject(const QString& bookId, const QString& revision, const QString& token, Done<Nothing> done);
    // No catalogue when the service answers 404 or 405.
    void writingModels(const QString& token, Done<std::optional<CreditWritingCatalog>> done);
    // Succeeds only on a receipt whose "ok" is true.
    void sendFeedback(const DesktopFeedback& feedback, const QUuid& requestId, const QString& token, Done<Nothing> done);

    QUrl connectURL(const QString& code) const;
    QUrl billingURL(const AccountSummary& summary) const;

    // The S256 challenge of a verifier: SHA-256, base64url without padding.
    static QString codeChallenge(const QString& verifier);
    // Checks one address of the account service; the failure has status 0.
    static AccountResult<QUrl> normalizedOrigin(const QString& text);
    static AccountResult<AccountOrigins> validatedOrigins(const QString& api, const QString& website);
    // The test server chosen in the preferences: (API, website), or nothing.
    static std::optional<std::pair<QString, QString>> storedTestServer(QSettings& defaults);
    static QUrl defaultOrigin();
    // Whether this build lets the writer choose a test server.
    static bool allowsTestAccountServer();
    // The project reply check: the book of `bookId`, its revision and sample flag.
    static AccountResult<AccountProjectReply> projectReply(const QByteArray& body, const QString& bookId);
    static AccountResult<std::optional<CreditWritingCatalog>> writingCatalog(const QByteArray& body);

private:
    AccountOrigins origins_;
    ModelHttp* http_;
};
