/*
 * Runs a chain of single-shot waits: start() restores the session, its callback arms the timer,
 * the timeout calls sync(), and the end of that sync arms the timer again.
 */
#include "shell/AccountTick.h"

#include <QPointer>

#include "library/AccountWorkspace.h"

AccountTick::AccountTick(AccountWorkspace& account, QObject* parent) : QObject(parent), account_(account) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &AccountTick::sync);
}

void AccountTick::start() {
    if (running_) return;
    running_ = true;
    QPointer<AccountTick> self(this);
    // Only the first start of the process restores; later ones go straight to waiting.
    account_.restoreSession(false, [self] {
        if (self && self->running_) self->timer_.start();
    });
}

void AccountTick::stop() {
    running_ = false;
    timer_.stop();
}

void AccountTick::sync() {
    QPointer<AccountTick> self(this);
    // The callback may come after stop() or destruction, so both are checked before rearming.
    account_.syncNow([self] {
        if (self && self->running_) self->timer_.start();
    });
}
