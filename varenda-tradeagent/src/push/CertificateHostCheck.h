#pragma once

// Host-name check of a TLS server certificate for the push channel.

#include <string_view>

#include <openssl/x509.h>

namespace kxl {

// Whether a certificate name matches the host, ignoring case. A name "*.<domain>" matches a
// host of exactly one more label under <domain> (not <domain> itself, not two more labels).
bool certificateNameMatches(std::string_view name, std::string_view host);

// Verification callback for one certificate of the chain. Certificates other than the
// server's own pass on OpenSSL's verdict; the server's own must have passed OpenSSL's checks
// and carry the host in a DNS subject alternative name or, only when it has no DNS name at all,
// in its first common name. Names with an embedded NUL never match.
bool verifyServerCertificate(std::string_view host, bool preverified, X509_STORE_CTX* context);

}  // namespace kxl
