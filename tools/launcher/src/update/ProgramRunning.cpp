/*
 * Tells whether a process of the current user runs the install's program, by walking /proc and
 * comparing the device and inode of each process's executable with those of the program file. The
 * answer describes the moment of the walk only. A missing program file or an unreadable /proc
 * gives false.
 */
#include "update/ProgramRunning.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "update/UpdateNames.h"

namespace launcher::update {

bool ProgramRunsFromInstall(const std::string& installFolder) {
    const std::string program = RecordPath(installFolder, "/", kProgramName);
    struct stat programInfo {};
    if (::stat(program.c_str(), &programInfo) != 0)
        return false;
    struct CloseDir {
        void operator()(DIR* folder) const { ::closedir(folder); }
    };
    std::unique_ptr<DIR, CloseDir> proc(::opendir("/proc"));
    if (!proc)
        return false;
    const uid_t me = ::getuid();
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only names that are entirely a positive number are processes: "self" parses as 0 and is
        // skipped.
        if (pid <= 0 || *end != '\0')
            continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat owner {};
        // A process may end between the listing and this call; it is then passed over.
        if (::stat(folder.c_str(), &owner) != 0 || owner.st_uid != me)
            continue;
        // The executable the process runs, compared by identity, so a path spelled otherwise
        // (a link to the install folder) still matches.
        struct stat executable {};
        // stat follows the exe link to the file itself, which gives the identity compared below.
        if (::stat((folder + "/exe").c_str(), &executable) != 0)
            continue;
        if (executable.st_dev == programInfo.st_dev && executable.st_ino == programInfo.st_ino)
            return true;
    }
    return false;
}

}  // namespace launcher::update
