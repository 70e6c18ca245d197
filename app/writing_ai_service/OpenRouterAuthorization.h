#pragma once
// One pending OpenRouter sign-in (PKCE with S256): its secrets, the page the browser
// opens, and the check of the address the browser comes back with.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

struct OpenRouterAuthorization {
    QString verifier;
    QString state;
    QDateTime expires;

    enum class Refusal { callback, cancelled };
    static QString message(Refusal refusal);

    // 32 bytes of the system's secure random source in unpadded base64url.
    static QString randomToken();
    static OpenRouterAuthorization start(const QDateTime& now);

    QUrl page(const QUrl& openRouterPage, const QUrl& maker) const;
    // The key-exchange body, or why the return address is refused.
    std::variant<QMap<QString, QString>, Refusal> exchange(const QUrl& returned, const QDateTime& now) const;

    // The app's own return address: scheme "quenbar", host "openrouter", path "/callback".
    static bool isReturnAddress(const QUrl& url);
};
