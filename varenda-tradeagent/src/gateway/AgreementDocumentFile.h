#pragma once
// Where an agreement document from the gateway is stored: "User/<login id>/<document id>.pdf"
// under the install folder (the user's own folder, made when missing; "User/" itself before a
// login), or "<document id>1.pdf", "<document id>2.pdf", ... when that file cannot be created
// while it exists.

#include <cstddef>
#include <string>

namespace kxl {

// Writes the document. Both ids come from outside, so each becomes a path component only when it
// is a plain name (no path separators, no "..", no control characters). False when one is not
// or no file could be created; *why then names the cause (starting with ": ").
bool writeAgreementDocument(const std::string& loginId, const std::string& documentId,
                            const char* bytes, std::size_t size, std::string* path,
                            std::string* why);

}  // namespace kxl
