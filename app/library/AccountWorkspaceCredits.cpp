// The account's price list of credit models, asked only for the active account library.

#include <QMetaObject>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"

// Answers with the price list or a failure through done. The local refusal is queued rather than
// called directly, so the caller never gets it before this method has returned.
void AccountWorkspace::writingCatalog(LibraryModel& library, CatalogDone done) {
    if (!credential_ || &library != &activeLibrary() || &library != cloud_.get()) {
        const AccountFailure refusal =
            AccountFailure::local(uiText("Open a synced, editable book in your Quenbar account to use credits."));
        QMetaObject::invokeMethod(this, [done = std::move(done), refusal] { done(refusal); }, Qt::QueuedConnection);
        return;
    }
    const QUuid captured = generation_;
    // Kept only to compare addresses when the reply arrives. It is not dereferenced, so the
    // library may have closed by then.
    LibraryModel* asked = &library;
    api_->writingModels(QString::fromStdString(credential_->token),
                        [this, captured, asked, done = std::move(done)](const auto& reply) {
                            if (const auto* failure = std::get_if<AccountFailure>(&reply)) {
                                // Only a 401 concerns the whole session and goes to handleFailure.
                                // Other failures go to the caller alone and leave the account
                                // message unchanged.
                                if (failure->status == 401) handleFailure(*failure, captured);
                                return done(*failure);
                            }
                            // A list for a library the writer has left is dropped.
                            if (!current(captured) || asked != &activeLibrary())
                                return done(AccountFailure::cancellation());
                            done(reply);
                        });
}
