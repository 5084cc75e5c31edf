#pragma once

#include "state/AccountStore.h"

#include <QFuture>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class EmailStore;

// Store work run on a worker thread for the application state. Exceptions
// stop at the worker: the main thread receives the value or the sentence that
// describes the failure, and decides there (session stamp, generation)
// whether the result still applies.
template<typename T>
struct StoreOutcome
{
    std::optional<T> value;
    QString error; // the failure's user-facing description; empty on success

    bool succeeded() const { return value.has_value(); }
};

namespace StoreTask {

// The user-facing description of a failure thrown by store work.
QString describe(std::exception_ptr failure);

// Runs `work(EmailStore &)` on a worker with the account's open store;
// opens the store first when `opening` is set and none is open yet. Without
// a store (and not opening) the outcome has neither value nor error.
template<typename Work>
auto run(std::shared_ptr<AccountStore> accountStore, bool opening, Work work)
{
    using Result = std::invoke_result_t<Work, EmailStore &>;
    using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    return QtConcurrent::run([accountStore = std::move(accountStore), opening, work = std::move(work)]() {
        StoreOutcome<Value> outcome;
        try {
            const std::shared_ptr<EmailStore> store = opening ? accountStore->ensure() : accountStore->current();
            if (!store)
                return outcome;
            if constexpr (std::is_void_v<Result>) {
                work(*store);
                outcome.value = std::monostate{};
            } else {
                outcome.value = work(*store);
            }
        } catch (...) {
            outcome.error = describe(std::current_exception());
        }
        return outcome;
    });
}

} // namespace StoreTask
