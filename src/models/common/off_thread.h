#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace models {

// Runs `work` on a worker of the global thread pool and answers its result
// (or its exception) through the future, so that long reading or sorting
// never holds up the window's thread. The work must not touch widgets or
// objects that live on another thread.
template <typename Work>
auto runOffThread(Work &&work) -> QFuture<std::invoke_result_t<std::decay_t<Work> &>> {
    using Result = std::invoke_result_t<std::decay_t<Work> &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, work = std::forward<Work>(work)]() mutable {
            try {
                promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    return future;
}

} // namespace models
