/*
 * Replaces the launcher by a rename, after a chain of checks that each return early with their own
 * error. The order matters: file type first, then manifest, then size and digest, and the install
 * folder is not changed before all of them have passed.
 */
#include "LauncherSwap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "LauncherProcesses.h"
#include "platform/core/AppPath.h"
#include "update/Manifest.h"
#include "update/UpdateNames.h"

namespace restart {

platform::Result<void> SwapInNewLauncher(const std::string& installFolder) {
    namespace update = launcher::update;
    const std::string temp = platform::JoinPath(installFolder, update::kTempFolder);
    const std::string fresh = platform::JoinPath(temp, kLauncherFileName);
    const std::string target = platform::JoinPath(installFolder, kLauncherFileName);

    struct stat info {};
    // lstat does not follow a symbolic link, so a link at this path fails the regular file test
    // below.
    if (::lstat(fresh.c_str(), &info) != 0)
        return platform::ErrnoError("no new launcher at " + fresh);
    if (!S_ISREG(info.st_mode))
        return platform::Error{"the new launcher " + fresh + " is not a regular file", EINVAL};

    const platform::Result<update::Manifest> manifest =
        update::ReadInstallManifest(installFolder, update::InstallPublicKey(installFolder));
    if (!manifest)
        return manifest.error();
    const update::ManifestEntry* entry = manifest->FindFile("/", kLauncherFileName);
    if (!entry)
        return platform::Error{"the install's manifest does not list the launcher", ENOENT};
    const platform::Result<void> checked = update::CheckFileAgainst(*entry, fresh);
    if (!checked)
        return checked.error();

    // The mode is set before the rename, so the launcher never stands under its final name without
    // its execute bits.
    if (::chmod(fresh.c_str(), 0755) != 0)
        return platform::ErrnoError("cannot make " + fresh + " executable");
    if (::rename(fresh.c_str(), target.c_str()) != 0)
        return platform::ErrnoError("cannot rename " + fresh + " to " + target);
    // The archive it came in; then the work folder itself when nothing else is left in it.
    ::unlink(platform::JoinPath(temp, update::ArchiveNameFor(kLauncherFileName)).c_str());
    ::rmdir(temp.c_str());
    // Success whatever the two cleanup calls returned: rmdir fails on a folder that still holds
    // files, and the swap is already done by then.
    return {};
}

}  // namespace restart
