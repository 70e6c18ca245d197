/*
 * Turns account operations into HTTP requests and their replies into typed results or an
 * AccountFailure. A request method builds a path and a JSON body; send adds the address, token and
 * limits, hands the request to the shared ModelHttp and sorts the outcome. A good reply then goes
 * through a decoder that checks its shape, so callbacks see either a complete value or a failure,
 * not an exception from parsing. The address checks and browser links further down are plain
 * computations that send nothing.
 */
#include "account_service/AccountTransport.h"

#include <QCryptographicHash>
#include <QSet>
#include <QUrlQuery>

#include "platform/ModelHttp.h"
#include "text/UiText.h"

using nlohmann::json;

namespace {

constexpr qint64 projectCap = 64LL * 1024 * 1024;
constexpr qint64 replyCap = 1024 * 1024;
constexpr int standardTimeoutMs = 60'000;
constexpr int writingTimeoutMs = 300'000;

const char* const originRefusal = QB_TEXT("Enter an HTTPS origin, or use HTTP on localhost for a server running on this computer.");

// A book id becomes one path component whatever it holds.
QString component(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// Parses with exceptions turned off. The body "null" is valid JSON and comes back as a null value,
// not as nullopt, so callers still have to check the type.
std::optional<json> parsed(const QByteArray& body) {
    json value = json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// The readers in AccountRecords.cpp throw on a mismatch. Catching here keeps the exception from
// leaving through the network callback and gives bad JSON and a bad record the same failure.
template <typename T, typename Read>
AccountResult<T> decoded(const QByteArray& body, Read read) {
    const auto value = parsed(body);
    if (!value) return AccountFailure::unexpected();
    try {
        return read(*value);
    } catch (const std::exception&) {
        return AccountFailure::unexpected();
    }
}

// Prefers the service's own words when the body is an object with a string "error". Anything else,
// such as an HTML page sent with 503, gives "Quenbar returned HTTP 503." The status is kept in
// both cases because writingModels decides by it.
AccountFailure refusal(int status, const QByteArray& body) {
    if (const auto value = parsed(body); value && value->is_object()) {
        const auto it = value->find("error");
        if (it != value->end() && it->is_string())
            return {status, QString::fromStdString(it->get<std::string>()), false};
    }
    return {status, uiFormat("Quenbar returned HTTP {code}.", {{"code", QString::number(status)}}), false};
}

}  // namespace

AccountTransport::AccountTransport(AccountOrigins origins, QObject* parent)
    : QObject(parent), origins_(std::move(origins)), http_(new ModelHttp(this)) {}

AccountTransport::~AccountTransport() = default;

// The request methods below drop the number returned here, which leaves their callers cancelAll as
// the way to stop them.
quint64 AccountTransport::send(const QString& path, const QByteArray& method, const std::optional<QString>& token,
                               const std::optional<json>& body, Done<Response> done) {
    ModelHttp::Request request;
    request.method = method;
    QUrl url = origins_.origin;
    // setPath replaces the whole path of the origin. An id encoded by `component` must pass
    // through unchanged: TolerantMode keeps "%2F" as it is, where DecodedMode would encode its
    // percent sign again. An empty path gives the account address itself, without a trailing
    // slash.
    url.setPath(QStringLiteral("/api/desktop/account") + (path.isEmpty() ? QString() : "/" + path),
                QUrl::TolerantMode);
    request.url = url;
    if (token) request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token->toUtf8()));
    if (body) {
        request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        request.body = QByteArray::fromStdString(body->dump());
    }
    // Only the exact path "writing" gets five minutes; "writing/models" keeps the standard minute.
    // The same value limits both silence and total time, so a reply that keeps trickling in is
    // still cut off.
    const int timeout = path == QStringLiteral("writing") ? writingTimeoutMs : standardTimeoutMs;
    request.limits.idleTimeoutMs = timeout;
    request.limits.totalTimeoutMs = timeout;
    // The prefix covers uploads as well as downloads, since both replies carry the book's
    // document.
    request.limits.maxBodyBytes = path.startsWith(QStringLiteral("projects/")) ? projectCap : replyCap;
    return http_->send(request, [done = std::move(done)](const ModelHttp::Reply& reply) {
        using Outcome = ModelHttp::Reply::Outcome;
        switch (reply.outcome) {
            case Outcome::response:
                // The status travels with the body because some successes differ in meaning:
                // pollToken has to tell 202 from 200. A redirect status that arrives here is a
                // refusal.
                if (reply.status >= 200 && reply.status <= 299) return done(Response{reply.status, reply.body});
                return done(refusal(reply.status, reply.body));
            // An oversized reply is reported like one that cannot be decoded.
            case Outcome::tooLarge: return done(AccountFailure::unexpected());
            case Outcome::cancelled: return done(AccountFailure::cancellation());
            case Outcome::timedOut: return done(AccountFailure::local(uiText("The request timed out.")));
            case Outcome::failed:
                // The network library's own words name hosts and sockets; the writer needs to
                // know only that the server could not be reached.
                if (reply.unreachable) return done(AccountFailure::local(uiText("Could not connect to the server.")));
                return done(AccountFailure::local(reply.error));
        }
    });
}

// Stops the requests of different methods alike, as they share http_. One that reports itself
// cancelled reaches its callback as AccountFailure::cancellation, distinct from a network error.
void AccountTransport::cancelAll() { http_->cancelAll(); }

namespace {

// Runs `read` on a successful reply's body; failures pass through.
template <typename T, typename Read>
AccountTransport::Done<AccountTransport::Response> reading(AccountTransport::Done<T> done, Read read) {
    // `read` returns a result rather than a bare value, because a 2xx body can still fail to
    // decode. A failure from send is passed on untouched, with its status and message.
    return [done = std::move(done), read = std::move(read)](const AccountResult<AccountTransport::Response>& r) {
        if (const auto* failure = std::get_if<AccountFailure>(&r)) return done(*failure);
        done(read(std::get<AccountTransport::Response>(r)));
    };
}

}  // namespace

void AccountTransport::summary(const QString& token, Done<AccountSummary> done) {
    send({}, "GET", token, std::nullopt, reading<AccountSummary>(std::move(done), [](const Response& r) {
             return decoded<AccountSummary>(r.body, accountSummaryFrom);
         }));
}

// Sends only the hash of the verifier. The caller must keep the verifier and give the same one to
// pollToken, which sends it in full for the service to match.
void AccountTransport::pair(const QString& verifier, Done<AccountPair> done) {
    const json body = {{"challenge", codeChallenge(verifier).toStdString()}, {"platform", "linux"}};
    send(QStringLiteral("pair"), "POST", std::nullopt, body,
         reading<AccountPair>(std::move(done),
                              [](const Response& r) { return decoded<AccountPair>(r.body, accountPairFrom); }));
}

void AccountTransport::pollToken(const QString& code, const QString& verifier,
                                 Done<std::optional<AccountCredential>> done) {
    const json body = {{"code", code.toStdString()}, {"verifier", verifier.toStdString()}};
    using Out = std::optional<AccountCredential>;
    send(QStringLiteral("token"), "POST", std::nullopt, body,
         reading<Out>(std::move(done), [](const Response& r) -> AccountResult<Out> {
             // Must come before decoding: a 202 means no credential yet, and reading its body as
             // one would turn waiting into a failure.
             if (r.status == 202) return Out{};
             return decoded<Out>(r.body, [](const json& j) { return Out(accountCredentialFrom(j)); });
         }));
}

void AccountTransport::selectProject(const QString& bookId, const QString& token, Done<Nothing> done) {
    // The status alone decides success; the reply's body is not read.
    send(QStringLiteral("select"), "POST", token, json{{"projectId", bookId.toStdString()}},
         reading<Nothing>(std::move(done), [](const Response&) { return AccountResult<Nothing>(Nothing{}); }));
}

void AccountTransport::downloadProject(const QString& bookId, const QString& token, Done<AccountProjectReply> done) {
    // Encoding keeps the id inside one path segment: "a/b" is requested as "projects/a%2Fb", not
    // as a deeper path.
    send("projects/" + component(bookId), "GET", token, std::nullopt,
         reading<AccountProjectReply>(std::move(done),
                                      [bookId](const Response& r) { return projectReply(r.body, bookId); }));
}

void AccountTransport::uploadProject(const QString& bookId, const std::string& documentText,
                                     const std::optional<std::string>& baseRevision, const QString& token,
                                     Done<AccountProjectReply> done) {
    // The text is parsed so that it nests in the body as a JSON value; inserted as text it would
    // arrive as one quoted string.
    json document = json::parse(documentText, nullptr, false);
    // The failure is queued instead of called directly, so the callback does not run before
    // uploadProject has returned, just as with a real request.
    if (document.is_discarded()) {
        // Nothing is sent for a document that is not JSON.
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(AccountFailure::unexpected()); },
                                  Qt::QueuedConnection);
        return;
    }
    // An absent base revision is written as an explicit null, unlike toJson, which leaves absent
    // values out.
    json body = {{"document", std::move(document)},
                 {"baseRevision", baseRevision ? json(*baseRevision) : json(nullptr)}};
    send("projects/" + component(bookId), "PUT", token, body,
         reading<AccountProjectReply>(std::move(done),
                                      [bookId](const Response& r) { return projectReply(r.body, bookId); }));
}

// The revision the caller knows goes in the request body, so this DELETE carries JSON content.
void AccountTransport::deleteProject(const QString& bookId, const QString& revision, const QString& token,
                                     Done<Nothing> done) {
    send("projects/" + component(bookId), "DELETE", token, json{{"revision", revision.toStdString()}},
         reading<Nothing>(std::move(done), [](const Response&) { return AccountResult<Nothing>(Nothing{}); }));
}

void AccountTransport::writingModels(const QString& token, Done<std::optional<CreditWritingCatalog>> done) {
    using Out = std::optional<CreditWritingCatalog>;
    send(QStringLiteral("writing/models"), "GET", token, std::nullopt,
         [done = std::move(done)](const AccountResult<Response>& r) {
             // `reading` is not used here because it passes failures through, while 404 and 405
             // must become a success without a catalogue. Other failures are still passed on.
             if (const auto* failure = std::get_if<AccountFailure>(&r)) {
                 if (failure->status == 404 || failure->status == 405) return done(Out{});
                 return done(*failure);
             }
             done(writingCatalog(std::get<Response>(r).body));
         });
}

// Shared by download and upload. Each level is checked before the next is looked up, and the
// book's own id inside document.project must equal the one asked for, so a reply holding "b2" to a
// request for "b1" is refused. The revision and sample flag sit beside the document, not in it.
// The rest of the document is passed on without being checked.
AccountResult<AccountProjectReply> AccountTransport::projectReply(const QByteArray& body, const QString& bookId) {
    const auto value = parsed(body);
    if (!value || !value->is_object()) return AccountFailure::unexpected();
    const auto document = value->find("document");
    if (document == value->end() || !document->is_object()) return AccountFailure::unexpected();
    const auto project = document->find("project");
    if (project == document->end() || !project->is_object()) return AccountFailure::unexpected();
    const auto id = project->find("id");
    if (id == project->end() || !id->is_string() || id->get<std::string>() != bookId.toStdString())
        return AccountFailure::unexpected();
    const auto revision = value->find("revision");
    const auto isSample = value->find("isSample");
    if (revision == value->end() || !revision->is_string() || isSample == value->end() || !isSample->is_boolean())
        return AccountFailure::unexpected();
    // Integers stay integers and reals reals when the document is written again.
    return AccountProjectReply{revision->get<std::string>(), document->dump(), isSample->get<bool>()};
}

// Works in two passes: the first checks types and copies the entries, the second applies the rules
// on their values. A single bad entry refuses the whole catalogue.
AccountResult<std::optional<CreditWritingCatalog>> AccountTransport::writingCatalog(const QByteArray& body) {
    const auto value = parsed(body);
    if (!value || !value->is_object()) return AccountFailure::unexpected();
    CreditWritingCatalog catalog;
    try {
        // `at` throws on a missing key, and also on a list entry that is not an object; the catch
        // below turns both into the same failure.
        const json& models = value->at("models");
        const json& features = value->at("features");
        if (!models.is_array() || !features.is_array()) return AccountFailure::unexpected();
        for (const json& m : models) {
            if (!m.at("id").is_string() || !m.at("label").is_string() || !m.at("credits").is_number_integer())
                return AccountFailure::unexpected();
            // Clamping makes the narrowing to int well defined: 3000000000 becomes 2147483647, and
            // -5 becomes 0, which the second pass then refuses.
            catalog.models.push_back({QString::fromStdString(m.at("id").get<std::string>()),
                                      QString::fromStdString(m.at("label").get<std::string>()),
                                      int(std::clamp<int64_t>(m.at("credits").get<int64_t>(), 0, INT32_MAX))});
        }
        for (const json& f : features) {
            if (!f.is_string()) return AccountFailure::unexpected();
            catalog.features.push_back(QString::fromStdString(f.get<std::string>()));
        }
    } catch (const std::exception&) {
        return AccountFailure::unexpected();
    }
    // Ids must be unique, ids and labels non-empty, and prices above zero. A model with the id
    // "automatic" has to be present, so an empty model list fails, while an empty feature list is
    // accepted.
    QSet<QString> ids;
    bool automatic = false;
    for (const auto& model : catalog.models) {
        if (model.id.isEmpty() || model.label.isEmpty() || model.credits <= 0 || ids.contains(model.id))
            return AccountFailure::unexpected();
        ids.insert(model.id);
        automatic = automatic || model.id == QStringLiteral("automatic");
    }
    if (!automatic) return AccountFailure::unexpected();
    // Wrapped in an optional so that writingModels can use the empty one for a service without a
    // catalogue.
    return std::optional(std::move(catalog));
}

// The code is encoded first so that it stays one query value: "a&b" becomes "code=a%26b" and does
// not start a second parameter.
QUrl AccountTransport::connectURL(const QString& code) const {
    QUrl url = origins_.browserOrigin;
    url.setPath(QStringLiteral("/desktop/connect"));
    url.setQuery(QStringLiteral("code=") + QString::fromLatin1(QUrl::toPercentEncoding(code)), QUrl::StrictMode);
    return url;
}

QUrl AccountTransport::billingURL(const AccountSummary& summary) const {
    QUrl url = origins_.browserOrigin;
    url.setPath(QStringLiteral("/billing"));
    // An unknown pause state adds no query, the same as an explicit false.
    if (summary.subscriptionPaused == true) url.setQuery(QStringLiteral("resume=desktop"));
    return url;
}

// The 32 hash bytes give 43 characters. The service has to compute the same text from the
// verifier, so the alphabet and the missing padding matter.
QString AccountTransport::codeChallenge(const QString& verifier) {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

AccountResult<QUrl> AccountTransport::normalizedOrigin(const QString& raw) {
    const AccountFailure refused = AccountFailure::local(uiText(originRefusal));
    const QString text = raw.trimmed();
    // Checked on the raw text, before QUrl can decode or rewrite these characters.
    for (const QChar c : text)
        if (c == '\\' || c == '%' || c.isSpace()) return refused;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return refused;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (host.isEmpty()) return refused;
    static const QSet<QString> loopback = {"localhost", "127.0.0.1", "::1", "[::1]"};
    if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && loopback.contains(host)))
        return refused;
    // hasQuery and hasFragment are true even for a bare "?" or "#" with nothing after it.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return refused;
    if (!url.path().isEmpty() && url.path() != QStringLiteral("/")) return refused;
    // QUrl gives -1 when no port was written; an explicit 0 is refused.
    const int port = url.port();
    if (port != -1 && (port < 1 || port > 65535)) return refused;
    QUrl out;
    out.setScheme(scheme);
    out.setHost(host);
    // Only the scheme's own default port is dropped: HTTPS loses 443 but keeps 80.
    if (port != -1 && !(scheme == QStringLiteral("https") && port == 443) && !(scheme == QStringLiteral("http") && port == 80))
        out.setPort(port);
    if (!out.isValid()) return AccountFailure::local(uiText("This server address is invalid."));
    return out;
}

AccountResult<AccountOrigins> AccountTransport::validatedOrigins(const QString& api, const QString& website) {
    const auto origin = normalizedOrigin(api);
    if (const auto* failure = std::get_if<AccountFailure>(&origin)) return *failure;
    // Both start as the API origin, so a blank website means that the browser pages are on the
    // same server.
    AccountOrigins out{std::get<QUrl>(origin), std::get<QUrl>(origin)};
    if (!website.trimmed().isEmpty()) {
        const auto browser = normalizedOrigin(website);
        if (const auto* failure = std::get_if<AccountFailure>(&browser)) return *failure;
        out.browserOrigin = std::get<QUrl>(browser);
    }
    // The default account service may be paired only with itself as website. The comparison is
    // exact, so QUENBAR_ACCOUNT_ORIGIN has to be written in the form normalizedOrigin produces,
    // without a trailing slash.
    if (out.origin == defaultOrigin() && out.browserOrigin != out.origin)
        return AccountFailure::local(uiText("Use the Quenbar website to approve a production account."));
    return out;
}

// Accepts a plain string, taken as the API address, or a map with "api" and "website". nullopt
// means only that the key is absent.
std::optional<std::pair<QString, QString>> AccountTransport::storedTestServer(QSettings& defaults) {
    const QString key = QStringLiteral("QuenbarTestAccountOrigin");
    if (!defaults.contains(key)) return std::nullopt;
    const QVariant value = defaults.value(key);
    if (value.typeId() == QMetaType::QString) return std::pair(value.toString(), QString());
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // A missing or non-string entry becomes empty; for the website, validatedOrigins then
        // falls back to the API origin.
        const auto entry = [&](const char* name) {
            const QVariant v = map.value(QString::fromLatin1(name));
            return v.typeId() == QMetaType::QString ? v.toString() : QString();
        };
        return std::pair(entry("api"), entry("website"));
    }
    // A value of another type still counts as a choice, and its empty address is refused by
    // normalizedOrigin instead of passing for no setting.
    return std::pair(QString(), QString());
}

// This and the switch below come from build macros, so stored preferences cannot change them.
QUrl AccountTransport::defaultOrigin() { return QUrl(QStringLiteral(QUENBAR_ACCOUNT_ORIGIN)); }

bool AccountTransport::allowsTestAccountServer() { return QUENBAR_ALLOW_TEST_ACCOUNT_SERVER; }
