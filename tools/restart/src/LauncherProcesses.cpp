#include "LauncherProcesses.h"

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/core/AppPath.h"

namespace restart {

namespace {

using Clock = std::chrono::steady_clock;

// The pidfd calls through syscall(2): the C library's header lacks C++ linkage.
int OpenPidFd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
void SendSignalTo(int pidFd, int signal) {
    ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0);
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// True when the process belongs to this user and runs the launcher file.
bool IsInstallLauncher(pid_t pid, const FileIdentity& launcher) {
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat owner {};
    if (::stat(folder.c_str(), &owner) != 0 || owner.st_uid != ::getuid())
        return false;
    // A process that has ended (a zombie included) has no executable any more.
    const std::optional<FileIdentity> executable = IdentityOf(folder + "/exe");
    return executable && executable->device == launcher.device &&
           executable->inode == launcher.inode;
}

// An open pidfd, closed on destruction.
class ProcessHandle {
public:
    explicit ProcessHandle(int fd) : fd_(fd) {}
    ~ProcessHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ProcessHandle(ProcessHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ProcessHandle& operator=(ProcessHandle&&) = delete;

    int fd() const { return fd_; }
    // True once the process has ended.
    bool Ended() const {
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1;
    }
    void Signal(int signal) const { SendSignalTo(fd_, signal); }

private:
    int fd_;
};

// Waits until every process has ended or the time is up; true when all ended.
bool WaitForEnd(const std::vector<ProcessHandle>& handles, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (true) {
        std::vector<pollfd> waiting;
        for (const ProcessHandle& handle : handles) {
            if (!handle.Ended())
                waiting.push_back({handle.fd(), POLLIN, 0});
        }
        if (waiting.empty())
            return true;
        // Rounded up, so the wait never ends before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // Wakes when one of them ends; the loop then looks at the others.
        ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
    }
}

}  // namespace

std::vector<pid_t> FindInstallLaunchers(const std::string& installFolder) {
    std::vector<pid_t> found;
    const std::optional<FileIdentity> launcher =
        IdentityOf(platform::JoinPath(installFolder, kLauncherFileName));
    if (!launcher)
        return found;
    struct DirCloser {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
    if (!proc)
        return found;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        if (IsInstallLauncher(static_cast<pid_t>(pid), *launcher))
            found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

EndOutcome EndInstallLaunchers(const std::string& installFolder, const EndDeadlines& deadlines) {
    EndOutcome outcome;
    const std::optional<FileIdentity> launcher =
        IdentityOf(platform::JoinPath(installFolder, kLauncherFileName));
    if (!launcher)
        return outcome;
    std::vector<ProcessHandle> handles;
    for (pid_t pid : FindInstallLaunchers(installFolder)) {
        const int fd = OpenPidFd(pid);
        if (fd < 0)
            continue;  // ended in between
        ProcessHandle handle(fd);
        // The id could have been reused between the scan and the open: the handle counts only
        // when the process it holds is still the launcher.
        if (IsInstallLauncher(pid, *launcher))
            handles.push_back(std::move(handle));
    }
    outcome.found = static_cast<int>(handles.size());
    if (handles.empty() || WaitForEnd(handles, deadlines.grace))
        return outcome;

    for (const ProcessHandle& handle : handles) {
        if (!handle.Ended()) {
            handle.Signal(SIGTERM);
            ++outcome.terminated;
        }
    }
    if (WaitForEnd(handles, deadlines.term))
        return outcome;

    for (const ProcessHandle& handle : handles) {
        if (!handle.Ended()) {
            handle.Signal(SIGKILL);
            ++outcome.killed;
        }
    }
    outcome.allGone = WaitForEnd(handles, deadlines.kill);
    return outcome;
}

}  // namespace restart
