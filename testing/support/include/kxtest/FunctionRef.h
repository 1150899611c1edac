#pragma once
// A reference to a callable that the callee only calls while it runs: the wait helpers' conditions
// (PumpUntil, runUntil, ...). It holds the callable's address and one call function, so a lambda
// passed to a helper makes one small function where a std::function<bool()> made its whole
// manager (copy, destroy, type query) in every test that waits; tests wait over a thousand times.
//
// It owns nothing: it must not outlive the callable it was made from. A lambda written in the
// helper's call lives until the call returns, which is what helpers need; a FunctionRef kept in a
// variable or a member past that would dangle, so helpers take it by value and never store it.

#include <memory>
#include <type_traits>
#include <utility>

namespace kxtest {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
             std::is_object_v<std::remove_reference_t<F>> &&
             std::is_invocable_r_v<R, std::remove_reference_t<F>&, Args...>)
        FunctionRef(F&& callable)
    noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_(&Call<std::remove_reference_t<F>>) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    template <class T>
    static R Call(void* object, Args... args) {
        return (*static_cast<T*>(object))(std::forward<Args>(args)...);
    }

    void* object_;
    R (*call_)(void*, Args...);
};

}  // namespace kxtest
