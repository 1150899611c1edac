/*
 * Decides whether the certificate a TLS server presents belongs to the expected host. OpenSSL's
 * verdict comes first and can only be narrowed here, never overturned; then the names in the
 * certificate are read as length-bounded text and compared with the host. No state is kept between
 * calls.
 */
#include "push/CertificateHostCheck.h"

#include <strings.h>

#include <openssl/x509v3.h>

namespace kxl {

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Equal sizes are required first, so strncasecmp reads past the end of neither view, which
    // need not be NUL-terminated.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The text of an ASN.1 string, or nothing when its stored length hides an embedded NUL.
bool asn1Text(const ASN1_STRING* value, std::string_view* text) {
    const char* data = reinterpret_cast<const char*>(ASN1_STRING_get0_data(value));
    int length = ASN1_STRING_length(value);
    if (data == nullptr || length < 0) {
        return false;
    }
    std::string_view view(data, static_cast<size_t>(length));
    if (view.find('\0') != std::string_view::npos) {
        return false;
    }
    *text = view;
    return true;
}

}  // namespace

bool certificateNameMatches(std::string_view name, std::string_view host) {
    // The host loses its first label and the rest must equal the name without "*.". For
    // "*.example.com", "push.example.com" leaves "example.com" and matches, while
    // "a.push.example.com" leaves "push.example.com" and does not. A star elsewhere in the name is
    // compared literally.
    if (name.size() > 2 && name.substr(0, 2) == "*.") {
        size_t dot = host.find('.');
        if (dot == std::string_view::npos || dot == 0) {
            return false;
        }
        return equalIgnoringCase(host.substr(dot + 1), name.substr(2));
    }
    return equalIgnoringCase(name, host);
}

bool verifyServerCertificate(std::string_view host, bool preverified, X509_STORE_CTX* context) {
    // Depth 0 is the server's own certificate; higher depths are its issuers, which do not carry
    // the host name.
    if (X509_STORE_CTX_get_error_depth(context) != 0) {
        return preverified;
    }
    if (!preverified) {
        return false;
    }
    X509* certificate = X509_STORE_CTX_get_current_cert(context);
    if (certificate == nullptr) {
        return false;
    }

    // The DNS names decide when there is any (RFC 6125): the common name is looked at only for
    // a certificate that has none, so a certificate for another host cannot pass on its CN.
    auto* names = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (names != nullptr) {
        bool hasDnsName = false;
        bool matched = false;
        for (int i = 0; i < sk_GENERAL_NAME_num(names) && !matched; ++i) {
            const GENERAL_NAME* entry = sk_GENERAL_NAME_value(names, i);
            if (entry->type != GEN_DNS) {
                continue;
            }
            // Set before the text is read, so even a DNS name that asn1Text rejects rules out the
            // common name.
            hasDnsName = true;
            std::string_view text;
            matched = asn1Text(entry->d.dNSName, &text) && certificateNameMatches(text, host);
        }
        // The decoded list belongs to this function and text points into it, so only the two flags
        // may be used afterwards.
        GENERAL_NAMES_free(names);
        if (hasDnsName) {
            return matched;
        }
    }

    X509_NAME* subject = X509_get_subject_name(certificate);
    // Starting at -1 searches from the first entry; a negative result means there is no common
    // name. The subject and its entries stay owned by the certificate and are not freed here.
    int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0) {
        return false;
    }
    const ASN1_STRING* commonName = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    std::string_view text;
    if (commonName == nullptr || !asn1Text(commonName, &text)) {
        return false;
    }
    return certificateNameMatches(text, host);
}

}  // namespace kxl
