/*
 * Handles the app's side of a browser sign-in with a proof key: start makes a secret verifier and
 * a state, page builds the address carrying the verifier's hash and the state, and exchange checks
 * the returned address and gives the fields for the key request. The same object has to be kept
 * from start to exchange, since the verifier and state must match. Nothing is sent over the
 * network here.
 */
#include "writing_ai_service/OpenRouterAuthorization.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <optional>

#include "text/UiText.h"

namespace {

QString base64url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

QString OpenRouterAuthorization::message(Refusal refusal) {
    return refusal == Refusal::cancelled
               ? uiText("OpenRouter authorization was cancelled.")
               : uiText("The OpenRouter connection expired or could not be verified. Start a new connection.");
}

QString OpenRouterAuthorization::randomToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 32 bytes are 8 of them; as unpadded base64url they become
    // 43 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return base64url(bytes);
}

OpenRouterAuthorization OpenRouterAuthorization::start(const QDateTime& now) {
    OpenRouterAuthorization out;
    out.verifier = randomToken();
    out.state = randomToken();
    // A start at 12:00:00 is accepted up to and including 12:10:00, since exchange refuses only
    // later times.
    out.expires = now.addSecs(600);
    return out;
}

QUrl OpenRouterAuthorization::page(const QUrl& openRouterPage, const QUrl& maker) const {
    const QUrl callback = maker.resolved(QUrl(QStringLiteral("api/desktop/openrouter/callback")));
    // Only the hash goes into the page address; the verifier itself is first given out by
    // exchange.
    const QString challenge = base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
    const auto item = [](const char* name, const QString& value) {
        // Encoding each value keeps an & or = inside it from being read as part of the outer
        // query.
        return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    };
    const QByteArray query = item("callback_url", callback.toString(QUrl::FullyEncoded)) + '&' +
                             item("code_challenge_method", QStringLiteral("S256")) + '&' +
                             item("code_challenge", challenge) + '&' + item("state", state) + '&' +
                             item("key_label", QStringLiteral("Quenbar for Linux"));
    QUrl url = openRouterPage;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

// exchange does not look at the scheme, host or path, so this test belongs before it.
bool OpenRouterAuthorization::isReturnAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("quenbar") && url.host() == QLatin1String("openrouter") &&
           url.path() == QLatin1String("/callback");
}

std::variant<QMap<QString, QString>, OpenRouterAuthorization::Refusal> OpenRouterAuthorization::exchange(
    const QUrl& returned, const QDateTime& now) const {
    if (now > expires || !returned.userName().isEmpty() || !returned.password().isEmpty() || returned.port() != -1)
        return Refusal::callback;
    const QUrlQuery query(returned);
    // A name given twice is not read at all, so a second "state" cannot stand in for the first.
    const auto single = [&query](const QString& name) -> std::optional<QString> {
        const QStringList values = query.allQueryItemValues(name, QUrl::FullyDecoded);
        if (values.size() != 1) return std::nullopt;
        return values.front();
    };
    if (single(QStringLiteral("error")) == QStringLiteral("access_denied")) return Refusal::cancelled;
    // A missing or repeated state is an empty optional, which equals no string, so it is refused
    // too.
    if (single(QStringLiteral("state")) != state) return Refusal::callback;
    const QString code = single(QStringLiteral("code")).value_or(QString());
    if (code.isEmpty() || code.size() > 4096) return Refusal::callback;
    return QMap<QString, QString>{{QStringLiteral("code"), code},
                                  {QStringLiteral("code_verifier"), verifier},
                                  {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
}
