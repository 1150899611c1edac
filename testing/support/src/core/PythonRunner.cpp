/*
 * Runs Python once with the given arguments and input and collects its exit code, output and
 * errors. The three standard streams are temporary files, not pipes, so a child that writes a lot
 * can't block on a full pipe while the parent only waits. The input is written before the start,
 * and the results are read after the child has ended or been killed.
 */
#include "kxtest/PythonRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "kxtest/TempDir.h"

extern char** environ;

namespace kxtest {

namespace {

// An empty file under /tmp for one of the child's standard streams, removed on destruction.
struct TempFile {
    std::string path;
    TempFile() {
        char name[] = "/tmp/kx-python-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            // Only the name is needed, as the child opens the file itself. If no file could be
            // made, path stays empty and nothing is removed later.
            close(fd);
            path = name;
        }
    }
    ~TempFile() {
        if (!path.empty()) {
            unlink(path.c_str());
        }
    }
};

}  // namespace

PythonResult runPython(const std::vector<std::string>& arguments, const std::string& input,
                       std::chrono::seconds deadline) {
    PythonResult result;
    TempFile in, out, err;
    {
        // The inner block closes the stream, which flushes the input to disk before the child
        // opens it.
        std::ofstream f(in.path, std::ios::binary);
        f << input;
    }
    std::vector<std::string> args{KX_PYTHON};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        // These point into the strings of args, which must not change until the child is started.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.path.c_str(), O_WRONLY | O_TRUNC, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not -1. No child exists in this case, so there
    // is nothing to wait for.
    if (spawned != 0) {
        result.errors = "cannot start " + args[0];
        return result;
    }
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // An exit code of 3 is returned as 3; a child ended by a signal gives -1.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // A blocking wait is fine here because SIGKILL can't be ignored, and it reaps the
            // child.
            waitpid(pid, &status, 0);
            result.errors = "python did not finish in time\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.output = ReadFile(out.path);
    // Appended, so a time-out message stays in front of whatever Python wrote before it was
    // killed.
    result.errors += ReadFile(err.path);
    return result;
}

}  // namespace kxtest
