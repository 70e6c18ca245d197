// Feedback goes through the signed-in account only; every refusal reads as one that
// needs sign-in, whether no one is signed in or the app waits for another server.

#include <QMetaObject>

#include "library/AccountWorkspace.h"
#include "library/FeedbackSubmission.h"

void AccountWorkspace::sendFeedback(const DesktopFeedback& feedback, const QUuid& requestId, FeedbackDone done) {
    if (!credential_ || serverRequiresRestart_) {
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] { done(AccountFailure{401, QString::fromUtf8(FeedbackSubmission::signInText), false}); },
            Qt::QueuedConnection);
        return;
    }
    api_->sendFeedback(feedback, requestId, QString::fromStdString(credential_->token),
                       [done = std::move(done)](const AccountResult<AccountTransport::Nothing>& reply) {
                           if (const auto* failure = std::get_if<AccountFailure>(&reply)) return done(*failure);
                           done(std::nullopt);
                       });
}
