// Which open book may stay open under the plan, and asking the service to make one of
// the account's books editable.

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"

void AccountWorkspace::enforceEditingRights() {
    for (LibraryModel* library : {cloud_.get(), deviceLibrary_.get()}) {
        if (!library || !library->selectedBookID()) continue;
        if (canEditBook(*library->selectedBookID(), *library)) continue;
        // What the writer typed is written first; a book that cannot be saved stays open.
        if (!library->flushPendingSave()) continue;
        const auto book = library->selectedBook();
        library->selectBook(std::nullopt);
        library->setReadOnlyBook(book);
    }
}

void AccountWorkspace::makeEditable(const std::string& bookId, std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    if (!credential_ || busy_) return finish();
    if (cloud_ && !cloud_->flushPendingSave()) return finish();
    const QUuid captured = generation_;
    api_->selectProject(QString::fromStdString(bookId), QString::fromStdString(credential_->token),
                        [this, captured, finish](const AccountResult<AccountTransport::Nothing>& reply) {
                            if (const auto* failure = std::get_if<AccountFailure>(&reply)) {
                                handleFailure(*failure, captured);
                                return finish();
                            }
                            // The account changed meanwhile: its new state is not ours to sync.
                            if (!current(captured)) return finish();
                            syncNow(finish);
                        });
}
