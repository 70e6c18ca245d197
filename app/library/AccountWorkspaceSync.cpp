// One sync pass of the account library: each book, in ascending id order, is downloaded,
// uploaded from the revision it was last exchanged at, or deleted, one request at a time.
// A 409 makes the book a conflict; nothing written on either side is lost.

#include <QDateTime>
#include <map>
#include <set>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"

// The state of one pass, shared by its chain of callbacks and alive as long as one of them holds
// it. The generation and credential are fixed at the start, so the pass cannot slip over to
// another account halfway.
struct AccountWorkspace::SyncPass {
    QUuid captured;
    AccountCredential credential;
    std::function<void()> done;
    std::vector<AccountBook> projects;  // the first summary's list
    // The library's data version when the pass began, kept for the comparison that lets a later
    // pass stop early.
    std::string marker;
    std::map<std::string, AccountBook> online;
    std::map<std::string, quenbar::CloudBookLink> links;
    std::map<std::string, std::string> localTitles;
    std::vector<std::string> ids;
    // Index of the next id to handle. It moves forward before the book's work starts, so a
    // finished book is not taken twice.
    size_t next = 0;
    std::map<std::string, std::string> conflicts;
    std::vector<QString> messages;
    // Set when a book's step reports a change on the service, which makes the first summary out of
    // date and calls for a second one.
    bool accountChanged = false;
};

namespace {

AccountFailure coreFailure(const std::exception& error) {
    return AccountFailure::local(QString::fromStdString(LibraryModel::errorMessage(error)));
}

}  // namespace

// Starts a pass that runs through runSyncPass and syncNextBook and ends in endSyncPass. If it
// cannot start, for example because other account work is busy, done is called at once and nothing
// is queued for later.
void AccountWorkspace::syncNow(std::function<void()> done) {
    if (!credential_ || !cloud_ || !cloud_->library() || busy_) {
        if (done) done();
        return;
    }
    enforceEditingRights();
    auto pass = std::make_shared<SyncPass>();
    pass->captured = generation_;
    pass->credential = *credential_;
    pass->done = std::move(done);
    setBusy(true);
    api_->summary(QString::fromStdString(pass->credential.token),
                  [this, pass](const AccountResult<AccountSummary>& reply) {
                      if (const auto* failure = std::get_if<AccountFailure>(&reply)) return endSyncPass(pass, *failure);
                      runSyncPass(pass, std::get<AccountSummary>(reply));
                  });
}

void AccountWorkspace::runSyncPass(std::shared_ptr<SyncPass> pass, AccountSummary first) {
    if (!current(pass->captured)) return endSyncPass(pass, AccountFailure::cancellation());
    // The open chapter has to be in the library before its data version is read and snapshots are
    // taken, or the pass would compare old text.
    if (!cloud_->flushPendingSave())
        return endSyncPass(pass, AccountFailure::local(uiText("Save your open chapter before syncing.")));
    if (const auto failure = applySummary(first, pass->credential)) return endSyncPass(pass, *failure);
    auto& library = *cloud_->library();
    try {
        pass->marker = library.cloudDataVersion();
        pass->projects = first.projects;
        // The walk over the books is skipped when library, data version and online list all equal
        // those recorded by the last pass that ended without conflicts or messages. The pass still
        // counts as a completed sync.
        if (checkedLibrary_ == &library && checkedMarker_ == pass->marker && checkedProjects_ == pass->projects &&
            conflicts_.empty()) {
            lastSync_ = QDateTime::currentDateTimeUtc();
            message_.reset();
            emit changed();
            return endSyncPass(pass, std::nullopt);
        }
        // The set joins three sources and drops duplicates. With a and b online, b and c linked,
        // and c and d in the library, the pass visits a, b, c, d: c may have been deleted online,
        // and d has never been uploaded.
        std::set<std::string> ids;
        for (const auto& book : first.projects) {
            pass->online[book.id] = book;
            ids.insert(book.id);
        }
        for (auto& link : library.cloudLinks(pass->credential.accountId)) {
            ids.insert(link.projectId);
            // std::move is only a cast, so the key is read from link before the assignment takes
            // its contents.
            pass->links[link.projectId] = std::move(link);
        }
        for (const auto& book : library.libraryProjects()) {
            pass->localTitles[book.id] = book.title;
            ids.insert(book.id);
        }
        pass->ids.assign(ids.begin(), ids.end());
    } catch (const std::exception& error) {
        return endSyncPass(pass, coreFailure(error));
    }
    syncNextBook(pass);
}

// Skips books that need no work, starts one book and returns. That book's callback calls this
// method again, which keeps the exchange to one book at a time and checks the generation between
// books.
void AccountWorkspace::syncNextBook(std::shared_ptr<SyncPass> pass) {
    if (!current(pass->captured)) return endSyncPass(pass, AccountFailure::cancellation());
    while (pass->next < pass->ids.size()) {
        const std::string id = pass->ids[pass->next++];
        const auto online = pass->online.find(id);
        // A read-only online book is neither sent, fetched nor deleted.
        if (online != pass->online.end() && !online->second.writable) continue;
        const bool known = online != pass->online.end() || pass->links.count(id);
        // The plan's limit holds back only books the service has not seen. A listed or linked book
        // goes on, since its changes or deletion still have to be settled.
        if (!known && !canEditBook(id, *cloud_)) continue;
        return syncBook(pass, id, [this, pass, id](const AccountResult<bool>& result) {
            if (const auto* failure = std::get_if<AccountFailure>(&result)) {
                // A conflict or a 403 concerns this book alone, so it is noted and the pass
                // continues. Any other failure ends the pass. The title recorded for a conflict is
                // the online one, then the local one, then the bare id.
                if (failure->status == 409 && !failure->cancelled) {
                    const auto online = pass->online.find(id);
                    const auto local = pass->localTitles.find(id);
                    pass->conflicts[id] = online != pass->online.end() ? online->second.title
                                          : local != pass->localTitles.end() ? local->second
                                                                             : id;
                } else if (failure->status == 403) {
                    pass->messages.push_back(failure->message);
                } else {
                    return endSyncPass(pass, *failure);
                }
            } else if (std::get<bool>(result)) {
                pass->accountChanged = true;
            }
            syncNextBook(pass);
        });
    }
    if (!pass->accountChanged) return finishSyncPass(pass);
    api_->summary(QString::fromStdString(pass->credential.token), [this, pass](const AccountResult<AccountSummary>& reply) {
        if (const auto* failure = std::get_if<AccountFailure>(&reply)) return endSyncPass(pass, *failure);
        if (!current(pass->captured)) return endSyncPass(pass, AccountFailure::cancellation());
        if (const auto failure = applySummary(std::get<AccountSummary>(reply), pass->credential))
            return endSyncPass(pass, *failure);
        finishSyncPass(pass);
    });
}

// Takes the snapshot in the background and continues in syncBookFrom. The callback receives true
// if the service's data changed, false if it did not, or the failure.
void AccountWorkspace::syncBook(std::shared_ptr<SyncPass> pass, const std::string& bookId,
                                std::function<void(const AccountResult<bool>&)> done) {
    // The whole-book snapshot of a long book takes a while: it is built off the main thread.
    using Taken = std::variant<std::optional<quenbar::CloudSnapshot>, AccountFailure>;
    quenbar::background::run(
        this,
        [library = cloud_->library(), bookId]() -> Taken {
            try {
                return library->cloudLocalSnapshot(bookId);
            } catch (const std::exception& error) {
                // An exception becomes an ordinary value here, so it reaches the callback as a
                // failure instead of leaving the background task.
                return coreFailure(error);
            }
        },
        [this, pass, bookId, done](const Taken& taken) {
            if (!current(pass->captured) || !cloud_ || !cloud_->library()) return done(AccountFailure::cancellation());
            if (const auto* failure = std::get_if<AccountFailure>(&taken)) return done(*failure);
            syncBookFrom(pass, bookId, std::get<std::optional<quenbar::CloudSnapshot>>(taken), done);
        });
}

// Compares the local snapshot and the online entry with the link, which records the last exchange.
// With a link at revision 5, a changed fingerprint leads to an upload based on 5, and an unchanged
// one with revision 6 online leads to a download. If both changed, the upload still names 5, so
// the service can answer 409.
void AccountWorkspace::syncBookFrom(std::shared_ptr<SyncPass> pass, const std::string& bookId,
                                    const std::optional<quenbar::CloudSnapshot>& snapshot,
                                    std::function<void(const AccountResult<bool>&)> done) {
    const auto linkAt = pass->links.find(bookId);
    const auto onlineAt = pass->online.find(bookId);
    const std::optional<quenbar::CloudBookLink> link =
        linkAt != pass->links.end() ? std::optional(linkAt->second) : std::nullopt;
    const std::optional<AccountBook> online =
        onlineAt != pass->online.end() ? std::optional(onlineAt->second) : std::nullopt;
    const QString token = QString::fromStdString(pass->credential.token);
    const QString id = QString::fromStdString(bookId);
    const std::string account = pass->credential.accountId;
    // Wraps each reply handler below: a stale reply ends as a cancellation before it touches
    // cloud_, and an exception from a library call becomes a failure passed to done.
    const auto guarded = [this, pass, done](auto body) {
        return [this, pass, done, body](const auto& reply) {
            if (!current(pass->captured)) return done(AccountFailure::cancellation());
            try {
                body(reply);
            } catch (const std::exception& error) {
                done(coreFailure(error));
            }
        };
    };

    if (link && !online) {
        // Linked but not listed: the book may have been deleted online.
        return api_->downloadProject(id, token, guarded([=, this](const AccountResult<AccountProjectReply>& reply) {
            const auto* failure = std::get_if<AccountFailure>(&reply);
            // The service still has the book although the summary did not list it, so the local
            // copy stays as it is.
            if (!failure) return done(false);
            if (failure->status != 404) return done(*failure);
            if (!cloud_->flushPendingSave()) return done(AccountFailure::local(uiText("Couldn’t save the open book.")));
            // A fingerprint unlike the link's means local edits since the last exchange. Removing
            // the book would lose them, so it becomes a conflict.
            if (snapshot && snapshot->fingerprint != link->fingerprint)
                return done(AccountFailure{409, uiText("Local edits need to be kept."), false});
            cloud_->library()->cloudRemoveBook(account, bookId, link->revision, true);
            if (cloud_->selectedBookID() == bookId) cloud_->selectBook(std::nullopt);
            done(false);
        }));
    }
    // A linked book without a snapshot was deleted here. The deletion is sent only if the online
    // revision is still the linked one: at 4 and 4 it goes out with revision 4, at 4 and 5 it
    // becomes a conflict.
    if (link && online && !snapshot) {
        if (online->revision != link->revision)
            return done(AccountFailure{409, uiText("The deleted book changed online."), false});
        return api_->deleteProject(id, QString::fromStdString(link->revision), token,
                                   guarded([=, this](const AccountResult<AccountTransport::Nothing>& reply) {
                                       if (const auto* failure = std::get_if<AccountFailure>(&reply)) return done(*failure);
                                       // The local record changes only after the service has
                                       // accepted the deletion, so a failed request leaves the
                                       // link for the next pass to find.
                                       cloud_->library()->cloudRemoveBook(account, bookId, link->revision, false);
                                       done(true);
                                   }));
    }
    // Without a link any existing side counts as changed: a new local book is uploaded, and a book
    // found only online is downloaded.
    const bool localChanged = snapshot && (!link || snapshot->fingerprint != link->fingerprint);
    const bool onlineChanged = online && (!link || online->revision != link->revision);
    if (localChanged) {
        // A book held online that this library never exchanged would be overwritten by a
        // write from no base: both versions are kept instead.
        if (!link && online) return done(AccountFailure{409, uiText("This book changed online."), false});
        // No base tells the upload that this book has no earlier exchange, which at this point
        // also means it was not in the online list.
        const std::optional<std::string> base = link ? std::optional(link->revision) : std::nullopt;
        const quenbar::CloudSnapshot sent = *snapshot;
        return api_->uploadProject(
            id, sent.document, base, token, guarded([=, this](const AccountResult<AccountProjectReply>& reply) {
                if (const auto* failure = std::get_if<AccountFailure>(&reply)) return done(*failure);
                const auto& stored = std::get<AccountProjectReply>(reply);
                auto& lib = *cloud_->library();
                // The fingerprint acknowledged is the one that was sent, not the current one. Text
                // typed during the upload therefore still differs from the link and goes up in a
                // later pass.
                lib.cloudAcknowledgeUpload(account, bookId, base, stored.revision, sent.fingerprint);
                if (!cloud_->flushPendingSave()) return done(true);
                const auto again = lib.cloudLocalSnapshot(bookId);
                // The book was edited or deleted while the upload ran, so the service's version
                // must not be applied over it.
                if (!again || again->fingerprint != sent.fingerprint) return done(true);
                const auto mine = nlohmann::json::parse(sent.document, nullptr, false);
                const auto theirs = nlohmann::json::parse(stored.document, nullptr, false);
                if (mine.is_discarded() || theirs.is_discarded()) return done(AccountFailure::unexpected());
                // Comparing parsed values ignores differences in spacing and key order. Only a
                // real difference in the stored document makes the local book be replaced and
                // reopened.
                if (mine == theirs) return done(true);
                lib.cloudApplyBook(account, stored.revision, sent.fingerprint, stored.document, stored.isSample);
                reopenReplacedBook(bookId, *cloud_);
                done(true);
            }));
    }
    if (onlineChanged) {
        // The fingerprint seen before the download goes along with the apply call as the local
        // state this replacement was decided on.
        const std::optional<std::string> expected = snapshot ? std::optional(snapshot->fingerprint) : std::nullopt;
        return api_->downloadProject(id, token, guarded([=, this](const AccountResult<AccountProjectReply>& reply) {
            if (const auto* failure = std::get_if<AccountFailure>(&reply)) return done(*failure);
            if (!cloud_->flushPendingSave()) return done(AccountFailure::local(uiText("Couldn’t save the open book.")));
            const auto& fetched = std::get<AccountProjectReply>(reply);
            cloud_->library()->cloudApplyBook(account, fetched.revision, expected, fetched.document, fetched.isSample);
            reopenReplacedBook(bookId, *cloud_);
            done(false);
        }));
    }
    // Neither side differs from the last exchange, so there is nothing to send or fetch.
    done(false);
}

void AccountWorkspace::finishSyncPass(std::shared_ptr<SyncPass> pass) {
    if (!current(pass->captured)) return endSyncPass(pass, AccountFailure::cancellation());
    if (!pass->messages.empty() || !pass->conflicts.empty()) {
        // Without a marker the early stop in runSyncPass cannot match, so the refused or
        // conflicting books are tried again next time.
        checkedMarker_.reset();
    } else {
        checkedLibrary_ = cloud_->library().get();
        // Marker and list are those from the start of the pass. If the data version moved
        // meanwhile or an upload gave a book a new revision, the next comparison differs and the
        // books are walked once more.
        checkedMarker_ = pass->marker;
        checkedProjects_ = pass->projects;
    }
    conflicts_ = pass->conflicts;
    cloud_->reloadBooks();
    // Only the first refusal is shown. A pass without refusals clears an older message.
    message_ = pass->messages.empty() ? std::nullopt : std::optional(pass->messages.front());
    lastSync_ = QDateTime::currentDateTimeUtc();
    emit changed();
    endSyncPass(pass, std::nullopt);
}

// The common end of a started pass. The failure is handled first because a 401 may renew the
// generation, and that path has already cleared the busy flag itself. done is called even for a
// stale pass, so whoever waits on it is released.
void AccountWorkspace::endSyncPass(std::shared_ptr<SyncPass> pass, const std::optional<AccountFailure>& failure) {
    if (failure) handleFailure(*failure, pass->captured);
    if (current(pass->captured)) setBusy(false);
    if (pass->done) pass->done();
}

// Selecting the same id again might keep the old content, so the book is closed, the list reloaded
// and the book opened anew. Books that are not open need nothing here.
void AccountWorkspace::reopenReplacedBook(const std::string& bookId, LibraryModel& model) {
    if (model.selectedBookID() != bookId) return;
    const auto chapter = model.selectedChapterID();
    model.selectBook(std::nullopt);
    model.reloadBooks();
    model.selectBook(bookId);
    if (!chapter) return;
    // The replacement may lack the chapter that was open. In that case the selection made by
    // opening the book stands.
    for (const auto& c : model.chapters())
        if (c.id == *chapter) return model.selectChapter(chapter);
}
