/*
 * Runs the add-in client as a child process while this process keeps serving its event loop, then
 * makes its results readable for tests. The client's printed text can name a dump file for a
 * sequence number, and that path can be handed to the Python decoder. Failures come back as text
 * or as an empty string.
 */
#include "AddinClientRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <sstream>

#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "platform/core/QtMessagePump.h"

extern char** environ;

namespace shelltest {

std::string RunAddinClient(const std::string& script, const std::string& folder) {
    const std::string scriptFile = folder + "/script.txt";
    const std::string outputFile = folder + "/client.txt";
    if (!kxtest::WriteFile(scriptFile, script))
        return "cannot write " + scriptFile;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, scriptFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT, 0600);
    // Must follow the open of descriptor 1, so that error output lands in client.txt too.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = KX_ADDIN_CLIENT;
    std::string flag = "--out";
    std::string out = folder;
    char* argv[] = {program.data(), flag.data(), out.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0)
        return program + ": " + std::strerror(spawned);
    int status = 0;
    // The loop asks once more after the end: a child is reaped only once.
    bool reaped = false;
    // WNOHANG keeps each check from blocking, since a blocking wait would stop the loop the client
    // depends on.
    const bool ended = platform::RunEventLoopUntil(
        [&] { return reaped = reaped || ::waitpid(pid, &status, WNOHANG) == pid; },
        std::chrono::seconds(30));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // status is filled in only when the loop reaped the child, so the deadline case is tested
    // first.
    const std::string end = !ended              ? "killed at the deadline"
                            : WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                                : "signal " + std::to_string(WTERMSIG(status));
    return kxtest::ReadFile(outputFile) + end + "\n";
}

std::map<std::string, std::string> DecodeAddinReply(const std::string& what,
                                                    const std::string& dumpFile) {
    const kxtest::PythonResult result =
        kxtest::runPython({KX_ADDIN_DECODER, KX_PEERS_DIR, what, dumpFile}, "");
    std::map<std::string, std::string> fields;
    if (result.exitCode != 0)
        fields["error"] = result.output + result.errors;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Only the first '=' splits, so "a=b=c" gives "a" the value "b=c"; lines without one are
        // skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

std::string AddinReplyFile(const std::string& clientOutput, int sequence) {
    // The trailing blank keeps sequence 1 from matching "seq=12".
    const std::string key = "REPLY seq=" + std::to_string(sequence) + " ";
    const auto at = clientOutput.find(key);
    if (at == std::string::npos)
        return {};
    const auto file = clientOutput.find("file=", at);
    const auto end = clientOutput.find('\n', at);
    // A "file=" beyond the line's end belongs to a later line.
    if (file == std::string::npos || file > end)
        return {};
    // For "REPLY seq=3 file=/t/a", file is 12 and end 21, so 4 characters from 17 are taken.
    return clientOutput.substr(file + 5, end - file - 5);
}

}  // namespace shelltest
