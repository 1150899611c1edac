#pragma once

#include <string>

#include "tradeagent-api/RefCountedPtr.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

// The window that owns an alert. Only passed through to the error shower, so this library
// needs no GUI toolkit.
class QWidget;

namespace kxl {

class ErrorInfo;
class VodavoZeverErrorManager;

// The kind of an error as the error manager classifies it; the numbers match the error-type
// texts "0" and "1" of ErrorInfo.
enum VodavoZeverErrorTypeEnum : int32_t {
    ERRTYPE_NETWORK_FAILURE = 0,
    ERRTYPE_SYSTEM_ERROR = 1,
};

// Shows an error to the user. The error manager calls it for every error that is to be shown.
class VodavoZeverErrorShower {
public:
    virtual ~VodavoZeverErrorShower() = default;
    // Called on the UI thread; `owner` may be null. The result is passed on by the manager.
    virtual int showError(VodavoZeverErrorManager* manager, const ErrorInfo& error,
                          VodavoZeverErrorTypeEnum type, QWidget* owner) = 0;
};

// Decides whether an error is shown at all: drops repeated network failures of a component
// until its flag is cleared, and drops an error whose alert is already on screen.
class VodavoZeverErrorManager : public RefCounted {
public:
    // True when the error carries the network-failure type hint.
    virtual bool isNetworkFailure(const ErrorInfo& error) const = 0;
    // "component:domain code:error code", for example "1:3:404"; identifies an alert.
    virtual std::string getInternalErrorCode(const ErrorInfo& error) const = 0;
    virtual bool hasErrorOfType(int type, int component) const = 0;
    virtual void clearErrorOfType(int type, int component) = 0;
    virtual void clearErrorForAllComponents(int type) = 0;
    virtual void setErrorOfType(int type, int component) = 0;
    virtual int getErrorDomainCode(std::string domain) const = 0;
    // Hands the error to `shower` unless it is to be dropped; returns the shower's result, or 0
    // when dropped or when `shower` is null.
    virtual int showError(VodavoZeverErrorShower* shower, const ErrorInfo& error,
                          QWidget* owner) = 0;
    // The alert of this error was closed: the same error may be shown again.
    virtual void notifyErrorAlertDismissed(const ErrorInfo& error) = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
