#include "shell/RestorePickerPresenter.h"

#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "library/LibraryModel.h"
#include "shell/AlertPresenter.h"
#include "text/UiText.h"

namespace {

QString pickLibraryFile(QWidget* window) {
    return QFileDialog::getOpenFileName(window, QString(), QDir::homePath(),
                                        uiText("Quenbar library") + QStringLiteral(" (*.sqlite)"));
}

}  // namespace

RestorePickerPresenter::RestorePickerPresenter(LibraryModel& model, AlertPresenter& alerts, QWidget* window,
                                               FilePicker picker)
    : QObject(window), model_(model), alerts_(alerts), window_(window),
      picker_(picker ? std::move(picker) : FilePicker(pickLibraryFile)) {
    // Presented after the change that raised it, never inside the model's setter.
    connect(&model_, &LibraryModel::showRestorePickerChanged, this,
            [this] { QTimer::singleShot(0, this, &RestorePickerPresenter::present); });
}

void RestorePickerPresenter::present() {
    if (!model_.showRestorePicker() || presenting_) return;
    presenting_ = true;
    const QString file = picker_(window_);
    model_.setShowRestorePicker(false);
    if (!file.isEmpty()) {
        const Alert question{uiText("Restore this backup?"),
                             uiText("Your library is replaced by this backup. Your library as it is now is backed up "
                                    "first, so you can go back."),
                             {AlertButton{uiText("Restore"), AlertButton::Role::destructive, {}},
                              AlertButton{uiText("Cancel"), AlertButton::Role::cancel, {}}},
                             std::nullopt,
                             {},
                             1};
        if (alerts_.run(question).button == 0) model_.restoreBackup(file.toStdString());
    }
    presenting_ = false;
}
