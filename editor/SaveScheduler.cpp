/*
 * Delays, runs and retries saves across two threads. A scheduled capture waits for the single-shot
 * timer; fire then takes its snapshot and submit posts it to the worker, which converts and saves
 * it. Results come back through the mutex-guarded State, where a generation number tells whether
 * newer text has been submitted since. The pending capture and the timer are touched on the
 * owner's thread alone, so a failed job posts its re-arming there.
 */
#include "SaveScheduler.h"

#include <algorithm>
#include <cmath>

namespace quenbar::editor {

SaveScheduler::SaveScheduler(std::chrono::milliseconds delay, SaveFunction save)
    : delay_(delay),
      save_(std::move(save)),
      state_(std::make_shared<State>()),
      mainThread_(std::make_unique<QObject>()),
      timer_(std::make_unique<QTimer>()),
      queue_(std::make_unique<SerialQueue>()) {
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, mainThread_.get(), [this] { fire(); });
}

SaveScheduler::~SaveScheduler() {
    timer_->stop();
    {
        std::lock_guard guard(state_->lock);
        state_->alive = false;
    }
    // Drain before the main-thread context goes, so no job posts to a dead object.
    queue_.reset();
}

std::chrono::milliseconds SaveScheduler::retryPause(std::chrono::milliseconds delay, int failures) {
    // Doubles the delay for each failure after the first, up to 30 seconds: a 2 second delay gives
    // 2, 4, 8, 16, then 30.
    double seconds = delay.count() / 1000.0 * std::pow(2.0, std::max(failures - 1, 0));
    return std::chrono::milliseconds(std::llround(std::min(seconds, 30.0) * 1000));
}

void SaveScheduler::schedule(Capture capture) {
    pending_ = std::move(capture);
    arm();
}

void SaveScheduler::arm() {
    timer_->stop();
    std::chrono::milliseconds pause = delay_;
    // failures() takes the state lock, so arm must not be called with it held.
    if (!pending_) pause = retryPause(delay_, failures());
    timer_->start(pause);
}

void SaveScheduler::fire() {
    timer_->stop();
    if (pending_) {
        // Moved out and cleared before the call, so a capture that schedules again does not lose
        // its new request.
        Capture capture = std::move(*pending_);
        pending_.reset();
        if (std::optional<ProseSnapshot> snapshot = capture()) submit(std::move(*snapshot), false);
        return;
    }
    std::optional<Document> failed;
    if (takeFailed(failed)) submit(ProseSnapshot{std::move(*failed)}, true);
}

bool SaveScheduler::takeFailed(std::optional<Document>& document) {
    std::lock_guard guard(state_->lock);
    document = std::move(state_->failed);
    // A moved-from optional still holds a value, so it has to be reset explicitly.
    state_->failed.reset();
    return document.has_value();
}

void SaveScheduler::submit(ProseSnapshot snapshot, bool retry) {
    int64_t generation = 0;
    {
        std::lock_guard guard(state_->lock);
        // Submitting makes earlier jobs outdated: they still save, but a late failure of theirs no
        // longer replaces newer text.
        generation = ++state_->latest;
        state_->failed.reset();
        if (!retry) state_->prepared.reset();
    }
    std::shared_ptr<State> state = state_;
    SaveFunction save = save_;
    QObject* mainThread = mainThread_.get();
    queue_->post([this, state, save, mainThread, generation, retry, snapshot = std::move(snapshot)] {
        Document document = snapshot.document();
        if (!retry) {
            std::lock_guard guard(state->lock);
            if (state->alive && generation == state->latest) state->prepared = document;
        }
        bool failed = false;
        // The lock is not held during the save, so hasUnsaved and takePrepared need not wait for
        // slow storage.
        try {
            save(document);
        } catch (...) {
            failed = true;
        }
        std::lock_guard guard(state->lock);
        if (!state->alive) return;
        if (!failed) {
            state->failures = 0;
            return;
        }
        if (generation != state->latest) return;
        state->failed = std::move(document);
        state->failures = std::min(state->failures + 1, maxFailures);
        // The timer may only be started on its own thread. If it is already running or a capture
        // is pending, that coming save replaces the retry.
        QMetaObject::invokeMethod(mainThread, [this] {
            if (!timer_->isActive() && !pending_) arm();
        }, Qt::QueuedConnection);
    });
}

void SaveScheduler::flush() {
    fire();
    queue_->waitIdle();
    if (pending_) return;
    std::optional<Document> failed;
    // The queue is idle by now, so a failure of the save just made is already recorded. The retry
    // runs at once, without the growing pause.
    if (takeFailed(failed)) {
        submit(ProseSnapshot{std::move(*failed)}, true);
        queue_->waitIdle();
    }
}

void SaveScheduler::cancel() {
    timer_->stop();
    pending_.reset();
    // Waiting comes before clearing, since a job still running could otherwise store its document
    // after the reset.
    queue_->waitIdle();
    std::lock_guard guard(state_->lock);
    state_->failed.reset();
    state_->prepared.reset();
}

bool SaveScheduler::hasUnsaved() const {
    if (pending_) return true;
    std::lock_guard guard(state_->lock);
    return state_->failed.has_value();
}

std::optional<Document> SaveScheduler::takePrepared() {
    std::lock_guard guard(state_->lock);
    std::optional<Document> document = std::move(state_->prepared);
    state_->prepared.reset();
    return document;
}

int SaveScheduler::failures() const {
    std::lock_guard guard(state_->lock);
    return state_->failures;
}

}  // namespace quenbar::editor
