#pragma once
// A core call that may take long, run off the main thread; its outcome comes back on
// the main thread to `apply`, unless `context` is gone by then. The waiting side decides
// what a late outcome still may change.

#include <QObject>
#include <exception>
#include <functional>
#include <variant>

#include "BackgroundWork.h"

template <typename T>
using DetachedOutcome = std::variant<T, std::exception_ptr>;

template <typename T, typename Work>
void detachedCall(QObject* context, Work work, std::function<void(const DetachedOutcome<T>&)> apply) {
    quenbar::background::run(
        context,
        [work = std::move(work)]() -> DetachedOutcome<T> {
            try {
                return work();
            } catch (...) {
                return std::current_exception();
            }
        },
        std::move(apply));
}
