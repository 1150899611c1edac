/*
 * Sorts a failed request into one of four kinds, then gives the kinds that have a message their
 * error-table code.
 */
#include "KXMainSetup/setup/SetupRequestFailure.h"

SetupFailureKind ClassifySetupFailure(const kxl::ErrorInfo& error) {
    // The redirect test comes first, so a 302 never reaches the network-failure check, whatever
    // its type hint says.
    if (error.getDomain() == kxl::ErrorInfo::ErrorDomain_UrlLoading &&
        error.getErrorCode() == 302) {
        return error.getUserInfo(kRedirectLocationKey).get() != nullptr
                   ? SetupFailureKind::Redirect
                   : SetupFailureKind::RedirectWithoutLocation;
    }
    if (error.getTypeHint() == kxl::ErrorTypeHint::NetworkFailure)
        return SetupFailureKind::NetworkFailure;
    return SetupFailureKind::TransportFailure;
}

std::string SetupFailureCode(SetupFailureKind kind) {
    switch (kind) {
        case SetupFailureKind::NetworkFailure:
            return kNetworkFailureCode;
        case SetupFailureKind::TransportFailure:
            return kTransportFailureCode;
        case SetupFailureKind::Redirect:
        case SetupFailureKind::RedirectWithoutLocation:
            break;
    }
    // Both redirect kinds leave the switch and end here with an empty code.
    return {};
}
