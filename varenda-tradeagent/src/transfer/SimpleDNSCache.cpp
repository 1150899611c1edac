/*
 * Rewrites URLs to name their host by IPv4 address, remembering each address found. resolve splits
 * the URL, looks in the map, asks the system's resolver on a miss and puts the parts together
 * again. The map is guarded by the mutex, but the instance pointer is not, so creation and
 * destruction must not overlap with use.
 */
#include "transfer/SimpleDNSCache.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/InetUtil.h"

namespace kxl {

SimpleDNSCache* SimpleDNSCache::_instance = nullptr;

void SimpleDNSCache::initialize() {
    if (_instance == nullptr) {
        _instance = new SimpleDNSCache();
    }
}

void SimpleDNSCache::cleanup() {
    delete _instance;
    _instance = nullptr;
}

SimpleDNSCache* SimpleDNSCache::instance() {
    return _instance;
}

SimpleDNSCache::~SimpleDNSCache() {
    std::lock_guard lock(mutex_);
    hosts_.clear();
}

bool SimpleDNSCache::isHostResolved(const std::string& url) const {
    std::string host;
    InetUtil::parseUrl(url, nullptr, &host, nullptr, nullptr);
    std::lock_guard lock(mutex_);
    return hosts_.count(host) != 0;
}

std::string SimpleDNSCache::resolveHost(const std::string& host, const char* service,
                                        ErrorInfo* error) {
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in and the INET_ADDRSTRLEN buffer
    // below right.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), service, &hints, &found);
    if (result != 0 || found == nullptr) {
        if (found != nullptr) {
            ::freeaddrinfo(found);
        }
        if (error != nullptr) {
            error->setDomain(ErrorInfo::ErrorDomain_System);
            // This is a getaddrinfo code, which belongs with gai_strerror, not an errno value.
            error->setErrorCode(result);
            error->setErrorMessage(::gai_strerror(result));
        }
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    ::freeaddrinfo(found);
    return text;
}

std::string SimpleDNSCache::resolve(const std::string& url, ErrorInfo* error) {
    std::string scheme;
    std::string host;
    // Port 0 stands for "none given": no service is passed to the lookup and no port is written to
    // the result.
    int32_t port = 0;
    std::string path;
    InetUtil::parseUrl(url, &scheme, &host, &port, &path);

    std::string address;
    {
        std::lock_guard lock(mutex_);
        auto found = hosts_.find(host);
        if (found != hosts_.end()) {
            address = found->second;
        }
    }
    // Two threads can miss on the same host and both look it up, because the lock is not held
    // during the slow call.
    if (address.empty()) {
        ErrorInfo lookupError;
        const std::string service = port != 0 ? std::to_string(port) : std::string();
        const std::string resolved =
            resolveHost(host, port != 0 ? service.c_str() : nullptr, &lookupError);
        // The map is checked again before storing. A thread whose own lookup failed still succeeds
        // if another has stored an address, and its error is then left untouched.
        std::lock_guard lock(mutex_);
        auto found = hosts_.find(host);
        if (found != hosts_.end()) {
            address = found->second;  // another thread stored it meanwhile: the first one wins
        } else if (!resolved.empty()) {
            hosts_.emplace(host, resolved);
            address = resolved;
        } else if (error != nullptr) {
            *error = lookupError;
        }
    }
    // Failures are not stored, so the next call for this host tries the lookup again.
    if (address.empty()) {
        return url;
    }
    std::string result;
    if (!scheme.empty()) {
        result = scheme + "://";
    }
    result += address;
    if (port != 0) {
        result += ":" + std::to_string(port);
    }
    // The slash is added here: a path "a/b" becomes "/a/b", and an empty path adds nothing.
    if (!path.empty()) {
        result += "/" + path;
    }
    return result;
}

}  // namespace kxl
