/*
 * Turns a change of the model's request into a single pass through picker, question and restore,
 * run from the event loop.
 */
#include "shell/RestorePickerPresenter.h"

#include <QTimer>

#include "library/LibraryModel.h"
#include "account/RestoreQuestion.h"
#include "controls/AlertPresenter.h"

RestorePickerPresenter::RestorePickerPresenter(LibraryModel& model, AlertPresenter& alerts, QWidget* window,
                                               FilePicker picker)
    : QObject(window), model_(model), alerts_(alerts), window_(window),
      picker_(picker ? std::move(picker) : FilePicker(pickBackupFile)) {
    // Presented after the change that raised it, never inside the model's setter.
    connect(&model_, &LibraryModel::showRestorePickerChanged, this,
            [this] { QTimer::singleShot(0, this, &RestorePickerPresenter::present); });
}

void RestorePickerPresenter::present() {
    // The signal also comes when the request is cleared, and a dialog's own event loop can deliver
    // another queued call; both end here.
    if (!model_.showRestorePicker() || presenting_) return;
    presenting_ = true;
    const QString file = picker_(window_);
    // Cleared whether or not a file was picked, so the next request is a change again.
    model_.setShowRestorePicker(false);
    if (!file.isEmpty()) {
        if (alerts_.run(restoreQuestion()).button == 0) model_.restoreBackup(file.toStdString());
    }
    presenting_ = false;
}
