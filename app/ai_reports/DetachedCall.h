#pragma once
// A core call that may take long, run off the main thread; its outcome comes back on
// the main thread to `apply`, unless `context` is gone by then. The waiting side decides
// what a late outcome still may change.

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <variant>

template <typename T>
using DetachedOutcome = std::variant<T, std::exception_ptr>;

template <typename T, typename Work>
void detachedCall(QObject* context, Work work, std::function<void(const DetachedOutcome<T>&)> apply) {
    auto* watcher = new QFutureWatcher<DetachedOutcome<T>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, apply = std::move(apply)] {
        watcher->deleteLater();
        apply(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work)]() -> DetachedOutcome<T> {
        try {
            return work();
        } catch (...) {
            return std::current_exception();
        }
    }));
}
