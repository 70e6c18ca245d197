/*
 * Shows an alert and returns the index of the chosen button with the text of its field. Callers go
 * through shared(), which creates either the dialog or the standard-error presenter on first use
 * and keeps it in slot(); replace() swaps in another. Both presenters fall back on defaultAnswer()
 * when no button was pressed, so a dismissed alert is answered the same way with or without a
 * window.
 */
#include "shell/AlertPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTimer>
#include <cstdio>

namespace {

// A function-local static, built on first use, so it is ready even for a call made during static
// initialisation.
std::unique_ptr<AlertPresenter>& slot() {
    static std::unique_ptr<AlertPresenter> presenter;
    return presenter;
}

QDialogButtonBox::ButtonRole roleOf(AlertButton::Role role) {
    switch (role) {
        case AlertButton::Role::cancel: return QDialogButtonBox::RejectRole;
        case AlertButton::Role::destructive: return QDialogButtonBox::DestructiveRole;
        case AlertButton::Role::normal: return QDialogButtonBox::AcceptRole;
    }
    return QDialogButtonBox::AcceptRole;
}

}  // namespace

// The first cancel button answers for a dismissed alert, so Save followed by Cancel gives 1.
// Without a cancel button a lone button gives 0, and none or several give -1, so callers must
// expect an index that names no button.
int defaultAnswer(const Alert& alert) {
    for (size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i].role == AlertButton::Role::cancel) return static_cast<int>(i);
    return alert.buttons.size() == 1 ? 0 : -1;
}

AlertPresenter& AlertPresenter::shared() {
    auto& presenter = slot();
    if (!presenter) {
        if (qEnvironmentVariable("QUENBAR_ALERT_PRESENTER") == QStringLiteral("stderr"))
            presenter = std::make_unique<StandardErrorPresenter>();
        else
            presenter = std::make_unique<MessageBoxPresenter>();
    }
    return *presenter;
}

// Hands back the old presenter, or null if none was made yet. References from an earlier shared()
// point to it, so it must live as long as they are used. Passing null makes the next shared()
// create one afresh.
std::unique_ptr<AlertPresenter> AlertPresenter::replace(std::unique_ptr<AlertPresenter> presenter) {
    auto previous = std::move(slot());
    slot() = std::move(presenter);
    return previous;
}

AlertAnswer MessageBoxPresenter::run(const Alert& alert) {
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(alert.title);
    box.setModal(true);
    auto* column = new QVBoxLayout(&box);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    auto* title = new QLabel(alert.title, &box);
    title->setObjectName(QStringLiteral("alert-title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont strong = title->font();
    strong.setBold(true);
    title->setFont(strong);
    column->addWidget(title);
    if (!alert.message.isEmpty()) {
        auto* message = new QLabel(alert.message, &box);
        message->setObjectName(QStringLiteral("alert-message"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        column->addWidget(message);
    }
    QLineEdit* field = nullptr;
    if (alert.fieldPrompt) {
        field = new QLineEdit(alert.fieldText, &box);
        field->setPlaceholderText(*alert.fieldPrompt);
        column->addWidget(field);
    }
    auto* row = new QDialogButtonBox(&box);
    column->addSpacing(4);
    column->addWidget(row);
    box.setMinimumWidth(380);

    int chosen = defaultAnswer(alert);
    std::vector<QPushButton*> buttons;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const AlertButton& button = alert.buttons[i];
        QPushButton* pushButton = row->addButton(button.text, roleOf(button.role));
        // Otherwise a focused button would take Return from the default one.
        pushButton->setAutoDefault(false);
        buttons.push_back(pushButton);
        QObject::connect(pushButton, &QPushButton::clicked, &box, [&box, &chosen, i] {
            chosen = static_cast<int>(i);
            // Accepted here means only that some button was pressed, cancel included; chosen says
            // which. The captured locals stay alive because exec() blocks below.
            box.done(QDialog::Accepted);
        });
    }
    // Unless the alert names one, the first button that is not the cancel button answers Return.
    if (alert.defaultButton && *alert.defaultButton < buttons.size()) {
        buttons[*alert.defaultButton]->setDefault(true);
        buttons[*alert.defaultButton]->setFocus();
    } else {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (alert.buttons[i].role != AlertButton::Role::cancel) {
                buttons[i]->setDefault(true);
                break;
            }
    }
    auto refresh = [&] {
        const QString text = field ? field->text() : QString();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (alert.buttons[i].enabledFor) buttons[i]->setEnabled(alert.buttons[i].enabledFor(text));
    };
    if (field) QObject::connect(field, &QLineEdit::textChanged, &box, refresh);
    // Run once by hand so buttons that depend on the text start in the right state; with no field
    // the test gets an empty string.
    refresh();
    // Start-up alerts come before any window exists: bring the box to the front.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    // Escape and the window's close button reject: the alert's cancel answer.
    if (box.exec() != QDialog::Accepted) chosen = defaultAnswer(alert);
    return {chosen, field ? field->text() : QString()};
}

// Waits for nobody: the alert is printed and answered at once as if dismissed, with the field's
// starting text.
AlertAnswer StandardErrorPresenter::run(const Alert& alert) {
    const QByteArray line = ("alert: " + alert.title + " | " + alert.message + "\n").toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    return {defaultAnswer(alert), alert.fieldText};
}
