// Where failed account work ends: a stale or cancelled failure is dropped, a 401 ends the
// session with the account library's manuscripts kept on this computer, anything else
// becomes the account message.

#include "account_service/AccountKeychain.h"
#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"

void AccountWorkspace::handleFailure(const AccountFailure& failure, const QUuid& captured) {
    if (!current(captured) || failure.cancelled) return;
    if (failure.status != 401) return setMessage(failure.message);
    const bool saved = !cloud_ || cloud_->flushPendingSave();
    // The token is dead on the service; its item goes whether or not the delete is confirmed.
    vault_->save(std::nullopt, [](const std::optional<AccountStoreError>&) {});
    if (!saved) {
        // The unsaved manuscript stays in front of the writer until it can be written.
        renewGeneration();
        credential_.reset();
        summary_.reset();
        busy_ = false;
        needsLocalSave_ = true;
        defaults_.remove(connectedKey_);
        cloud_->writingAI().cancelAllRequests();
        showingAccount_ = true;
        message_ = uiText("The session ended while this computer could not save the open manuscript. Free up space and "
                          "retry saving.");
        emit changed();
        return;
    }
    forgetAccount();
    setMessage(uiText("Your Quenbar session ended. Sign in again to resume sync. Your cached manuscripts are on this "
                      "computer."));
}

void AccountWorkspace::retryLocalSave() {
    if (!needsLocalSave_ || !cloud_ || !cloud_->flushPendingSave()) return;
    forgetAccount();
    setMessage(uiText("Your edits are saved on this computer. Sign in again to resume sync."));
}
