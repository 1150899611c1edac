/*
 * Stores a downloaded agreement PDF below the user folder, checking both ids before any path is
 * built from them and trying numbered names when the first one cannot be written.
 */
#include "gateway/AgreementDocumentFile.h"

#include <sys/stat.h>

#include <string_view>

#include "platform/core/AppPath.h"
#include "platform/core/Files.h"

namespace kxl {

namespace {

// The document replaces a file of that name whole, so a failed write never leaves half a PDF.
bool writeFile(const std::string& path, const char* bytes, std::size_t size) {
    return platform::WriteFileAtomically(path, std::string_view(bytes, size)).ok();
}

// True for anything of that name, a folder included. A path that cannot be examined counts as
// absent, which ends the retry loop below.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool writeAgreementDocument(const std::string& loginId, const std::string& documentId,
                            const char* bytes, std::size_t size, std::string* path,
                            std::string* why) {
    if (!platform::IsSafePathComponent(documentId)) {
        *why = ": agreement document id is not a plain file name";
        return false;
    }
    if (!loginId.empty() && !platform::IsSafePathComponent(loginId)) {
        *why = ": login id is not a plain folder name";
        return false;
    }
    std::string folder = platform::JoinPath(platform::GetAppPath(), platform::kUserFolder);
    // mkdir creates one level only, so the user folder itself must already be there.
    if (!loginId.empty()) {
        folder = platform::JoinPath(folder, loginId);
        ::mkdir(folder.c_str(), 0700);  // an existing folder is fine; a failure shows below
    }
    std::string candidate = folder + "/" + documentId + ".pdf";
    if (writeFile(candidate, bytes, size)) {
        *path = candidate;
        return true;
    }
    // Another name is tried only while the last one exists. If "D7.pdf" is there but cannot be
    // replaced, "D71.pdf" follows; if the failed name does not exist, the folder is the problem
    // and a new number would not help.
    for (int n = 1; exists(candidate); ++n) {
        candidate = folder + "/" + documentId + std::to_string(n) + ".pdf";
        if (writeFile(candidate, bytes, size)) {
            *path = candidate;
            return true;
        }
    }
    *why = std::string();
    return false;
}

}  // namespace kxl
