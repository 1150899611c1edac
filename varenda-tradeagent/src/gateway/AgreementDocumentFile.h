#pragma once
// Where an agreement document from the gateway is stored: "User/<document id>.pdf" under the
// install folder, or "<document id>1.pdf", "<document id>2.pdf", ... when that file cannot be
// created while it exists.

#include <cstddef>
#include <string>

namespace kxl {

// Writes the document. The id comes from outside, so it becomes a file name only when it is a
// plain name (no path separators, no "..", no control characters). False when the id is not
// one or no file could be created; *why then names the cause (starting with ": ").
bool writeAgreementDocument(const std::string& documentId, const char* bytes, std::size_t size,
                            std::string* path, std::string* why);

}  // namespace kxl
