// The OpenRouter sign-in: the page with its challenge, the checks of the return address,
// and the code exchanged for a key at a fake key endpoint.

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include "writing_fixture.h"

namespace {

const char* const expired = "The OpenRouter connection expired or could not be verified. Start a new connection.";

}  // namespace

class OpenRouterSignInTest : public QObject {
    Q_OBJECT
private slots:
    void returnAddressChecks();
    void signInSavesTheKey();
};

void OpenRouterSignInTest::returnAddressChecks() {
    // The start time is kept and handed in, so expiry can be tested by adding seconds instead of
    // waiting.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const OpenRouterAuthorization flow = OpenRouterAuthorization::start(now);
    // 43 characters is the shortest verifier that PKCE allows.
    QCOMPARE(flow.verifier.size(), 43);
    // The state is visible in the page address, so the verifier must not be the same text.
    QVERIFY(flow.verifier != flow.state);
    // Ends in an open "code=", so a case can append the code and further parameters.
    const QString ok = "quenbar://openrouter/callback?state=" + flow.state + "&code=";
    using R = OpenRouterAuthorization::Refusal;
    const struct {
        QString url;
        int afterSeconds;
        // Empty means the address is accepted. The pairs mark the limits: a code of 4096
        // characters passes and 4097 does not, and the address accepted at 0 seconds is refused at
        // 601. A doubled error counts as absent, so the code beside it still goes through.
        std::optional<R> refusal;
    } cases[] = {
        {ok + "abc", 0, std::nullopt},
        {ok + "abc", 601, R::callback},
        {ok + QString(4096, 'c'), 0, std::nullopt},
        {ok + QString(4097, 'c'), 0, R::callback},
        {ok, 0, R::callback},
        {"quenbar://openrouter/callback?state=other&code=abc", 0, R::callback},
        {"quenbar://openrouter/callback?code=abc", 0, R::callback},
        {"quenbar://openrouter/callback?error=access_denied&state=" + flow.state, 0, R::cancelled},
        {ok + "abc&error=server_error", 0, std::nullopt},
        // A name given twice counts as not given.
        {ok + "abc&state=" + flow.state, 0, R::callback},
        {ok + "abc&code=def", 0, R::callback},
        {ok + "abc&error=access_denied&error=access_denied", 0, std::nullopt},
        {"quenbar://user@openrouter/callback?state=" + flow.state + "&code=abc", 0, R::callback},
        {"quenbar://openrouter:99/callback?state=" + flow.state + "&code=abc", 0, R::callback},
    };
    for (const auto& c : cases) {
        // The same flow serves all cases; exchange gives either the fields for the key request or
        // a refusal.
        const auto result = flow.exchange(QUrl(c.url), now.addSecs(c.afterSeconds));
        if (c.refusal)
            QVERIFY2(std::get_if<R>(&result) && std::get<R>(result) == *c.refusal, qPrintable(c.url));
        else
            QVERIFY2((std::holds_alternative<QMap<QString, QString>>(result)), qPrintable(c.url));
    }
    QVERIFY(OpenRouterAuthorization::isReturnAddress(QUrl("quenbar://openrouter/callback")));
    QVERIFY(!OpenRouterAuthorization::isReturnAddress(QUrl("quenbar://openrouter/other")));
    QVERIFY(!OpenRouterAuthorization::isReturnAddress(QUrl("https://openrouter/callback")));
}

void OpenRouterSignInTest::signInSavesTheKey() {
    WritingFixture f;
    f.server.post("/api/v1/auth/keys", [](const auto&, auto& res) {
        res.set_content(R"({"key":"sk-or-new"})", "application/json");
    });
    f.start();
    f.choose(ModelService::openRouter);
    // An older key is saved first, so the end of the test can show that the new one replaced it.
    f.saveKey(ModelService::openRouter, "sk-or-old");

    const auto started = f.connection->connectOpenRouter();
    QVERIFY(std::holds_alternative<QUrl>(started));
    const QUrl page = std::get<QUrl>(started);
    QCOMPARE(page.path(), QString("/auth"));
    const QUrlQuery query(page);
    QCOMPARE(query.queryItemValue("callback_url", QUrl::FullyDecoded),
             QString("https://quenbar.app/api/desktop/openrouter/callback"));
    QCOMPARE(query.queryItemValue("code_challenge_method"), QString("S256"));
    // Taken from the page, since the return address has to carry the same state.
    const QString state = query.queryItemValue("state");
    QCOMPARE(f.connection->status().value_or(""), QString("Complete the connection in your browser."));

    // Addresses that are not the return address, or arrive for another sign-in, change nothing.
    f.connection->handleOpenRouterCallback(QUrl("quenbar://elsewhere/callback?state=" + state + "&code=x"));
    QCOMPARE(f.connection->status().value_or(""), QString("Complete the connection in your browser."));
    // A wrong state sets the expired message but leaves the sign-in pending, so a stray return
    // cannot end the real one. No key request goes out.
    f.connection->handleOpenRouterCallback(QUrl("quenbar://openrouter/callback?state=wrong&code=x"));
    QCOMPARE(f.connection->status().value_or(""), QString(expired));
    QVERIFY(f.connection->openRouterPending());
    QCOMPARE(f.server.count("/api/v1/auth/keys"), 0);

    f.connection->handleOpenRouterCallback(QUrl("quenbar://openrouter/callback?state=" + state + "&code=the-code"));
    // Checked without running the event loop in between: the sign-in stops being pending as soon
    // as the address is accepted, before the key arrives.
    QVERIFY(!f.connection->openRouterPending());
    QVERIFY(WritingFixture::waitFor([&] {
        return f.connection->status() == QString("OpenRouter is connected. Your key is saved in Keychain.");
    }));
    const auto exchange = f.server.captured().back();
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(exchange.body)).object();
    QCOMPARE(body.value("code").toString(), QString("the-code"));
    QCOMPARE(body.value("code_challenge_method").toString(), QString("S256"));
    // With S256 the challenge is the SHA-256 of the verifier in unpadded base64url. Computing it
    // from the verifier sent in the exchange shows that it belongs to the challenge on the page.
    const QByteArray challenge = QCryptographicHash::hash(body.value("code_verifier").toString().toUtf8(),
                                                          QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QCOMPARE(query.queryItemValue("code_challenge"), QString::fromLatin1(challenge));

    std::optional<QString> key;
    // An error becomes "!", which matches neither the old key nor the new one.
    f.connection->readProviderKey(ModelService::openRouter, [&](const auto& r) {
        key = std::holds_alternative<QString>(r) ? std::get<QString>(r) : QString("!");
    });
    QVERIFY(WritingFixture::waitFor([&] { return key.has_value(); }));
    QCOMPARE(*key, QString("sk-or-new"));
}

QTEST_MAIN(OpenRouterSignInTest)
#include "openrouter_sign_in_test.moc"
