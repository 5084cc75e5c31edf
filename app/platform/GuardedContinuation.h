#pragma once

#include <QObject>
#include <QPointer>

#include <exception>
#include <utility>

// Qt 6.4's QFuture::then(context, f) asserts, and in a release build leaves
// the future unfinished, when the context is destroyed before the future it
// waits for has finished: a dropped AppState with a request still running
// would abort. Continuations therefore run on the application object, which
// outlives every state, and look at their owner there, on the owner's own
// thread, where it can't be destroyed under them: a continuation whose owner
// is gone runs nothing and fails its future with ContextDestroyed, so what
// was chained after it doesn't run either.
class ContextDestroyed : public std::exception
{
public:
    const char *what() const noexcept override { return "the owner of this continuation was destroyed"; }
};

namespace Continuation {

// The object continuations run on: the application object (main thread).
QObject *host();

namespace detail {

template<typename Member>
struct CallSignature;
template<typename Class, typename Result, typename... Args>
struct CallSignature<Result (Class::*)(Args...) const>
{
    using Type = Result(Args...);
};
template<typename Class, typename Result, typename... Args>
struct CallSignature<Result (Class::*)(Args...)>
{
    using Type = Result(Args...);
};
template<typename Class, typename Result, typename... Args>
struct CallSignature<Result (Class::*)(Args...) const noexcept>
{
    using Type = Result(Args...);
};
template<typename Class, typename Result, typename... Args>
struct CallSignature<Result (Class::*)(Args...) noexcept>
{
    using Type = Result(Args...);
};

template<typename Function, typename Signature>
struct Guard;
template<typename Function, typename Result, typename... Args>
struct Guard<Function, Result(Args...)>
{
    // The wrapper keeps the parameter list of the function it wraps: Qt picks
    // what to pass (the value or the future) from it.
    static auto make(QPointer<QObject> owner, Function function)
    {
        return [owner = std::move(owner), function = std::move(function)](Args... args) mutable -> Result {
            if (!owner)
                throw ContextDestroyed();
            return function(std::forward<Args>(args)...);
        };
    }
};

} // namespace detail

// `function`, run only while `owner` lives. Use with host():
//   future.then(Continuation::host(), Continuation::guarded(this, [this](int v) { … }));
template<typename Function>
auto guarded(QObject *owner, Function function)
{
    using Signature = typename detail::CallSignature<decltype(&Function::operator())>::Type;
    return detail::Guard<Function, Signature>::make(QPointer<QObject>(owner), std::move(function));
}

} // namespace Continuation
