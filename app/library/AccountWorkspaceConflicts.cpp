// Conflicts and copies: a book changed on both sides keeps both versions, and books copy
// between the two libraries only as new books with ids of their own.

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"

namespace {

// Scans the account's links for one book. No value means this library holds no record of
// exchanging that book under this account, which the callers treat differently from a link whose
// revision has fallen behind.
std::optional<quenbar::CloudBookLink> linkOf(quenbar::bindings::BookLibrary& library, const std::string& account,
                                             const std::string& bookId) {
    for (auto& link : library.cloudLinks(account))
        if (link.projectId == bookId) return link;
    return std::nullopt;
}

}  // namespace

// Settles a conflict in a fixed order: the local version is copied to the device library first,
// and only then is the account library's book replaced by the online version, or removed if the
// service no longer has it. It runs only for a book listed in conflicts_ while no other account
// work is busy, and done is called on refusals and failures too.
void AccountWorkspace::keepBothVersions(const std::string& bookId, std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    if (!credential_ || !cloud_ || !cloud_->library() || !deviceLibrary_->library() || busy_ ||
        !conflicts_.count(bookId))
        return finish();
    const QUuid captured = generation_;
    setBusy(true);
    const AccountCredential credential = *credential_;
    // If the generation has moved on, the busy flag belongs to newer work and is left alone, but
    // the caller still hears that this call ended.
    const auto end = [this, captured, finish] {
        if (current(captured)) {
            setBusy(false);
            scheduleSync();
        }
        finish();
    };
    api_->downloadProject(
        QString::fromStdString(bookId), QString::fromStdString(credential.token),
        [this, captured, credential, bookId, end](const AccountResult<AccountProjectReply>& reply) {
            // A 404 is an answer here rather than an error: the online book is gone, and the
            // branch without online data below deals with it. Other failures leave the book in
            // conflicts_, so the writer can try again.
            const auto* failure = std::get_if<AccountFailure>(&reply);
            if (failure && failure->status != 404) {
                handleFailure(*failure, captured);
                return end();
            }
            if (!current(captured)) return end();
            // Typing still held by the open editor must reach the library first, or the snapshot
            // below would copy an older text.
            if (!cloud_->flushPendingSave()) {
                handleFailure(AccountFailure::local(uiText("Couldn’t save the open book.")), captured);
                return end();
            }
            const std::string& account = credential.accountId;
            auto& library = *cloud_->library();
            bool kept = false;
            try {
                const auto snapshot = library.cloudLocalSnapshot(bookId);
                // No snapshot means the book is absent locally, for example deleted here while it
                // changed online. Nothing is copied then, kept stays false, and the closing
                // message speaks of restoring the online book.
                if (snapshot) {
                    deviceLibrary_->library()->cloudPullBook(snapshot->document);
                    deviceLibrary_->reloadBooks();
                    kept = true;
                }
                if (!failure) {
                    const auto& online = std::get<AccountProjectReply>(reply);
                    std::optional<std::string> expected;
                    if (snapshot) {
                        // A book with no link has no recorded exchange, so one is written at the
                        // online revision with the local fingerprint before the online document is
                        // applied against that same fingerprint.
                        if (!linkOf(library, account, bookId))
                            library.cloudAcknowledgeUpload(account, bookId, std::nullopt, online.revision,
                                                           snapshot->fingerprint);
                        expected = snapshot->fingerprint;
                    }
                    library.cloudApplyBook(account, online.revision, expected, online.document, online.isSample);
                    reopenReplacedBook(bookId, *cloud_);
                } else if (const auto link = linkOf(library, account, bookId)) {
                    // Safe on this computer since the copy above, so the core may count it unchanged.
                    if (snapshot)
                        library.cloudAcknowledgeUpload(account, bookId, link->revision, link->revision,
                                                       snapshot->fingerprint);
                    library.cloudRemoveBook(account, bookId, link->revision, true);
                    if (cloud_->selectedBookID() == bookId) cloud_->selectBook(std::nullopt);
                }
            } catch (const std::exception& error) {
                handleFailure(AccountFailure::local(QString::fromStdString(LibraryModel::errorMessage(error))),
                              captured);
                return end();
            }
            cloud_->reloadBooks();
            // Reached only when every library call above succeeded. The earlier returns keep the
            // conflict listed.
            conflicts_.erase(bookId);
            message_ = kept ? uiText("Your edited copy is in On this computer.") : uiText("Restored the online book.");
            emit changed();
            end();
        });
}

// Copies one book from the library it is in to the other, leaving the source as it is. The source
// is flushed first so that the copy holds the latest typing, and the plan's allowance is checked
// only in the direction of the account.
void AccountWorkspace::copyBook(const std::string& bookId, bool toAccount) {
    if (!cloud_) return;
    LibraryModel& source = toAccount ? *deviceLibrary_ : *cloud_;
    LibraryModel& target = toAccount ? *cloud_ : *deviceLibrary_;
    if (!source.library() || !target.library() || !source.flushPendingSave()) return;
    if (toAccount && !canAddBook(*cloud_))
        return setMessage(uiText("Your account has reached its personal project allowance."));
    try {
        const auto snapshot = source.library()->cloudLocalSnapshot(bookId);
        if (!snapshot) return setMessage(uiText("The book could not be opened."));
        target.library()->cloudPullBook(snapshot->document);
    } catch (const std::exception& error) {
        return setMessage(QString::fromStdString(LibraryModel::errorMessage(error)));
    }
    target.reloadBooks();
    if (toAccount) {
        scheduleSync();
        return setMessage(uiText("Copied to the account library. Sync will upload this copy."));
    }
    setMessage(uiText("Saved an independent copy in On this computer."));
}
