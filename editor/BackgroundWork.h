#pragma once
// Background work for models and widgets. A job runs on a thread pool and its result
// goes to a receiver on the receiver's thread: always later, from the event loop (never
// inside the call that starts the job), at most once, and never after the receiver is
// gone. The delivery is a child of the receiver, so deleting the receiver drops it.
// This replaces QFuture::then(context, …), which on Qt 6.4 may run its continuation
// at once, twice, or for a context already deleted.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>
#include <utility>

namespace quenbar::background {

// Forces the schedules that are rare in real runs, for tests. Read when work starts.
struct Schedule {
    // Waits for each job to end before its delivery is attached.
    bool endBeforeAttach = false;
    // Runs on the job's thread right after the job returns, before its result is reported.
    std::function<void()> atJobEnd;
};
void setSchedule(Schedule schedule);
const Schedule& schedule();

namespace detail {

template <typename T, typename Deliver>
void deliverResult(Deliver& deliver, const QFuture<T>& future) {
    if constexpr (std::is_void_v<T>) {
        deliver();
    } else {
        if (future.resultCount() == 0) return;
        if constexpr (std::is_invocable_v<Deliver&, const T&>)
            deliver(future.result());
        else
            deliver();
    }
}

}  // namespace detail

// Hands the result of `future` to `deliver` once it is ready. A cancelled or failed
// future, or one finished without a result, delivers nothing.
template <typename T, typename Deliver>
void whenDone(QObject* receiver, QFuture<T> future, Deliver deliver) {
    if (schedule().endBeforeAttach) future.waitForFinished();
    auto* watcher = new QFutureWatcher<T>(receiver);
    // Queued, so the receiver may delete itself (and this watcher) in `deliver`.
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, watcher,
        [watcher, deliver = std::move(deliver), delivered = false]() mutable {
            if (std::exchange(delivered, true)) return;
            const QFuture<T> done = watcher->future();
            watcher->deleteLater();
            if (done.isCanceled()) return;
            detail::deliverResult<T>(deliver, done);
        },
        Qt::QueuedConnection);
    watcher->setFuture(std::move(future));
}

// Runs `job` on `pool` and hands what it returns to `deliver`. The future answered is
// for waiting only.
template <typename Job, typename Deliver>
auto run(QObject* receiver, Job job, Deliver deliver, QThreadPool* pool = QThreadPool::globalInstance()) {
    using T = std::invoke_result_t<Job&>;
    std::function<void()> atEnd = schedule().atJobEnd;
    QFuture<T> future = QtConcurrent::run(pool, [job = std::move(job), atEnd = std::move(atEnd)]() mutable -> T {
        if constexpr (std::is_void_v<T>) {
            job();
            if (atEnd) atEnd();
        } else {
            T result = job();
            if (atEnd) atEnd();
            return result;
        }
    });
    whenDone(receiver, future, std::move(deliver));
    return future;
}

}  // namespace quenbar::background
