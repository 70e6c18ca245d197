/*
 * Turns a model failure into one sentence for the writer, picked by its kind and filled in with
 * the code or the service name where the sentence has a place for it. A kind matching no case
 * gives an empty string.
 */
#include "writing_ai/ModelError.h"

#include "text/UiText.h"

QString ModelError::message() const {
    switch (kind) {
        case Kind::keychain:
            return QStringLiteral("Keychain could not access the provider key (%1).").arg(code);
        case Kind::unavailable:
            return QStringLiteral("Couldn’t reach %1. Check that the service is running and the port is correct.").arg(service);
        case Kind::rejected:
            // For a rejected request the code is read as an HTTP status. 401 and 403 share the key
            // message, 404 and 429 have their own, and any other status is shown as a number: 500
            // ends in "(HTTP 500)."
            if (code == 401 || code == 403) return QStringLiteral("The provider declined the API key. Check the saved key and its access.");
            if (code == 404) return QStringLiteral("The model was not found. Choose an installed or available model in AI settings.");
            if (code == 429) return QStringLiteral("The provider’s rate or spending limit was reached. Check your provider account.");
            return QStringLiteral("The provider could not complete the request (HTTP %1).").arg(code);
        case Kind::disabled: return QStringLiteral("Turn on writing AI in AI settings.");
        case Kind::consent: return QStringLiteral("Allow this provider to receive manuscript text in AI settings.");
        case Kind::key: return QStringLiteral("Save your API key in AI settings.");
        case Kind::invalidResponse: return QStringLiteral("The provider returned an unreadable response.");
        case Kind::noModels: return QStringLiteral("No local models were found. Load a model in your local service and refresh.");
        case Kind::localReportTimedOut:
            return uiText("The local model took too long to respond. Try a faster model and run the scan again.");
    }
    return {};
}
