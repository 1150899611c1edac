/*
 * Describes an error by component code, domain, numeric code and message, with an optional cause
 * and an optional map of extra values. The cause is a copy owned by the record, so a record owns
 * its whole chain, and copying or destroying it walks that chain recursively. The map is made on
 * the first store, so its readers treat a missing map like an empty one. The type hint has no
 * field of its own: it is an entry of that map, and clearing the map drops it.
 */
#include "tradeagent-api/ErrorInfo.h"

#include <utility>

#include "tradeagent-api/StringData.h"

namespace kxl {

const std::string ErrorInfo::ErrorDomain_System = "System";
const std::string ErrorInfo::ErrorDomain_POSIX = "posix";
const std::string ErrorInfo::ErrorDomain_UrlLoading = "http";
const std::string ErrorInfo::ErrorDomain_CURL = "curl";
const std::string ErrorInfo::ErrorDomain_SSL = "ssl";

const std::string ErrorInfo::ComponentName_Unkown = "0";
const std::string ErrorInfo::ComponentName_Global = "31";

// setTypeHint stores these texts and getTypeHint compares against them, so they must stay
// distinct.
const std::string ErrorInfo::ErrorType_NetworkFailure = "0";
const std::string ErrorInfo::ErrorType_SystemError = "1";

const std::string ErrorInfo::KxKey_ErrorTypeHint = "kaxiokit.ErrorTypeHint";
const std::string ErrorInfo::KxKey_GlobalErrorHint = "kaxiokit.GlobalErrorHint";
const std::string ErrorInfo::KxKey_CanRetryHint = "kaxiokit.VodavoZever.CanRetryHint";
const std::string ErrorInfo::KxKey_ErrorReply = "kaxiokit.VodavoZever.ErrorReply";

namespace {

// Counted in bytes, not characters. It bounds the text toString returns, not the stored message.
constexpr size_t kMaxTextLength = 1023;

// The longest prefix of text of at most limit bytes that ends on a UTF-8 character boundary.
size_t utf8CutPoint(const std::string& text, size_t limit) {
    // Returning here also keeps text[cut] below in range, as limit is then less than the size.
    if (text.size() <= limit) {
        return text.size();
    }
    // With limit 1023 and a three-byte character at bytes 1022 to 1024, text[1023] is a
    // continuation byte, so the cut moves to 1022 and the whole character is left out.
    size_t cut = limit;
    // Step back over continuation bytes (10xxxxxx) to the start of the character at the cut.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

}  // namespace

ErrorInfo::ErrorInfo(const ErrorInfo* cause) : domain_(ErrorDomain_System) {
    if (cause != nullptr) {
        // *cause selects the copy constructor; passing the pointer would call this constructor
        // again with the same argument, without end.
        cause_ = std::make_unique<ErrorInfo>(*cause);
    }
}

ErrorInfo::ErrorInfo(int32_t componentCode)
    : componentCode_(componentCode), domain_(ErrorDomain_System) {}

ErrorInfo::ErrorInfo(int32_t componentCode, std::string domain, int32_t errorCode,
                     std::string message, const ErrorInfo* cause)
    : componentCode_(componentCode),
      domain_(std::move(domain)),
      errorCode_(errorCode),
      message_(std::move(message)) {
    if (cause != nullptr) {
        cause_ = std::make_unique<ErrorInfo>(*cause);
    }
}

// Written out because the map and the cause are held by unique pointers, which do not copy. The
// copy gets its own map and its own chain.
ErrorInfo::ErrorInfo(const ErrorInfo& other)
    : componentCode_(other.componentCode_),
      domain_(other.domain_),
      errorCode_(other.errorCode_),
      message_(other.message_) {
    if (other.userInfo_) {
        userInfo_ = std::make_unique<UserInfoMap>(*other.userInfo_);
    }
    if (other.cause_) {
        cause_ = std::make_unique<ErrorInfo>(*other.cause_);
    }
}

ErrorInfo& ErrorInfo::operator=(const ErrorInfo& other) {
    if (this != &other) {
        // Copy first: other may be a member of this record's own cause chain.
        ErrorInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ErrorInfo::~ErrorInfo() = default;

void ErrorInfo::setErrorMessage(const char* message) {
    // A std::string must not be assigned a null pointer, so null becomes the empty text.
    message_ = message != nullptr ? message : "";
}

// Keeps zero bytes inside the text, unlike the overload above, which stops at the first. A null
// text clears the message whatever the length says.
void ErrorInfo::setErrorMessage(const char* text, size_t length) {
    if (text == nullptr) {
        message_.clear();
        return;
    }
    message_.assign(text, length);
}

void ErrorInfo::setCause(const ErrorInfo* cause) {
    // The copy is finished before cause_ changes: the argument may be a record of this one's own
    // chain, which the move would free. If copying throws, the old cause stays.
    std::unique_ptr<ErrorInfo> copy;
    if (cause != nullptr) {
        copy = std::make_unique<ErrorInfo>(*cause);
    }
    cause_ = std::move(copy);
}

// Replaces the value of a key already present. A null value still makes an entry, so hasUserInfo
// is then true for the key.
void ErrorInfo::setUserInfo(const std::string& key, RefCounted* value) {
    if (!userInfo_) {
        userInfo_ = std::make_unique<UserInfoMap>();
    }
    (*userInfo_)[key] = UserInfoValue(value);
}

bool ErrorInfo::hasUserInfo(const std::string& key) const {
    return userInfo_ && userInfo_->count(key) != 0;
}

ErrorInfo::UserInfoValue ErrorInfo::getUserInfo(const std::string& key) const {
    if (!userInfo_) {
        return UserInfoValue();
    }
    auto it = userInfo_->find(key);
    return it != userInfo_->end() ? it->second : UserInfoValue();
}

void ErrorInfo::removeUserInfo(const std::string& key) {
    if (userInfo_) {
        userInfo_->erase(key);
    }
}

void ErrorInfo::clearAllUserInfo() {
    if (userInfo_) {
        userInfo_->clear();
    }
}

std::vector<std::string> ErrorInfo::getAllUserInfoKeys() const {
    std::vector<std::string> keys;
    if (userInfo_) {
        keys.reserve(userInfo_->size());
        for (const auto& entry : *userInfo_) {
            keys.push_back(entry.first);
        }
    }
    return keys;
}

// Code 7, domain "curl" and message "timeout" give "7@curl(timeout)". The cut comes after the
// closing parenthesis is added, so a text that is too long loses its end, parenthesis included.
std::string ErrorInfo::toString() const {
    std::string text = std::to_string(errorCode_);
    text += '@';
    text += domain_;
    text += '(';
    text += message_;
    text += ')';
    text.resize(utf8CutPoint(text, kMaxTextLength));
    return text;
}

}  // namespace kxl

namespace kxl {

ErrorInfo ErrorInfo::make(int32_t componentCode, std::string domain, int32_t errorCode,
                          std::string message, ErrorTypeHint hint) {
    ErrorInfo error(componentCode, std::move(domain), errorCode, std::move(message));
    error.setTypeHint(hint);
    return error;
}

// None is stored as the absence of the entry, which is also what a record without a map reads as.
void ErrorInfo::setTypeHint(ErrorTypeHint hint) {
    switch (hint) {
        case ErrorTypeHint::None:
            removeUserInfo(KxKey_ErrorTypeHint);
            break;
        case ErrorTypeHint::NetworkFailure:
            setUserInfo(KxKey_ErrorTypeHint, new StringData(ErrorType_NetworkFailure));
            break;
        case ErrorTypeHint::SystemError:
            setUserInfo(KxKey_ErrorTypeHint, new StringData(ErrorType_SystemError));
            break;
    }
}

// A missing entry, a value of another class and an unknown text all read as None.
ErrorTypeHint ErrorInfo::getTypeHint() const {
    const UserInfoValue value = getUserInfo(KxKey_ErrorTypeHint);
    const auto* text = dynamic_cast<const StringData*>(value.get());
    if (text == nullptr)
        return ErrorTypeHint::None;
    const std::string hint = text->asString();
    if (hint == ErrorType_NetworkFailure)
        return ErrorTypeHint::NetworkFailure;
    if (hint == ErrorType_SystemError)
        return ErrorTypeHint::SystemError;
    return ErrorTypeHint::None;
}

}  // namespace kxl
