#include "account/FeedbackSubmission.h"

#include "library/LibraryModel.h"

FeedbackSubmission::FeedbackSubmission(QObject* parent) : QObject(parent) {}

void FeedbackSubmission::send(LibraryModel& model, const Builder& build) {
    Q_UNUSED(model);
    if (sending_ || sent_) return;
    setSending(true);
    setError(std::nullopt);
    try {
        build();
        // No account can be signed in on this computer yet, so no credential is held:
        // the account refuses as it does for a signed-out app, before any request.
        setError(QString::fromUtf8(signInText));
    } catch (...) {
        setError(QString::fromUtf8(failedText));
    }
    setSending(false);
}

void FeedbackSubmission::sendNote(LibraryModel& model, const QString& note) {
    Q_UNUSED(model);
    if (sending_ || sent_) return;
    setSending(true);
    setError(std::nullopt);
    const qsizetype length = note.trimmed().size();
    // As with a rating, no account session exists on this computer to post the note through.
    setError(QString::fromUtf8(length < 2 || length > 4000 ? lengthText : signInText));
    setSending(false);
}

void FeedbackSubmission::setSending(bool sending) {
    if (sending_ == sending) return;
    sending_ = sending;
    emit changed();
}

void FeedbackSubmission::setError(std::optional<QString> error) {
    if (error_ == error) return;
    error_ = std::move(error);
    emit changed();
}
