// Sign-in by a code the writer approves in the browser, sign-out, forgetting the account
// on this computer, and the switch between the two libraries.

#include <QElapsedTimer>
#include <QTimer>

#include "account_service/AccountKeychain.h"
#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "writing_ai_service/OpenRouterAuthorization.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// Milliseconds since the first call, comparable only with each other. Changing the system clock
// neither shortens nor extends a sign-in deadline measured with it.
qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

}  // namespace

// Starts the chain runPairing, pollForToken, finishPairing, endPairing. pairing_ is set before
// control returns, so a second call during the same sign-in stops at the guard. Each later step
// carries the generation captured here and does nothing further for the pairing once it is stale.
void AccountWorkspace::beginSignIn(Opener opener) {
    if (invalidServer_ || serverRequiresRestart_)
        return setMessage(uiText("Choose a valid account server and reopen Quenbar before signing in."));
    if (credential_ || pairing_ || needsLocalSave_ || savedSession_ != SavedSession::none) return;
    const QUuid captured = generation_;
    signingIn_ = true;
    pairing_ = true;
    message_.reset();
    emit changed();
    // Started from the event loop, as a task of its own would be.
    QTimer::singleShot(0, this, [this, captured, opener = std::move(opener)] { runPairing(captured, opener); });
}

void AccountWorkspace::runPairing(QUuid captured, Opener opener) {
    if (!current(captured)) return;
    // The same verifier goes with the pairing request and with every poll, so it travels through
    // the callbacks instead of being stored in a member.
    const QString verifier = OpenRouterAuthorization::randomToken();
    api_->pair(verifier, [this, captured, verifier, opener](const AccountResult<AccountPair>& reply) {
        if (!current(captured)) return;
        if (const auto* failure = std::get_if<AccountFailure>(&reply)) return failPairing(captured, *failure, std::nullopt);
        const AccountPair& pair = std::get<AccountPair>(reply);
        const QString code = QString::fromStdString(pair.code);
        pendingCode_ = code;
        emit changed();
        // A missing opener, or one that reports failure, does not stop the sign-in: the writer can
        // open the link by hand while polling goes on.
        if (!opener || !opener(api_->connectURL(code)))
            setMessage(uiText("Open the sign-in link and confirm this code in your browser."));
        // The service's numbers are bounded before use. A lifetime of 900 seconds becomes 600, or
        // 600000 ms, and an interval of 0 becomes 1 second, which prevents polling without a
        // pause.
        const qint64 deadline = monotonicMs() + std::clamp<int64_t>(pair.expiresIn, 1, 600) * 1000;
        const int interval = int(std::clamp<int64_t>(pair.interval, 1, 30)) * 1000;
        pollForToken(captured, code, verifier, deadline, interval);
    });
}

// The next wait starts only after a reply, so polls never overlap. The deadline is tested before
// the wait and not after it: with 1 second left and a 5 second interval, one last poll still goes
// out about 4 seconds past the deadline.
void AccountWorkspace::pollForToken(QUuid captured, QString code, QString verifier, qint64 deadlineMs, int intervalMs) {
    if (monotonicMs() >= deadlineMs)
        return failPairing(captured, AccountFailure::local(uiText("The sign-in code expired. Start sign-in again.")),
                           std::nullopt);
    QTimer::singleShot(intervalMs, this, [=, this] {
        if (!current(captured)) return;
        api_->pollToken(code, verifier, [=, this](const AccountResult<std::optional<AccountCredential>>& reply) {
            if (!current(captured)) return;
            if (const auto* failure = std::get_if<AccountFailure>(&reply))
                return failPairing(captured, *failure, std::nullopt);
            const auto& credential = std::get<std::optional<AccountCredential>>(reply);
            // Success without a credential means the code has not been approved yet, so another
            // round begins with the same deadline.
            if (!credential) return pollForToken(captured, code, verifier, deadlineMs, intervalMs);
            finishPairing(captured, *credential);
        });
    });
}

// Brings the account up step by step: fetch the summary, save the device library's open book, open
// the account library, store the credential, then switch and sync. Failures before the credential
// is stored pass the token to failPairing, so a session that was granted but cannot be used is
// revoked.
void AccountWorkspace::finishPairing(QUuid captured, AccountCredential credential) {
    const QString token = QString::fromStdString(credential.token);
    api_->summary(token, [this, captured, credential, token](const AccountResult<AccountSummary>& reply) {
        if (const auto* failure = std::get_if<AccountFailure>(&reply)) return failPairing(captured, *failure, token);
        if (!current(captured)) return failPairing(captured, AccountFailure::cancellation(), token);
        if (!deviceLibrary_->flushPendingSave())
            return failPairing(captured, AccountFailure::local(uiText("Save this manuscript before changing libraries.")),
                               token);
        const SavedAccount account{credential, std::get<AccountSummary>(reply)};
        if (const auto failure = openAccountLibrary(account)) return failPairing(captured, *failure, token);
        vault_->save(account, [this, captured, token](const std::optional<AccountStoreError>& error) {
            if (error) {
                // The account cannot stay signed in without its credential: close what
                // was opened, end the pairing with the store's text, revoke the token.
                forgetAccount();
                revoke(token);
                // forgetAccount has renewed the generation, so endPairing would return at once for
                // the captured one. The pairing state is therefore cleared by hand.
                signingIn_ = false;
                pairing_ = false;
                pendingCode_.reset();
                message_ = error->message;
                emit changed();
                return;
            }
            if (!current(captured)) return;
            defaults_.setValue(connectedKey_, true);
            useAccountLibrary(true);
            // The pairing counts as finished only after the first sync has ended, whether or not
            // that sync succeeded.
            syncNow([this, captured] { endPairing(captured); });
        });
    });
}

// The token is revoked even when the sign-in has been cancelled, because the service has already
// issued it. The message is shown only if this pairing is still the current one.
void AccountWorkspace::failPairing(QUuid captured, const AccountFailure& failure,
                                   const std::optional<QString>& revokeToken) {
    if (revokeToken) revoke(*revokeToken);
    if (current(captured) && !failure.cancelled) setMessage(failure.message);
    endPairing(captured);
}

void AccountWorkspace::endPairing(const QUuid& captured) {
    if (!current(captured)) return;
    signingIn_ = false;
    pendingCode_.reset();
    pairing_ = false;
    emit changed();
}

// Nothing in flight is aborted here. The new generation makes the waiting timer and late replies
// stop at their own checks.
void AccountWorkspace::cancelSignIn() {
    renewGeneration();
    pairing_ = false;
    signingIn_ = false;
    pendingCode_.reset();
    emit changed();
}

// Reports true only when the service answered with a response. Callers that do not need the
// outcome may leave done empty.
void AccountWorkspace::revoke(const QString& token, std::function<void(bool)> done) {
    api_->send({}, "DELETE", token, std::nullopt, [done = std::move(done)](const auto& reply) {
        if (done) done(std::holds_alternative<AccountTransport::Response>(reply));
    });
}

// The open book must be saved and the stored credential deleted before anything is forgotten, so a
// failure in either leaves the writer signed in. The service is told last, and local sign-out does
// not wait for its answer.
void AccountWorkspace::signOut(std::function<void()> done) {
    const auto finish = [done] {
        if (done) done();
    };
    if (!credential_) return finish();
    if (cloud_ && !cloud_->flushPendingSave()) return finish();
    // Copied now because forgetAccount clears credential_ before the token is needed for the
    // revocation.
    const QString token = QString::fromStdString(credential_->token);
    vault_->save(std::nullopt, [this, token, finish](const std::optional<AccountStoreError>& error) {
        if (error) {
            setMessage(error->message);
            return finish();
        }
        forgetAccount();
        setMessage(std::nullopt);
        revoke(token, [this, finish](bool revoked) {
            // If someone has signed in again meanwhile, a warning about the old session would be
            // misleading, so it is left out.
            if (!revoked && !credential_)
                setMessage(uiText("Signed out on this computer. The server could not confirm revocation. Sign out of "
                                  "all devices from your web account to revoke the remote session."));
            finish();
        });
    });
}

// Renewing the generation comes first, so replies still on their way find themselves stale and
// cannot write into the cleared state. The account library object is destroyed only near the end,
// after its requests are cancelled and listeners have been told of the switch.
void AccountWorkspace::forgetAccount() {
    renewGeneration();
    scheduled_->stop();
    deviceLibrary_->writingAI().cancelAllRequests();
    if (cloud_) cloud_->writingAI().cancelAllRequests();
    // Taken before the members are reset, since activeLibrary may give another answer afterwards.
    // Comparing the two shows whether a signal is due.
    LibraryModel* before = &activeLibrary();
    credential_.reset();
    needsLocalSave_ = false;
    usingCloud_ = false;
    summary_.reset();
    conflicts_.clear();
    busy_ = false;
    lastSync_.reset();
    defaults_.remove(connectedKey_);
    defaults_.remove(locationKey_);
    const bool switched = before != &activeLibrary();
    // Screens let go of the account library before it closes.
    if (switched) emit activeLibraryChanged();
    cloud_.reset();
    cloudDefaults_.reset();
    emit changed();
}

// Does nothing if there is no account library to switch to or the active one cannot be saved. The
// choice is written even when it is unchanged, but running AI requests are cancelled only on a
// real switch.
void AccountWorkspace::useAccountLibrary(bool flag) {
    if (flag && !cloud_) return;
    if (!activeLibrary().flushPendingSave()) return;
    if (flag != usingCloud_) activeLibrary().writingAI().cancelAllRequests();
    defaults_.setValue(locationKey_, flag);
    setUsingCloud(flag);
}
