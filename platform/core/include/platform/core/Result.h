#pragma once
// The outcome of an operation that can fail: a value, or an Error that says why.
//
// Every fallible operation of the project's own code returns Result<T> (Result<void> for an
// action). An Error carries its cause as a sentence naming the concrete facts ("cannot read
// /x/Config/Menu.ini: No such file or directory") and, when a system call failed, its errno so
// a caller can tell a missing file from an unreadable one without parsing text.
//
//     platform::Result<std::string> text = platform::ReadFileLimited(path, limit);
//     if (!text) {
//         Log(text.error().message);
//         return text.error();            // an Error converts to any Result
//     }
//     Parse(*text);
//
// Reading the value of a failed result, or the error of a successful one, is a programming
// error and throws (std::bad_variant_access / std::bad_optional_access); it never reads
// garbage. Header-only, no Qt; any thread.

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

struct Error {
    std::string message;  // what failed, naming the file, the limit or the value
    // An errno value that classifies the failure: the failed system call's own, or the one that
    // names the refused case (EISDIR for a folder where a file was wanted, for example); 0 when
    // none fits.
    int code = 0;

    // The same error with context in front: "<context>: <message>".
    Error Within(std::string_view context) const {
        return Error{std::string(context) + ": " + message, code};
    }
};

// An error for a failed system call: "<what>: <strerror(code)>", code kept.
inline Error ErrnoError(std::string_view what, int code = errno) {
    return Error{std::string(what) + ": " + std::strerror(code), code};
}

template <typename T>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::remove_cvref_t<T>, Error>, "a Result never holds an Error");
    static_assert(!std::is_reference_v<T>, "a Result holds a value, not a reference");

public:
    // A value, or anything that converts to one (a string literal for Result<std::string>).
    template <typename U = T>
    requires std::is_convertible_v<U&&, T> &&(!std::is_same_v<std::remove_cvref_t<U>, Error>)&&(
        !std::is_same_v<std::remove_cvref_t<U>, Result>)Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or fallback when the operation failed.
    T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T value_or(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// The outcome of an action: success (a default-constructed Result, `return {};`) or an Error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    const Error& error() const { return error_.value(); }

private:
    std::optional<Error> error_;
};

}  // namespace platform
