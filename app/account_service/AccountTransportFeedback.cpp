// The feedback request: a rating or a note with the submission's own id, so a retry of
// one submission is the same request to the service.

#include <QUuid>

#include "account_service/AccountTransport.h"

using nlohmann::json;

namespace {

json feedbackBody(const DesktopFeedback& feedback, const QUuid& requestId) {
    json body = {{"platform", "linux"},
                 {"requestId", requestId.toString(QUuid::WithoutBraces).toUpper().toStdString()}};
    if (const auto* note = std::get_if<QString>(&feedback)) {
        body["message"] = note->trimmed().toStdString();
        body["category"] = "other";
    } else {
        const auto& rating = std::get<quenbar::AnalysisFeedback>(feedback);
        json analysis = {{"tool", rating.tool}, {"useful", rating.useful}};
        if (rating.reason) analysis["reason"] = *rating.reason;
        body["analysis"] = std::move(analysis);
    }
    return body;
}

}  // namespace

void AccountTransport::sendFeedback(const DesktopFeedback& feedback, const QUuid& requestId, const QString& token,
                                    Done<Nothing> done) {
    send(QStringLiteral("feedback"), "POST", token, feedbackBody(feedback, requestId),
         [done = std::move(done)](const AccountResult<Response>& reply) {
             if (const auto* failure = std::get_if<AccountFailure>(&reply)) return done(*failure);
             const auto& body = std::get<Response>(reply).body;
             const json receipt = json::parse(body.begin(), body.end(), nullptr, false);
             // Only a receipt that says so counts as delivered.
             const auto ok = receipt.is_object() ? receipt.find("ok") : receipt.end();
             if (ok == receipt.end() || !ok->is_boolean() || !ok->get<bool>()) return done(AccountFailure::unexpected());
             done(Nothing{});
         });
}
