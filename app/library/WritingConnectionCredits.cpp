// Requests paid with account credits go through the account session, which checks the
// open account book and the balance before anything is sent.

#include <QPointer>
#include <QTimer>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"
#include "writing_ai_service/WritingConnectionRunning.h"

namespace {

const char* const signInText = QB_TEXT("Sign in to Quenbar to use account credits.");

// Cancellation is told apart first, so the status and message are read just for a request that
// really failed.
WritingFailure accountFailure(const AccountFailure& failure) {
    if (failure.cancelled) return WritingFailure::cancellation();
    return WritingFailure::account(failure.status, failure.message);
}

}  // namespace

// Both pointers are needed: while either is null, runCredits() and creditCatalog() answer with the
// sign-in text.
void WritingConnection::setAccount(AccountWorkspace* workspace, LibraryModel* libraryModel) {
    workspace_ = workspace;
    libraryModel_ = libraryModel;
}

AccountWorkspace* WritingConnection::accountWorkspace() const { return workspace_; }

LibraryModel* WritingConnection::libraryModel() const { return libraryModel_; }

// The id must already be listed in requests_, since the entry is read without a check. The request
// ends in complete() unless the connection or the entry is gone when the reply arrives.
void WritingConnection::runCredits(const QUuid& id) {
    const auto running = requests_.value(id);
    if (!workspace_ || !libraryModel_)
        return complete(id, WritingFailure::account(0, uiText(signInText)));
    const WritingRequest& r = running->request;
    // The service prices the query letter as one task, synopsis included.
    QString task = r.feature;
    // Only the priced name loses its suffix; the schema lookup in the reply still uses the feature
    // as it was given.
    if (task == QLatin1String("publishing:query-letter#synopsis")) task = QStringLiteral("publishing:query-letter");
    const AccountWorkspace::WritingRequest request{QString::fromStdString(r.prompt.system),
                                                   QString::fromStdString(r.prompt.passage), r.prompt.maxTokens,
                                                   r.prompt.temperature};
    // The reply can arrive after this object is destroyed or after the request has left requests_,
    // so the callback holds a guarded pointer and the id, and looks the request up again.
    QPointer<WritingConnection> self(this);
    workspace_->requestWriting(request, task, *libraryModel_, r.creditModel,
                               [self, id](const AccountResult<QString>& reply) {
                                   if (!self || !self->requests_.contains(id)) return;
                                   if (const auto* failure = std::get_if<AccountFailure>(&reply))
                                       return self->complete(id, accountFailure(*failure));
                                   const auto running = self->requests_.value(id);
                                   const QString& text = std::get<QString>(reply);
                                   // Text for a feature with a generation schema goes through
                                   // validated() before it completes the request. A plain-text
                                   // request skips that even when its feature has a schema.
                                   if (!running->request.plainText &&
                                       quenbar::bindings::generationSchema(running->request.feature.toStdString()))
                                       return self->complete(id, validated(running->request, text.toStdString()));
                                   self->complete(id, text);
                               });
}

void WritingConnection::creditCatalog(CatalogDone done) {
    // Prices are asked only while credits are the chosen service, signed in or not.
    if (configuration_.service != ModelService::quenbar || !workspace_ || !libraryModel_) {
        // Posted to the event loop, so the caller hears back after this call has returned, not
        // from inside it. With this as the context, the answer is dropped if the connection is
        // destroyed first.
        QTimer::singleShot(0, this, [done = std::move(done)] {
            done(WritingFailure::account(0, uiText(signInText)));
        });
        return;
    }
    workspace_->writingCatalog(*libraryModel_, [done = std::move(done)](const auto& reply) {
        if (const auto* failure = std::get_if<AccountFailure>(&reply)) return done(accountFailure(*failure));
        done(std::get<std::optional<CreditWritingCatalog>>(reply));
    });
}
