// What the plan allows in the account library (which books may be edited, whether one
// more may be added) and the writing requests paid with credits. The library on this
// computer has no such limits.

#include <QUuid>
#include <algorithm>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"

namespace {

const char* const creditsRefusal = QB_TEXT("Open a synced, editable book in your Quenbar account to use credits.");

}  // namespace

// Lists the books of the account library that the last summary does not know, leaving samples out.
// The ascending order matters: canEditBook gives the free places to the front of this list.
// Without a summary nothing can be compared, so the list is empty.
std::vector<std::string> AccountWorkspace::localOnlyBookIDs() const {
    std::vector<std::string> ids;
    if (!cloud_ || !summary_) return ids;
    for (const auto& book : cloud_->books())
        if (!book.isSample && !summary_->book(book.id)) ids.push_back(book.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Counts books waiting for their first upload as well as stored ones, so the allowance cannot be
// passed by adding books between syncs. With 3 stored books and 2 local ones the result is 5, and
// samples count in neither part.
int64_t AccountWorkspace::projectsInUse() const {
    if (!summary_) return 0;
    const auto stored = std::count_if(summary_->projects.begin(), summary_->projects.end(),
                                      [](const AccountBook& book) { return !book.isSample; });
    return int64_t(stored) + int64_t(localOnlyBookIDs().size());
}

// A book listed in the summary is judged by the summary itself. One that is not listed yet must
// win one of the places the stored books leave free. Without a summary, or for another library,
// editing is allowed.
bool AccountWorkspace::canEditBook(const std::string& bookId, const LibraryModel& library) const {
    if (!summary_ || &library != cloud_.get()) return true;
    const double now = accountNowSeconds();
    if (const AccountBook* stored = summary_->book(bookId)) return summary_->isEditable(*stored, now);
    const auto limit = summary_->editableProjectLimit(now);
    if (!limit) return true;
    const auto& books = library.books();
    const auto it = std::find_if(books.begin(), books.end(), [&](const auto& b) { return b.id == bookId; });
    // A sample takes no place, and an id this library does not hold has nothing to restrict.
    if (it == books.end() || it->isSample) return true;
    const auto used = std::count_if(summary_->projects.begin(), summary_->projects.end(),
                                    [](const AccountBook& book) { return !book.isSample; });
    // With a limit of 3 and 1 stored book, 2 places are free, so of the local books a, b and c the
    // first two may be edited and c may not. The floor of 0 covers an account that already stores
    // more than its limit.
    const int64_t free = std::max<int64_t>(0, *limit - int64_t(used));
    // Book ids are time-ordered, so the oldest unsynced books take the free places.
    const auto local = localOnlyBookIDs();
    // The smaller of the two numbers keeps the end iterator inside the list when there are more
    // places than books.
    const auto end = local.begin() + std::min<int64_t>(free, int64_t(local.size()));
    return std::find(local.begin(), end, bookId) != end;
}

// The comparison is strict because it asks about one more book: at a limit of 3, 2 in use allows
// another and 3 does not. A missing limit means there is none.
bool AccountWorkspace::canAddBook(const LibraryModel& library) const {
    if (!summary_) return true;
    const auto limit = summary_->editableProjectLimit(accountNowSeconds());
    if (!limit || &library == deviceLibrary_.get()) return true;
    return projectsInUse() < *limit;
}

// True after the service has refused typing help with a 402, whatever the summary says, or when
// the summary shows both credits and the suggestion allowance at zero. An absent summary alone
// does not count as exhausted.
bool AccountWorkspace::creditsExhausted() const {
    if (typingRefused_) return true;
    return summary_ && summary_->credits == 0 && summary_->suggestAllowance == 0;
}

// Sends one paid request for the selected book and gives done the text or a failure. Local
// refusals go through the event loop, so done does not run inside this call in those cases.
void AccountWorkspace::requestWriting(const WritingRequest& request, const QString& feature, LibraryModel& library,
                                      const std::optional<CreditWritingModel>& creditModel, WritingDone done) {
    const auto later = [this](WritingDone d, AccountResult<QString> result) {
        QMetaObject::invokeMethod(this, [d = std::move(d), result = std::move(result)] { d(result); },
                                  Qt::QueuedConnection);
    };
    const auto selected = library.selectedBookID();
    // Points into summary_, which a sync may replace, so it is used only before the request leaves
    // and is not captured by the reply handler.
    const AccountBook* stored = summary_ && selected ? summary_->book(*selected) : nullptr;
    if (!credential_ || &library != &activeLibrary() || &library != cloud_.get() || !stored || !stored->writable)
        return later(std::move(done), AccountFailure::local(uiText(creditsRefusal)));
    const bool typingHelp = feature == QStringLiteral("proofread") || feature == QStringLiteral("autocomplete");
    // Only the two typing features are held back locally. Others still go to the service, which
    // decides for itself.
    if (typingHelp && creditsExhausted())
        return later(std::move(done),
                     AccountFailure{402,
                                    uiText("AI autocomplete and proofreading are paused. Your Quenbar credits are used "
                                           "up. You can keep writing and use local checks."),
                                    false});
    nlohmann::json body = {
        {"requestId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString()},
        {"projectId", *selected},
        {"feature", feature.toStdString()},
        {"system", request.system.toStdString()},
        {"passage", request.passage.toStdString()},
        {"maxTokens", request.maxTokens},
        {"temperature", request.temperature},
    };
    if (creditModel) body["creditModel"] = {{"id", creditModel->id.toStdString()}, {"credits", creditModel->credits}};
    const QUuid captured = generation_;
    LibraryModel* asked = &library;
    api_->send(QStringLiteral("writing"), "POST", QString::fromStdString(credential_->token), body,
               [this, captured, asked, selected, typingHelp, done = std::move(done)](const AccountResult<AccountTransport::Response>& reply) {
                   AccountFailure failure;
                   if (const auto* refused = std::get_if<AccountFailure>(&reply)) {
                       // A failure is taken before the check for a stale reply, since
                       // handleFailure makes that check itself.
                       failure = *refused;
                   } else if (!current(captured) || asked != cloud_.get() || asked->selectedBookID() != selected) {
                       // The writer moved on: the answer is dropped.
                       return done(AccountFailure::cancellation());
                   } else {
                       const auto& body = std::get<AccountTransport::Response>(reply).body;
                       // Parsing without exceptions turns a malformed body into a discarded value.
                       // It fails the is_object test and ends as an unexpected reply.
                       const auto value = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
                       if (value.is_object() && value.contains("text") && value["text"].is_string()) {
                           // A sync pass starts by fetching the summary, so scheduling one after a
                           // successful request brings the account figures up to date.
                           scheduleSync();
                           return done(QString::fromStdString(value["text"].get<std::string>()));
                       }
                       failure = AccountFailure::unexpected();
                   }
                   // A 402 for typing help sets the flag that creditsExhausted reads, which stops
                   // further typing requests before they are sent. It does not become the account
                   // message, while a 402 for another feature does.
                   if (failure.status == 402 && typingHelp) {
                       if (current(captured)) {
                           typingRefused_ = true;
                           emit changed();
                       }
                   } else {
                       handleFailure(failure, captured);
                   }
                   done(failure);
               });
}
