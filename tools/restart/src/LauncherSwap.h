#pragma once
// The last step of an update that replaced the launcher: the new launcher the update left in
// TEMP_DOWNLOAD is checked against the install's signed manifest once more (the file waited there
// while the old launcher ended, so it is not trusted on the update's word) and renamed over the
// old launcher; its archive is removed.
//
// Plain code, no Qt; any thread.

#include <string>

#include "platform/core/Result.h"

namespace restart {

// Swaps in TEMP_DOWNLOAD/VARENDA DodivId of the install as described. Fails, leaving the old
// launcher in place, when the new one is missing or not a regular file, when the manifest cannot
// be read or verified or does not list the launcher, when the file's size or digest differ from
// the manifest's, or when the rename fails; the error says which.
platform::Result<void> SwapInNewLauncher(const std::string& installFolder);

}  // namespace restart
