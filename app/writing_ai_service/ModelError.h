#pragma once
// The failures the writing connection itself detects, each with its fixed message.

#include <QString>

struct ModelError {
    enum class Kind { keychain, unavailable, rejected, disabled, consent, key, invalidResponse, noModels, localReportTimedOut };
    Kind kind = Kind::invalidResponse;
    // The secret service's code (keychain) or the HTTP status (rejected).
    int code = 0;
    // The service's raw value (unavailable).
    QString service;

    bool operator==(const ModelError&) const = default;
    QString message() const;
};

// How one request ended when it gave no text: the connection's own error, or a message
// passed on unchanged from the core, the account service or the transport.
struct WritingFailure {
    enum class Source { model, core, account, onDevice, transport, cancelled };
    Source source = Source::cancelled;
    ModelError model;
    QString text;
    // The account service's HTTP status; 0 when it gave none.
    int status = 0;

    static WritingFailure of(ModelError error) { return {Source::model, error, {}}; }
    static WritingFailure passed(Source source, QString text) { return {source, {}, std::move(text)}; }
    static WritingFailure account(int status, QString text) { return {Source::account, {}, std::move(text), status}; }
    static WritingFailure cancellation() { return {}; }

    bool cancelled() const { return source == Source::cancelled; }
    // The account refused a credit request because the chosen model is no longer on offer.
    bool outdatedCreditChoice() const { return source == Source::account && status == 409; }
    QString message() const { return source == Source::model ? model.message() : text; }
};
