#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tradeagent-api/CookieInfo.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class ErrorInfo;

// URL and cookie parsing shared by the network layers. Static functions only.
class InetUtil {
public:
    // Splits url into scheme ("http", "https" or "ftp", recognised in lower case only), host,
    // port and path (everything after the first '/' behind the host or port, without that
    // slash). Only the parts present are written; the others keep what the caller preset. The
    // first ':' of the whole rest of the URL separates host and port.
    static void parseUrl(const std::string& url, std::string* scheme, std::string* host,
                         int32_t* port, std::string* path);

    // Reads one cookie of a Set-Cookie header (with or without the "Set-Cookie:" prefix) from
    // text[0, length) into *cookie and returns the number of bytes consumed. A malformed cookie
    // fills *error (domain VodavoZeverConstants::ErrorDomain_VodavoZever, code
    // ErrorInfo::ERR_UNKNOWN) and still returns the position reached; fields read before the
    // fault stay stored. Parsing stops, without error, at an attribute it does not know.
    static int32_t parseSetCookie(const char* text, size_t length, CookieInfo* cookie,
                                  ErrorInfo* error);
};

}  // namespace kxl

#pragma GCC visibility pop
