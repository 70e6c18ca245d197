/*
 * Picks the backup file and words the warning that comes before a restore; neither step touches a
 * library, so the caller must stop on an empty path and act on the answer itself.
 */
#include "account/RestoreQuestion.h"

#include <QDir>
#include <QFileDialog>

#include "text/UiText.h"

QString pickBackupFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QString(), QDir::homePath(),
                                        uiText("Quenbar library") + QStringLiteral(" (*.sqlite)"));
}

Alert restoreQuestion(const QString& lead) {
    const QString message =
        uiText("Your library is replaced by this backup. Your library as it is now is backed up first, so you can go back.");
    // The closing 1 is the position of Cancel, counted from 0; reordering the buttons means
    // changing it.
    return Alert{uiText("Restore this backup?"),
                 lead.isEmpty() ? message : lead + QStringLiteral("\n\n") + message,
                 {AlertButton{uiText("Restore"), AlertButton::Role::destructive, {}},
                  AlertButton{uiText("Cancel"), AlertButton::Role::cancel, {}}},
                 std::nullopt,
                 {},
                 1};
}
