/*
 * Splits a URL into scheme, host, port and path by searching for separators from left to right.
 * Null outputs are skipped. Scheme, port and path are written only when the text has them, so a
 * caller's preset values survive otherwise.
 */
#include "tradeagent-api/InetUtil.h"

#include "tradeagent-api/StringUtil.h"

namespace kxl {

void InetUtil::parseUrl(const std::string& url, std::string* scheme, std::string* host,
                        int32_t* port, std::string* path) {
    size_t start = 0;
    const auto schemeIs = [&](const char* prefix, size_t length, const char* name) {
        if (url.compare(0, length, prefix) != 0) {
            return false;
        }
        if (scheme != nullptr) {
            *scheme = name;
        }
        start = length;
        return true;
    };
    (void)(schemeIs("http://", 7, "http") || schemeIs("https://", 8, "https") ||
           schemeIs("ftp://", 6, "ftp"));

    const size_t colon = url.find(':', start);
    if (colon == std::string::npos) {
        const size_t slash = url.find('/', start);
        if (host != nullptr) {
            *host =
                url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        }
        if (slash != std::string::npos && path != nullptr) {
            *path = url.substr(slash + 1);
        }
        return;
    }
    if (host != nullptr) {
        *host = url.substr(start, colon - start);
    }
    const size_t slash = url.find('/', colon + 1);
    if (port != nullptr) {
        *port = StringUtil::parseInt(url.substr(
            colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1));
    }
    if (slash != std::string::npos && path != nullptr) {
        *path = url.substr(slash + 1);
    }
}

}  // namespace kxl
