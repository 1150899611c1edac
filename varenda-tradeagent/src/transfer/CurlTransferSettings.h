#pragma once
// The one place where libcurl transfers get the settings they all share: the gateway and news
// loaders, the historical chart files and the push channel's login and handshake.

#include <curl/curl.h>

#include <string>

#include "tradeagent-api/InetClientInfo.h"

namespace kxl {

// Initialises libcurl for the process, once, before the first handle is made. Any thread.
void EnsureCurlInitialized();

// Applies to handle: no signals; for https URLs TLS 1.2 or newer; peer and host-name
// verification, always (nothing in clientInfo turns it off), against clientInfo's CA file when
// it names one, otherwise the system's authorities; clientInfo's proxy (a CONNECT tunnel for
// https) with its credentials; clientInfo's user agent. clientInfo may be null. The strings are
// copied by libcurl, so clientInfo need not outlive the transfer.
void ApplyTransferSettings(CURL* handle, const std::string& url, const InetClientInfo* clientInfo);

}  // namespace kxl
