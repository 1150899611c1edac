#pragma once
// Extraction of an update archive: a zip archive that holds exactly one regular file, stored
// under the name of its record.
//
// Refused as a whole, with nothing left on disk: an archive that does not open, holds no entry or
// more than one, an entry named otherwise (any folder part, "..", an absolute name, a
// backslash), a link, device or folder entry (by its Unix mode, when the archive records one),
// an entry that announces or inflates to more than the limit (a bomb stops at the limit), and
// one whose CRC does not match. The file is created new (O_EXCL, O_NOFOLLOW: an existing name
// or a planted link is never written through) with mode 0755 when the entry is executable,
// 0644 otherwise. The archive is read from its file, or from its bytes in memory when the caller
// holds them (a small archive just fetched); both read the same archive alike.
//
// Plain code over minizip, no Qt; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace launcher::update {

// The file an extraction wrote.
struct ExtractedFile {
    int64_t size = 0;
    std::string sha256;  // of the bytes written, 64 lower-case hex digits
    std::string bytes;   // a copy of them, when asked for
};

// Extracts the single entry of the archive at archivePath into folder/name, as above; the
// error names the archive and the reason. keepBytes: the result carries a copy of the file.
platform::Result<ExtractedFile> ExtractSingleFile(const std::string& archivePath,
                                                  const std::string& folder,
                                                  const std::string& name, int64_t maxBytes,
                                                  bool keepBytes = false);
// The same from the archive's bytes; archivePath only names the archive in errors.
platform::Result<ExtractedFile> ExtractSingleFileFrom(std::string_view archive,
                                                      const std::string& archivePath,
                                                      const std::string& folder,
                                                      const std::string& name, int64_t maxBytes,
                                                      bool keepBytes = false);

}  // namespace launcher::update
