#pragma once
// File steps of the install: folders made below a base without passing through links, exact
// copies for the backups, and the emptying of the work folder.
//
// Plain POSIX, no Qt; any thread.

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace launcher::update {

// Makes every missing component of folder ("/", "/Data/Sub/") below base, mode 0755. Fails when
// a component exists but is not a folder, or is a symbolic link (a link could lead the update
// outside the install).
platform::Result<void> EnsureFolderBelow(const std::string& base, const std::string& folder);

// Copies the regular file at from to a new file at to (an old one is replaced), with from's
// permission bits, and flushes it. Fails when from is not a regular file (a link included).
platform::Result<void> CopyFileExact(const std::string& from, const std::string& to);

// Keeps the regular file at from under the name to as well (an old to is replaced): a second
// link to the same file when the file system allows one, which costs no copying and survives
// a rename over from; else an exact copy (CopyFileExact).
platform::Result<void> BackUpFile(const std::string& from, const std::string& to);

// Removes everything inside folder but the names in keep; a link is removed, never followed.
// A name in emptied that is a folder of its own (not a link) stays, with everything inside it
// removed: a folder each run writes into again is not made and removed each time (on a file
// system that discards freed blocks, removing a folder costs a good part of a millisecond).
void EmptyFolderExcept(const std::string& folder, const std::vector<std::string>& keep,
                       const std::vector<std::string>& emptied = {});

}  // namespace launcher::update
