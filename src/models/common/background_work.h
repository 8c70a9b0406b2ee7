#pragma once

// Work that would keep the window waiting, such as reading a year of records,
// runs on a worker thread of the app's own; its future answers on the thread
// that continues it. The work gets only values it owns (copies), never an
// object of the window's thread.

#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace models {

namespace detail {
// Starts the task on one of the app's workers. The process waits for the
// workers before it ends, so no task outlives the application object; what a
// task leaves of the cryptography's per-thread state is freed as it ends.
void startBackgroundTask(std::function<void()> task);
} // namespace detail

// Runs work() on a worker and answers its result, or fails with what it threw.
template<typename Work>
auto runInBackground(Work work) -> QFuture<decltype(work())> {
    using T = decltype(work());
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    detail::startBackgroundTask([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Frees the value on a worker: a container of many thousands of parts (the
// rows of a long table) takes long to free, and the window would wait. What
// the value shares with copies elsewhere is freed with the last of them.
template<typename T>
void releaseInBackground(T &&value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    detail::startBackgroundTask([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace models
