/*
 * Shows an alert and reports which of its buttons was chosen, together with the field's text,
 * through one process-wide presenter that is created on first use and can be swapped. The message
 * box version blocks in a nested event loop until the user answers. The standard error version
 * prints one line and answers at once. Both start from defaultAnswer, so an alert nobody answers
 * gives the same result in either.
 */
#include "AlertPresenter.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

std::unique_ptr<AlertPresenter>& slot() {
    static std::unique_ptr<AlertPresenter> presenter;
    return presenter;
}

QMessageBox::ButtonRole roleOf(AlertButton::Role role) {
    switch (role) {
        case AlertButton::Role::cancel: return QMessageBox::RejectRole;
        case AlertButton::Role::destructive: return QMessageBox::DestructiveRole;
        case AlertButton::Role::normal: return QMessageBox::AcceptRole;
    }
    return QMessageBox::AcceptRole;
}

}  // namespace

// The first cancel button wins, then a lone button, then -1 for no safe choice: Rename and Cancel
// give 1, a single OK gives 0, two buttons without a cancel role give -1.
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

// Passing null makes the next shared() call build a presenter again. References handed out earlier
// by shared() point at the returned object, so the caller must keep it while they are in use.
std::unique_ptr<AlertPresenter> AlertPresenter::replace(std::unique_ptr<AlertPresenter> presenter) {
    auto previous = std::move(slot());
    slot() = std::move(presenter);
    return previous;
}

AlertAnswer MessageBoxPresenter::run(const Alert& alert) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(alert.title);
    box.setText(alert.title);
    box.setInformativeText(alert.message);
    QLineEdit* field = nullptr;
    if (alert.fieldPrompt) {
        // The field sits under the texts, in the box's own grid.
        field = new QLineEdit(alert.fieldText, &box);
        field->setPlaceholderText(*alert.fieldPrompt);
        field->setMinimumWidth(280);
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) grid->addWidget(field, grid->rowCount() - 1, 1, 1, grid->columnCount() - 1);
    }
    // Kept in the order of alert.buttons, because the box may lay its buttons out in the
    // platform's order and the answer is an index into the alert.
    std::vector<QPushButton*> buttons;
    for (const AlertButton& button : alert.buttons) {
        QPushButton* pushButton = box.addButton(button.text, roleOf(button.role));
        buttons.push_back(pushButton);
        if (button.role == AlertButton::Role::cancel) box.setEscapeButton(pushButton);
    }
    auto refresh = [&] {
        const QString text = field ? field->text() : QString();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (alert.buttons[i].enabledFor) buttons[i]->setEnabled(alert.buttons[i].enabledFor(text));
    };
    if (field) QObject::connect(field, &QLineEdit::textChanged, &box, refresh);
    // Run once before the box shows, so a button whose condition the initial text fails starts
    // disabled.
    refresh();
    // Start-up alerts come before any window exists: bring the box to the front.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.exec();
    // The default stands unless the clicked button is found in the list below.
    AlertAnswer answer{defaultAnswer(alert), field ? field->text() : QString()};
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) answer.button = static_cast<int>(i);
    return answer;
}

AlertAnswer StandardErrorPresenter::run(const Alert& alert) {
    const QByteArray line = ("alert: " + alert.title + " | " + alert.message + "\n").toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    // No enabledFor condition is consulted here, so callers must check it themselves.
    return {defaultAnswer(alert), alert.fieldText};
}
