/*
 * Settles a quit request by the first condition that decides it: no library, a restore under way,
 * a save that succeeds, and last the writer's own answer.
 */
#include "shell/QuitDelegate.h"

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"

QuitDelegate::QuitDelegate(AlertPresenter& alerts, QObject* parent) : QObject(parent), alerts_(alerts) {}

void QuitDelegate::setLibrary(LibraryModel* library) { library_ = library; }

Alert QuitDelegate::unsavedAlert() {
    const quenbar::UnsavedOnQuit texts = quenbar::bindings::unsavedOnQuit(quenbar::Platform::linux_);
    Alert alert{QString::fromStdString(texts.title), QString::fromStdString(texts.body),
                {AlertButton{QString::fromStdString(texts.cancel), AlertButton::Role::cancel, {}},
                 AlertButton{QString::fromStdString(texts.confirm), AlertButton::Role::normal, {}}},
                std::nullopt, {}};
    // Index 0 is the Cancel button in the list above, and index 1 is the confirming one that
    // applicationShouldTerminate looks for.
    alert.defaultButton = 0;
    return alert;
}

QuitDelegate::Reply QuitDelegate::applicationShouldTerminate(bool mayAsk) {
    if (!library_) return Reply::terminateNow;
    // The restore goes on; nothing to tell.
    if (library_->restoring()) return Reply::cancel;
    // Comes after the restore check, so no chapter is written while a restore is running.
    if (library_->flushPendingSave()) return Reply::terminateNow;
    if (!mayAsk) return Reply::cancel;
    const AlertAnswer answer = alerts_.run(unsavedAlert());
    // Only the confirming button ends the app; whatever else the alert answers keeps it open.
    return answer.button == 1 ? Reply::terminateNow : Reply::cancel;
}
