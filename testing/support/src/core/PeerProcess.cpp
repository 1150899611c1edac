/*
 * Runs Python peer scripts as child processes for tests. A peer announces its port on standard
 * output, and the constructor reads a pipe until that line is complete, the output closes or time
 * runs out. The destructor stops the peer and reaps it. Making certificates uses the same spawn
 * function but waits for the script to finish.
 */
#include "kxtest/PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

extern char** environ;

namespace kxtest {
namespace {

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        // The pipe's ends are close-on-exec, so the child keeps only this copy as its standard
        // output.
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    }
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // No PATH search is made, so the first argument must be a path to the program.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Looks every 10 ms without blocking. True means the child has ended and been reaped, so its pid
// must not be used again.
bool WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return true;
        }
        ::usleep(10000);
    }
    return false;
}

}  // namespace

PeerProcess::PeerProcess(const std::string& script, const std::vector<std::string>& arguments) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> argv{KX_PYTHON, std::string(KX_PEERS_DIR) + "/" + script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The parent's write end is closed straight after, otherwise the read below would never see
    // the end of output when the peer exits.
    pid_ = Spawn(argv, fds[1]);
    ::close(fds[1]);
    // The wait ends when the peer prints its port or ends (its output closes). The time limit only
    // gives up on a peer that does neither: a loaded machine can take tens of seconds to start
    // an interpreter and its imports, so it is far above any sound start.
    std::string output;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < end) {
        pollfd wait{fds[0], POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop check its time limit even when the peer prints
        // nothing.
        if (::poll(&wait, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output.append(buffer, static_cast<size_t>(n));
        const auto at = output.find("PORT ");
        // A read may end inside the line. With "PORT 80" and then "81\n", waiting for the line end
        // gives 8081 and not 80.
        if (at != std::string::npos && output.find('\n', at) != std::string::npos) {
            port_ = std::atoi(output.c_str() + at + 5);
        }
    }
    ::close(fds[0]);
}

PeerProcess::~PeerProcess() {
    // Needed before kill(), where 0 or -1 would address a whole group of processes instead of one.
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // The peer gets three seconds to end by itself before it is killed; the second wait reaps it.
    if (!WaitFor(pid_, std::chrono::seconds(3))) {
        ::kill(pid_, SIGKILL);
        WaitFor(pid_, std::chrono::seconds(3));
    }
}

bool MakeTestCertificates(const std::string& dir) {
    const pid_t pid =
        Spawn({KX_PYTHON, std::string(KX_PEERS_DIR) + "/make_test_certs.py", dir}, -1);
    if (pid <= 0) {
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A script ended by a signal counts as failed, as does any exit code but 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kxtest
