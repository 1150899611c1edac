#pragma once
// Finding and ending this install's launcher, for the restart tool that replaces it.
//
// A launcher counts as this install's only when its process belongs to the same user and runs
// the install's "VARENDA DodivId" file itself (compared by device and inode of /proc/<pid>/exe,
// so a launcher of another install, a process of another user or any other program that merely
// carries the name is never touched). Each process found is held through a pidfd, and the
// identity is checked again after the pidfd is open, so a process id that was reused in between
// cannot be signalled.
//
// Ending waits a grace time for the launchers to go by themselves (the launcher ends right after
// it started the tool), then sends SIGTERM, waits, then SIGKILL, waits again: every stage is
// bounded, so the whole call returns within the sum of its three deadlines.
//
// Plain POSIX, no Qt; any thread.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace restart {

// The launcher's file name in the install folder.
inline constexpr const char* kLauncherFileName = "VARENDA DodivId";

// Process ids of this install's launchers running for this user (the caller's own process
// excepted).
std::vector<pid_t> FindInstallLaunchers(const std::string& installFolder);

struct EndDeadlines {
    std::chrono::milliseconds grace{1000};  // to go by themselves
    std::chrono::milliseconds term{2000};   // after SIGTERM
    std::chrono::milliseconds kill{1000};   // after SIGKILL
};

struct EndOutcome {
    int found = 0;       // launchers of this install found at the start
    int terminated = 0;  // sent SIGTERM
    int killed = 0;      // sent SIGKILL
    bool allGone = true;
};

// Ends this install's launchers as described above.
EndOutcome EndInstallLaunchers(const std::string& installFolder, const EndDeadlines& deadlines);

}  // namespace restart
