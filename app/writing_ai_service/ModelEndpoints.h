#pragma once
// Where the cloud services and the sign-in live. The app's are fixed constants; tests give
// their own fake origins. A key is sent only to its own service: a cloud URL is checked
// against the service's real https origin before anything else happens.

#include <QUrl>
#include <optional>

#include "writing_ai_service/ModelService.h"

struct ModelEndpoints {
    // Origins (scheme, host, port) that requests to each cloud service go to.
    QUrl openAI;
    QUrl anthropic;
    QUrl openRouter;
    // The OpenRouter sign-in page and its key exchange.
    QUrl openRouterPage;
    QUrl openRouterKeys;
    // The maker's web service, whose callback page returns the browser to the app.
    QUrl maker;

    static ModelEndpoints standard();

    // The address a cloud request is sent to: the core's URL when it is https on the
    // service's own host, moved onto this set's origin; nothing otherwise.
    std::optional<QUrl> cloudUrl(ModelService service, const QString& coreUrl) const;
};
