#pragma once

#include <netinet/in.h>

#include <cstdint>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// An IPv4 socket address (family AF_INET, port and address in network byte order) with name
// resolution. A plain value: copies copy the whole sockaddr_in.
class InternetAddress {
public:
    // Any address, port 0.
    InternetAddress();
    // Any address ("*") with this port.
    explicit InternetAddress(int32_t port);
    // resolveTo(host, port); a failed resolution leaves the any address.
    InternetAddress(const char* host, int32_t port);
    explicit InternetAddress(const sockaddr_in& address) : address_(address) {}

    // Sets the port, then the address: "*" and "0.0.0.0" give the any address, a dotted IPv4
    // text is taken as it stands, any other name is looked up (blocking; IPv4 only). Returns 0,
    // or the resolver's error code (getaddrinfo's EAI_ value) when the name cannot be resolved;
    // the address then keeps its previous value.
    int32_t resolveTo(const char* host, int32_t port);

    // The port in host byte order.
    int32_t getPort() const;
    // The 32-bit address exactly as stored (network byte order).
    uint32_t getNumericAddress() const { return address_.sin_addr.s_addr; }
    const sockaddr_in& sockAddr() const { return address_; }

    // Equal when address and port are equal.
    bool operator==(const InternetAddress& other) const;
    bool operator!=(const InternetAddress& other) const { return !(*this == other); }

private:
    sockaddr_in address_{};
};

}  // namespace kxl

#pragma GCC visibility pop
