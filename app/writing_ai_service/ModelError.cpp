/*
 * Turns a ModelError into the text a user reads, with code taken as a secret-service code for
 * keychain and as an HTTP status for rejected. WritingFailure uses it when its source is model,
 * and ModelErrorException copies the text once, when it is built.
 */
#include "writing_ai_service/ModelError.h"

#include "text/UiText.h"

QString ModelError::message() const {
    switch (kind) {
        case Kind::keychain:
            return uiFormat("Keychain could not access the provider key ({code}).", {{"code", QString::number(code)}});
        case Kind::unavailable:
            return uiFormat("Couldn’t reach {service}. Check that the service is running and the port is correct.",
                            {{"service", service}});
        case Kind::rejected:
            // Statuses with a remedy of their own come first; the rest, such as 500, fall to the
            // general text with the number in it.
            if (code == 401 || code == 403) return uiText("The provider declined the API key. Check the saved key and its access.");
            if (code == 404) return uiText("The model was not found. Choose an installed or available model in AI settings.");
            if (code == 429) return uiText("The provider’s rate or spending limit was reached. Check your provider account.");
            return uiFormat("The provider could not complete the request (HTTP {code}).", {{"code", QString::number(code)}});
        case Kind::disabled: return uiText("Turn on writing AI in AI settings.");
        case Kind::consent: return uiText("Allow this provider to receive manuscript text in AI settings.");
        case Kind::key: return uiText("Save your API key in AI settings.");
        case Kind::invalidResponse: return uiText("The provider returned an unreadable response.");
        case Kind::noModels: return uiText("No local models were found. Load a model in your local service and refresh.");
        case Kind::localReportTimedOut:
            return uiText("The local model took too long to respond. Try a faster model and run the scan again.");
    }
    // The switch has no default, and each Kind returns above.
    return {};
}
