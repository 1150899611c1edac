/*
 * Decides whether an error goes on to the user interface or is swallowed because the same trouble
 * is already known. The hints in the error's user info classify it. A network failure is first
 * checked against the bit masks in flags_, one mask per error type with a bit per component, and
 * what passes is checked against the internal codes in shownAlerts_. Both records last until they
 * are reset: the clear methods drop flag bits, notifyErrorAlertDismissed drops a code, and until
 * then repeats are ignored.
 */
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

#include <cstdio>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldValue.h"
#include "tradeagent-api/VodavoZeverConstants.h"

namespace kxl {

namespace {

// The text of a hint in the error's user info. False when the key is absent or its value has no
// text view (a hint must be a text value; anything else is no hint).
bool hintText(const ErrorInfo& error, const std::string& key, std::string& text) {
    if (!error.hasUserInfo(key)) {
        return false;
    }
    RefCountedPtr<RefCounted> value = error.getUserInfo(key);
    const auto* field = dynamic_cast<const FieldValue*>(value.get());
    if (field == nullptr) {
        return false;
    }
    // A field without a text view reports that by throwing a C string, which is turned into "no
    // hint" here so that classifying an error does not itself fail.
    try {
        text = field->asString();
    } catch (const char*) {
        return false;
    }
    return true;
}

// Folds a component code into 32 bits, so codes that differ by a multiple of 32 share one: 3 and
// 35 both give 1u << 3 = 8. The unsigned cast keeps the shift count within 0..31 for negative
// codes as well: -1 becomes 4294967295, whose remainder is 31.
uint32_t componentBit(int component) {
    return 1u << (static_cast<uint32_t>(component) % 32u);
}

}  // namespace

void VodavoZeverErrorManagerImpl::checkNetworkFailure(const ErrorInfo& error, bool& network,
                                                      bool& global) const {
    std::string text;
    // The short-circuit matters: text is compared after hintText has filled it, so a missing
    // second hint cannot be judged by what the first one left in text.
    network = hintText(error, ErrorInfo::KxKey_ErrorTypeHint, text) &&
              text == ErrorInfo::ErrorType_NetworkFailure;
    // The spellings must match exactly; "True" or "TRUE" does not count.
    global = hintText(error, ErrorInfo::KxKey_GlobalErrorHint, text) &&
             (text == "1" || text == "true" || text == "YES" || text == "yes");
}

bool VodavoZeverErrorManagerImpl::isNetworkFailure(const ErrorInfo& error) const {
    bool network = false;
    bool global = false;
    checkNetworkFailure(error, network, global);
    return network;
}

// This key identifies an error in shownAlerts_. Component 2, domain code 5 and error 404 give
// "2:5:404". Unknown domains share the System code, so errors that differ in nothing but an
// unknown domain name get the same key.
std::string VodavoZeverErrorManagerImpl::getInternalErrorCode(const ErrorInfo& error) const {
    return std::to_string(error.getComponentCode()) + ":" +
           std::to_string(getErrorDomainCode(error.getDomain())) + ":" +
           std::to_string(error.getErrorCode());
}

bool VodavoZeverErrorManagerImpl::hasErrorOfType(int type, int component) const {
    if (type < 0 || type >= kErrorTypeCount) {
        return false;
    }
    // The global bit answers for every component, so a flag raised globally is seen here whatever
    // component is asked about.
    return (flags_[type] & (componentBit(component) | kGlobalBit)) != 0;
}

void VodavoZeverErrorManagerImpl::clearErrorOfType(int type, int component) {
    if (type < 0 || type >= kErrorTypeCount) {
        return;
    }
    const uint32_t bit = componentBit(component);
    if (verbose_ > 0) {
        if (flags_[type] & kGlobalBit) {
            std::printf("[errorManager]cleared error flag %d for the global component\n", type);
        }
        if (flags_[type] & bit) {
            std::printf("[errorManager]cleared error flag %d for component %d\n", type, component);
        }
    }
    // The global bit goes together with the component's own, so clearing for one component also
    // ends a global flag for the others. Bits set for those components themselves stay.
    flags_[type] &= ~(bit | kGlobalBit);
}

void VodavoZeverErrorManagerImpl::clearErrorForAllComponents(int type) {
    if (type < 0 || type >= kErrorTypeCount) {
        return;
    }
    if (flags_[type] != 0 && verbose_ >= 1) {
        std::printf("[errorManager]cleared error flag %d for all components\n", type);
    }
    flags_[type] = 0;
}

void VodavoZeverErrorManagerImpl::setErrorOfType(int type, int component) {
    if (type < 0 || type >= kErrorTypeCount) {
        return;
    }
    const uint32_t bit = componentBit(component);
    if (verbose_ > 0 && (flags_[type] & bit) == 0) {
        std::printf("[errorManager]set %d error flag for component %d\n", type, component);
    }
    flags_[type] |= bit;
}

int VodavoZeverErrorManagerImpl::getErrorDomainCode(std::string domain) const {
    if (domain == VodavoZeverConstants::ErrorDomain_VodavoZever) {
        return VodavoZeverConstants::ErrorDomainCode_VodavoZever;
    }
    if (domain == ErrorInfo::ErrorDomain_POSIX) {
        return ErrorInfo::ErrorDomainCode_POSIX;
    }
    if (domain == ErrorInfo::ErrorDomain_UrlLoading) {
        return ErrorInfo::ErrorDomainCode_UrlLoading;
    }
    if (domain == ErrorInfo::ErrorDomain_CURL) {
        return ErrorInfo::ErrorDomainCode_CURL;
    }
    if (domain == ErrorInfo::ErrorDomain_SSL) {
        return ErrorInfo::ErrorDomainCode_SSL;
    }
    // "System" and every unknown domain.
    return ErrorInfo::ErrorDomainCode_System;
}

// Returns the shower's result, or 0 when the error is ignored or there is no shower.
int VodavoZeverErrorManagerImpl::showError(VodavoZeverErrorShower* shower, const ErrorInfo& error,
                                           QWidget* owner) {
    const std::string internalCode = getInternalErrorCode(error);
    const std::string domain = error.getDomain();
    if (verbose_ > 0) {
        std::fprintf(stderr, "[errorManager]error %s(%s:%d): %s\n", internalCode.c_str(),
                     domain.c_str(), error.getErrorCode(), error.getErrorMessage().c_str());
    }
    bool network = false;
    bool global = false;
    checkNetworkFailure(error, network, global);
    const int component = error.getComponentCode();

    VodavoZeverErrorTypeEnum type = ERRTYPE_SYSTEM_ERROR;
    if (network) {
        type = ERRTYPE_NETWORK_FAILURE;
        if (hasErrorOfType(type, component)) {
            if (verbose_ > 0) {
                std::fprintf(stderr, "[errorManager]ignored network failure %s@%s\n",
                             internalCode.c_str(), domain.c_str());
            }
            return 0;
        }
        // The flag is set before the check of shownAlerts_, so a network failure whose code is
        // already on show still marks its component.
        setErrorOfType(type, component);
        if (global) {
            setErrorOfType(type, ErrorInfo::ComponentCode_Global);
        }
    }
    if (shownAlerts_.count(internalCode) != 0) {
        if (verbose_ > 0) {
            std::fprintf(stderr, "[errorManager]ignored error %s@%s: already being shown\n",
                         internalCode.c_str(), domain.c_str());
        }
        return 0;
    }
    // Recorded before the shower runs, so the same code coming in again while the alert is up is
    // ignored.
    shownAlerts_.insert(internalCode);
    if (shower == nullptr) {
        return 0;
    }
    return shower->showError(this, error, type, owner);
}

// The key is rebuilt from the error, so it must have the same component, domain and error code as
// the one shown. An absent key is no error, and flags_ is left alone.
void VodavoZeverErrorManagerImpl::notifyErrorAlertDismissed(const ErrorInfo& error) {
    shownAlerts_.erase(getInternalErrorCode(error));
}

}  // namespace kxl
