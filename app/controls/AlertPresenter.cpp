/*
 * Turns an alert into an answer through one replaceable presenter held for the whole process. The
 * modal presenter builds a sheet, lets the clicked button record its index and runs the dialog to
 * its end; the other writes a line and answers at once. Both fall back on defaultAnswer(), so a
 * dismissed dialog and an unattended run pick the same button.
 */
#include "controls/AlertPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTimer>
#include <cstdio>

#include "controls/Sheet.h"

namespace {

std::unique_ptr<AlertPresenter>& slot() {
    static std::unique_ptr<AlertPresenter> presenter;
    return presenter;
}

}  // namespace

int defaultAnswer(const Alert& alert) {
    // Buttons "Delete, Cancel" give 1 and a lone "OK" gives 0; two buttons without a cancel role
    // give -1, since neither can be assumed.
    for (size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i].role == AlertButton::Role::cancel) return static_cast<int>(i);
    return alert.buttons.size() == 1 ? 0 : -1;
}

AlertPresenter& AlertPresenter::shared() {
    auto& presenter = slot();
    // The environment is read only while the slot is empty: a presenter installed earlier by
    // replace() wins, and replacing with null makes the next call choose afresh.
    if (!presenter) {
        if (qEnvironmentVariable("QUENBAR_ALERT_PRESENTER") == QStringLiteral("stderr"))
            presenter = std::make_unique<StandardErrorPresenter>();
        else
            presenter = std::make_unique<MessageBoxPresenter>();
    }
    return *presenter;
}

// The caller owns the previous presenter, so references from shared() stay valid only as long as
// it keeps that pointer.
std::unique_ptr<AlertPresenter> AlertPresenter::replace(std::unique_ptr<AlertPresenter> presenter) {
    auto previous = std::move(slot());
    slot() = std::move(presenter);
    return previous;
}

AlertAnswer MessageBoxPresenter::run(const Alert& alert) {
    Sheet box(alert.title, QApplication::activeWindow());
    box.setModal(true);
    box.setMinimumWidth(380);
    box.titleLabel()->setObjectName(QStringLiteral("alert-title"));
    if (!alert.message.isEmpty()) {
        auto* message = new QLabel(alert.message, &box);
        message->setObjectName(QStringLiteral("alert-message"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        box.body()->addWidget(message);
    }
    QLineEdit* field = nullptr;
    if (alert.fieldPrompt) {
        field = new QLineEdit(alert.fieldText, &box);
        field->setPlaceholderText(*alert.fieldPrompt);
        box.body()->addWidget(field);
    }

    // Unless the alert names one, the first button that is not the cancel button answers Return.
    std::optional<size_t> byDefault;
    if (alert.defaultButton) {
        // An index past the last button leaves the alert without a default instead of falling back
        // on the first button.
        if (*alert.defaultButton < alert.buttons.size()) byDefault = alert.defaultButton;
    } else {
        for (size_t i = 0; i < alert.buttons.size(); ++i)
            if (alert.buttons[i].role != AlertButton::Role::cancel) {
                byDefault = i;
                break;
            }
    }
    int chosen = defaultAnswer(alert);
    std::vector<QPushButton*> buttons;
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
        const AlertButton& button = alert.buttons[i];
        const bool cancelling = button.role == AlertButton::Role::cancel;
        // A cancel button becomes the close control while the box has none. The destructive role
        // is tested before the default, so a destructive default button keeps its destructive
        // look.
        QPushButton* pushButton =
            cancelling && !box.closeControl() ? box.setCloseControl(button.text)
            : button.role == AlertButton::Role::destructive ? box.addActionButton(SheetAction::destructive, button.text)
            : i == byDefault ? box.addActionButton(SheetAction::primary, button.text)
                             : box.addActionButton(SheetAction::secondary, button.text);
        // Kept in the alert's own order, because the answer, the default and enabledFor all go by
        // that index.
        buttons.push_back(pushButton);
        // Capturing chosen by reference works because exec() below does not return until the
        // dialog has ended.
        QObject::connect(pushButton, &QPushButton::clicked, &box, [&box, &chosen, i] {
            chosen = static_cast<int>(i);
            box.done(QDialog::Accepted);
        });
    }
    if (byDefault) {
        buttons[*byDefault]->setDefault(true);
        if (alert.defaultButton) buttons[*byDefault]->setFocus();
    }
    auto refresh = [&] {
        const QString text = field ? field->text() : QString();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (alert.buttons[i].enabledFor) buttons[i]->setEnabled(alert.buttons[i].enabledFor(text));
    };
    if (field) QObject::connect(field, &QLineEdit::textChanged, &box, refresh);
    // Sets the buttons for the starting text before the first keystroke; without a field the
    // checks get an empty string.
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

AlertAnswer StandardErrorPresenter::run(const Alert& alert) {
    const QByteArray line = ("alert: " + alert.title + " | " + alert.message + "\n").toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    return {defaultAnswer(alert), alert.fieldText};
}
