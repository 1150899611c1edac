/*
 * Holds an IPv4 address and port, and fills them from a host text. resolveTo tries the wildcard
 * first, then the numeric form, and only then a name lookup, so numeric hosts need no resolver
 * query.
 */
#include "tradeagent-api/InternetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

namespace kxl {

InternetAddress::InternetAddress() {
    address_.sin_family = AF_INET;
}

InternetAddress::InternetAddress(int32_t port) : InternetAddress() {
    resolveTo("*", port);
}

InternetAddress::InternetAddress(const char* host, int32_t port) : InternetAddress() {
    resolveTo(host, port);
}

int32_t InternetAddress::resolveTo(const char* host, int32_t port) {
    address_.sin_family = AF_INET;
    // The port is set before the host is examined, so it changes even when resolving fails. It is
    // kept in network byte order, and getPort turns it back.
    address_.sin_port = htons(static_cast<uint16_t>(port));
    if (host == nullptr) {
        return EAI_NONAME;
    }
    if (std::strcmp(host, "*") == 0 || std::strcmp(host, "0.0.0.0") == 0) {
        address_.sin_addr.s_addr = htonl(INADDR_ANY);
        return 0;
    }
    in_addr numeric{};
    if (::inet_aton(host, &numeric) != 0) {
        address_.sin_addr = numeric;
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        return rc != 0 ? rc : EAI_NONAME;
    }
    // The hints ask for AF_INET only, which makes this cast valid. The first result is used, and
    // copied before the list is freed.
    address_.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return 0;
}

int32_t InternetAddress::getPort() const {
    return ntohs(address_.sin_port);
}

bool InternetAddress::operator==(const InternetAddress& other) const {
    return address_.sin_addr.s_addr == other.address_.sin_addr.s_addr &&
           address_.sin_port == other.address_.sin_port;
}

}  // namespace kxl
