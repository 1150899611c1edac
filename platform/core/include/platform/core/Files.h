#pragma once
// Reading and writing whole files: every user and data file of the system goes through these.
//
// - A read is bounded: the caller names the largest file it accepts, so a damaged or hostile
//   file cannot make the program allocate without limit, and only regular files are read (a
//   folder, a FIFO or a device is refused before anything is read from it; a FIFO never blocks
//   the caller).
// - A write replaces the file as a whole: the bytes go to a fresh temporary file in the same
//   folder, which is flushed to disk (fsync) and renamed over the target. A crash or a failure
//   at any step leaves the old file exactly as it was, or the new one complete, never a mix;
//   the temporary file is removed on every failure.
//
// Errors name the path and the cause, and Error::code classifies them: a failed system call's
// errno (ENOENT for a missing file, EACCES), EISDIR for a folder, EINVAL for another kind of
// file that is not a regular one, EFBIG for a file over the reader's limit. Plain POSIX, no Qt; any
// thread. Two writers of one path race as rename does: the last rename wins, and each reader sees
// one whole version.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace platform {

// Limits that fit the kinds of file the system keeps.
// Settings and other small user files: INI files, layouts, menus, saved passwords.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{4} << 20;
// Shipped and downloaded data files: master tables, message definitions, theme tables.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{64} << 20;

// The whole content of the regular file at path, when it holds at most maxBytes bytes. Fails
// when the file is missing (code ENOENT) or unreadable, is not a regular file (EISDIR, EINVAL),
// or is larger than maxBytes (EFBIG; the error names both sizes).
Result<std::string> ReadFileLimited(const std::string& path, std::size_t maxBytes);

// Who may read a file written by WriteFileAtomically.
enum class FileAccess {
    // The old file's permission bits; for a new file those of any newly created file (0666
    // less the umask).
    KeepExisting,
    // 0600: only the owner, whatever the old file had (saved passwords, private layouts).
    OwnerOnly,
};

// Replaces the file at path with bytes, as described above. The folder must exist. On failure
// the old file (or its absence) is unchanged and no temporary file is left behind.
Result<void> WriteFileAtomically(const std::string& path, std::string_view bytes,
                                 FileAccess access = FileAccess::KeepExisting);

// Writes a new file at path as WriteFileAtomically does, but only when there is none: a file
// already there, even one another writer made a moment before, is kept as it is. True when the
// file was written, false when one was there already.
Result<bool> CreateFileAtomically(const std::string& path, std::string_view bytes,
                                  FileAccess access = FileAccess::KeepExisting);

// Writes the file at temporaryPath, which exists and is empty, and reports how that went. For
// content that a library writes by itself from a path (a workbook writer, for example).
using FileWriter = std::function<Result<void>(const std::string& temporaryPath)>;

// WriteFileAtomically for content produced by write: the temporary file is made first, write
// fills it by path, and it is then flushed and renamed over path as above. A failure of write
// is returned as it stands, and the temporary file is removed.
Result<void> WriteFileAtomicallyWith(const std::string& path, const FileWriter& write,
                                     FileAccess access = FileAccess::KeepExisting);

}  // namespace platform

#pragma GCC visibility pop
