/*
 * Takes one rating or note through a single delivery and turns the outcome into state for the
 * view. send and sendNote both refuse to start while a delivery is running or after one succeeded,
 * then hand over to deliver. A failure sets an error text and permits another try, which clears
 * that text first.
 */
#include "library/FeedbackSubmission.h"

#include <QPointer>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"

namespace {

QString failureText(const AccountFailure& failure) {
    if (failure.status == 401 || failure.status == 403) return QString::fromUtf8(FeedbackSubmission::signInText);
    if (failure.status == 429) return QString::fromUtf8(FeedbackSubmission::waitText);
    return QString::fromUtf8(FeedbackSubmission::failedText);
}

}  // namespace

FeedbackSubmission::FeedbackSubmission(QObject* parent) : QObject(parent) {}

void FeedbackSubmission::send(LibraryModel& model, const Builder& build) {
    if (sending_ || sent_) return;
    setSending(true);
    setError(std::nullopt);
    std::optional<quenbar::AnalysisFeedback> rating;
    // Whatever the builder throws is caught, so sending_ can't stay set and block further tries.
    try {
        rating = build();
    } catch (...) {
        setError(QString::fromUtf8(failedText));
        return setSending(false);
    }
    deliver(model, *rating);
}

void FeedbackSubmission::sendNote(LibraryModel& model, const QString& note) {
    if (sending_ || sent_) return;
    setSending(true);
    setError(std::nullopt);
    const qsizetype length = note.trimmed().size();
    if (length < 2 || length > 4000) {
        setError(QString::fromUtf8(lengthText));
        return setSending(false);
    }
    deliver(model, note);
}

void FeedbackSubmission::deliver(LibraryModel& model, const DesktopFeedback& feedback) {
    AccountWorkspace* account = model.accountWorkspace();
    if (!account) {
        setError(QString::fromUtf8(signInText));
        return setSending(false);
    }
    // The reply can arrive after this object is destroyed; the QPointer is then null and the
    // callback does nothing.
    QPointer<FeedbackSubmission> self(this);
    account->sendFeedback(feedback, id_, [self](const std::optional<AccountFailure>& failure) {
        if (!self) return;
        if (failure)
            self->setError(failureText(*failure));
        else
            self->setSent();
        // Cleared last, so a slot that sees sending() turn false already finds the error or the
        // sent state in place.
        self->setSending(false);
    });
}

void FeedbackSubmission::setSending(bool sending) {
    if (sending_ == sending) return;
    sending_ = sending;
    emit changed();
}

void FeedbackSubmission::setSent() {
    if (sent_) return;
    sent_ = true;
    emit changed();
}

void FeedbackSubmission::setError(std::optional<QString> error) {
    if (error_ == error) return;
    error_ = std::move(error);
    emit changed();
}
