#pragma once
// One piece of feedback for the account service with its sending state. A retry of the
// same submission carries the same id; once sent, it sends nothing more.

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

#include <quenbar/records.h>

#include "account_service/DesktopFeedback.h"
#include "text/UiText.h"

class LibraryModel;

class FeedbackSubmission : public QObject {
    Q_OBJECT
public:
    static constexpr const char* signInText = QB_TEXT("Sign in to Quenbar to send feedback.");
    static constexpr const char* failedText = QB_TEXT("Feedback could not be saved. Try again.");
    static constexpr const char* lengthText = QB_TEXT("Enter between 2 and 4,000 characters.");
    static constexpr const char* waitText = QB_TEXT("Please wait a minute before sending feedback again.");

    explicit FeedbackSubmission(QObject* parent = nullptr);

    const QUuid& id() const { return id_; }
    bool sending() const { return sending_; }
    bool sent() const { return sent_; }
    const std::optional<QString>& error() const { return error_; }

    // Builds the rating and sends it through the signed-in account. A builder that
    // throws ends in the generic failure text; the outcome may arrive later.
    using Builder = std::function<quenbar::AnalysisFeedback()>;
    void send(LibraryModel& model, const Builder& build);
    // A plain note, trimmed at both ends; one outside 2 to 4,000 UTF-16 units is refused.
    void sendNote(LibraryModel& model, const QString& note);

signals:
    void changed();

private:
    void deliver(LibraryModel& model, const DesktopFeedback& feedback);
    void setSending(bool sending);
    void setSent();
    void setError(std::optional<QString> error);

    QUuid id_ = QUuid::createUuid();
    bool sending_ = false;
    bool sent_ = false;
    std::optional<QString> error_;
};
