#pragma once
// Every alert of the app goes through one presenter, so tests can answer alerts
// without a modal dialog.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AlertButton {
    enum class Role { normal, cancel, destructive };
    QString text;
    Role role = Role::normal;
    // Pressable only while this accepts the field's text; empty: always.
    std::function<bool(const QString&)> enabledFor;
};

struct Alert {
    QString title;
    QString message;
    std::vector<AlertButton> buttons;
    // A text field with its prompt and starting text, for renames and typed confirmations.
    std::optional<QString> fieldPrompt;
    QString fieldText;
    // The button Return presses; absent: the first that is not the cancel button.
    std::optional<size_t> defaultButton;
};

struct AlertAnswer {
    // The index of the chosen button; a closed alert answers its cancel button.
    int button = -1;
    QString fieldText;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Runs the alert to its end.
    virtual AlertAnswer run(const Alert& alert) = 0;

    // The process's presenter: modal dialogs, or with QUENBAR_ALERT_PRESENTER=stderr
    // a line on the standard error per alert, answered at once with its cancel or only button.
    static AlertPresenter& shared();
    // For tests; the previous presenter is returned.
    static std::unique_ptr<AlertPresenter> replace(std::unique_ptr<AlertPresenter> presenter);
};

// A modal dialog: the title in bold, the message, the field, and the buttons in the
// desktop's order.
class MessageBoxPresenter : public AlertPresenter {
public:
    AlertAnswer run(const Alert& alert) override;
};

// Writes "alert: <title> | <message>" and answers without waiting.
class StandardErrorPresenter : public AlertPresenter {
public:
    AlertAnswer run(const Alert& alert) override;
};

// The button a closed alert stands for: its cancel button, else its only one.
int defaultAnswer(const Alert& alert);
