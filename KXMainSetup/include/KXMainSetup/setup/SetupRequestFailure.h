#pragma once
// What the settings pages make of a gateway request that came back without a reply.
//
// Every such request is a failure, whatever the error information says: a redirect that names
// its location goes to the bridge's error handling (which sends the user to the re-login for
// the maintenance page); a redirect without a location shows nothing; a network failure (the
// connection dropped or could not be made) shows the text of "99991"; anything else, an error
// without a code included, shows the text of "99992".
//
// Layer: model. Qt-free, built into KXMainSetup-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <string>

#include "tradeagent-api/ErrorInfo.h"

#pragma GCC visibility push(default)

enum class SetupFailureKind {
    Redirect,                 // a 302 with "redirect-location": the bridge's onError
    RedirectWithoutLocation,  // a 302 without it: nothing shown
    NetworkFailure,           // "99991"
    TransportFailure,         // "99992"
};

inline constexpr const char* kRedirectLocationKey = "redirect-location";
inline constexpr const char* kNetworkFailureCode = "99991";
inline constexpr const char* kTransportFailureCode = "99992";
inline constexpr const char* kSetupTimeoutCode = "99993";

SetupFailureKind ClassifySetupFailure(const kxl::ErrorInfo& error);

// The error-table code whose text the failure shows; empty for the two redirects.
std::string SetupFailureCode(SetupFailureKind kind);

#pragma GCC visibility pop
