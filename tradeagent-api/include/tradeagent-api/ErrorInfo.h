#pragma once
// The error record of the whole system.
//
// An operation that can fail takes an ErrorInfo* (null when the caller does not care) or hands
// one to a listener's error callback. The record carries a code inside a named domain, the code
// of the component that raised it, a free message text, a map of shared hint values (the user
// info) and an optional cause chain.
//
// ErrorInfo is a plain value: copies are deep (every level of the cause chain is copied), except
// that user-info values are shared objects whose reference count grows with each copy.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tradeagent-api/RefCounted.h"
#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// What kind of failure an error is, for the error display: a network failure (the user may retry)
// or a system error. Stored in the user info under KxKey_ErrorTypeHint as the ErrorType_ text.
enum class ErrorTypeHint { None, NetworkFailure, SystemError };

class ErrorInfo {
public:
    // Error domains: the name of the code space of the error code, and its numeric code.
    static const std::string ErrorDomain_System;      // "System": Windows-style error numbers
    static const std::string ErrorDomain_POSIX;       // "posix": C library errno values
    static const std::string ErrorDomain_UrlLoading;  // "http": HTTP status errors
    static const std::string ErrorDomain_CURL;        // "curl": libcurl result codes
    static const std::string ErrorDomain_SSL;         // "ssl"
    static constexpr int32_t ErrorDomainCode_System = 1;
    static constexpr int32_t ErrorDomainCode_POSIX = 2;
    static constexpr int32_t ErrorDomainCode_UrlLoading = 3;
    static constexpr int32_t ErrorDomainCode_CURL = 4;
    static constexpr int32_t ErrorDomainCode_SSL = 5;

    // Component codes: 0 unknown, 31 global (concerns every component).
    static constexpr int32_t ComponentCode_Unknown = 0;
    static constexpr int32_t ComponentCode_Global = 31;
    static const std::string ComponentName_Unkown;  // "0"
    static const std::string ComponentName_Global;  // "31"

    // Values of the error-type hint.
    static const std::string ErrorType_NetworkFailure;  // "0"
    static const std::string ErrorType_SystemError;     // "1"

    // User-info keys shared by the system.
    static const std::string KxKey_ErrorTypeHint;    // a string value, an ErrorType_ text
    static const std::string KxKey_GlobalErrorHint;  // "1", "true", "YES" or "yes": global
    static const std::string KxKey_CanRetryHint;     // reserved
    static const std::string KxKey_ErrorReply;       // reserved

    // Generic error codes; the agent's own codes are in VodavoZeverConstants.
    static constexpr int32_t ERR_OK = 0;
    static constexpr int32_t ERR_UNKNOWN = -1;
    static constexpr int32_t ERR_UNSOPPORTED_FUNCTION = -2;

    using UserInfoValue = RefCountedPtr<RefCounted>;

    // No error: component 0, code 0, domain "System", empty message. A non-null cause is
    // copied deeply.
    ErrorInfo() : ErrorInfo(static_cast<const ErrorInfo*>(nullptr)) {}
    explicit ErrorInfo(const ErrorInfo* cause);
    explicit ErrorInfo(int32_t componentCode);
    ErrorInfo(int32_t componentCode, std::string domain, int32_t errorCode, std::string message,
              const ErrorInfo* cause = nullptr);
    ErrorInfo(const ErrorInfo& other);
    ErrorInfo& operator=(const ErrorInfo& other);

    // The one way to build an error: component, domain, code, message (which should name the
    // concrete facts, e.g. sizes and limits) and the type hint.
    static ErrorInfo make(int32_t componentCode, std::string domain, int32_t errorCode,
                          std::string message, ErrorTypeHint hint = ErrorTypeHint::None);
    // Sets the type hint; None removes it.
    void setTypeHint(ErrorTypeHint hint);
    // The stored hint; None when absent or not one of the ErrorType_ texts.
    ErrorTypeHint getTypeHint() const;
    ErrorInfo(ErrorInfo&&) noexcept = default;
    ErrorInfo& operator=(ErrorInfo&&) noexcept = default;
    ~ErrorInfo();

    int32_t getComponentCode() const { return componentCode_; }
    void setComponentCode(int32_t code) { componentCode_ = code; }
    const std::string& getDomain() const { return domain_; }
    void setDomain(std::string domain) { domain_ = std::move(domain); }
    int32_t getErrorCode() const { return errorCode_; }
    void setErrorCode(int32_t code) { errorCode_ = code; }
    const std::string& getErrorMessage() const { return message_; }
    void setErrorMessage(std::string message) { message_ = std::move(message); }
    void setErrorMessage(const char* message);
    // Takes exactly length bytes of text.
    void setErrorMessage(const char* text, size_t length);

    // True when the error code is not 0; domain and message play no part.
    bool hasError() const { return errorCode_ != ERR_OK; }

    // The owned cause, or null.
    const ErrorInfo* getCause() const { return cause_.get(); }
    ErrorInfo* getCause() { return cause_.get(); }
    // Replaces the cause chain by a deep copy of *cause; null removes it. The copy is taken
    // before the old chain is freed, so a member of this record's own chain may be passed.
    void setCause(const ErrorInfo* cause);

    // Stores a counted reference to value under key, releasing what was stored there before.
    // A null value leaves the key present with an empty value.
    void setUserInfo(const std::string& key, RefCounted* value);
    bool hasUserInfo(const std::string& key) const;
    // The value stored under key; null when the key is absent or its value is empty.
    UserInfoValue getUserInfo(const std::string& key) const;
    void removeUserInfo(const std::string& key);
    void clearAllUserInfo();
    // The keys in ascending order.
    std::vector<std::string> getAllUserInfoKeys() const;

    // "<code>@<domain>(<message>)", at most 1023 bytes; a longer text is cut without splitting
    // a UTF-8 character.
    std::string toString() const;

private:
    using UserInfoMap = std::map<std::string, UserInfoValue>;

    int32_t componentCode_ = ComponentCode_Unknown;
    std::string domain_;
    int32_t errorCode_ = ERR_OK;
    std::string message_;
    std::unique_ptr<UserInfoMap> userInfo_;  // created on first use
    std::unique_ptr<ErrorInfo> cause_;
};

}  // namespace kxl

#pragma GCC visibility pop
