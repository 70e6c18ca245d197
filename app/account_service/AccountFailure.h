#pragma once
// How an account operation failed: the HTTP status of a refused request, or 0 for a check
// made on this computer. The message is shown as it comes. A cancelled request carries
// no message and is never shown.

#include <QString>

#include "text/UiText.h"

struct AccountFailure {
    int status = 0;
    QString message;
    bool cancelled = false;

    static AccountFailure local(QString message) { return {0, std::move(message), false}; }
    static AccountFailure cancellation() { return {0, {}, true}; }
    // A reply that is not what the service promised.
    static AccountFailure unexpected() {
        return local(uiText("The service returned an unexpected response."));
    }
};
