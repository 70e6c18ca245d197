/*
 * Gives the fixed service addresses and decides where a cloud request may go: cloudUrl checks the
 * core's URL against the real origin from standard, then moves it onto this set's origin, so a set
 * with test origins applies the same check.
 */
#include "writing_ai_service/ModelEndpoints.h"

ModelEndpoints ModelEndpoints::standard() {
    return {QUrl(QStringLiteral("https://api.openai.com")),
            QUrl(QStringLiteral("https://api.anthropic.com")),
            QUrl(QStringLiteral("https://openrouter.ai")),
            QUrl(QStringLiteral("https://openrouter.ai/auth")),
            QUrl(QStringLiteral("https://openrouter.ai/api/v1/auth/keys")),
            QUrl(QStringLiteral("https://quenbar.app/"))};
}

std::optional<QUrl> ModelEndpoints::cloudUrl(ModelService service, const QString& coreUrl) const {
    const ModelEndpoints real = standard();
    QUrl origin;
    QUrl expected;
    switch (service) {
        case ModelService::openAI: origin = openAI; expected = real.openAI; break;
        case ModelService::anthropic: origin = anthropic; expected = real.anthropic; break;
        case ModelService::openRouter: origin = openRouter; expected = real.openRouter; break;
        default: return std::nullopt;
    }
    QUrl url(coreUrl, QUrl::StrictMode);
    // port(443) reads an absent port as 443, so both forms pass.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host() != expected.host() ||
        url.port(443) != 443 || !url.userInfo().isEmpty())
        return std::nullopt;
    // Path and query stay as the core wrote them.
    url.setScheme(origin.scheme());
    url.setHost(origin.host());
    url.setPort(origin.port());
    return url;
}
