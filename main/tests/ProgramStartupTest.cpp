// The program's own start-up, run in a process of its own (main-startup-probe runs the function
// main() runs, with a scripted user). A test program's main() resets the locale itself, so only a
// separate process shows what the program's start-up leaves behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kxtest/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ProcessRun {
    int exitCode = -1;  // -1: it could not start or ran past the deadline (then killed)
    std::string output;
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// Runs program (looked up in PATH when it has no '/') with the arguments and this process's
// environment with the given variables replaced, collecting standard output and error.
ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& variables,
                      std::chrono::milliseconds deadline) {
    ProcessRun run;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (variables.count(text.substr(0, text.find('='))) == 0)
            environment.push_back(text);
    }
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        run.output = program + ": " + std::strerror(spawned);
        return run;
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        pollfd ready{pipeFds[0], POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;  // the program closed its output: it ended
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) {
        // Still running at the deadline, or ending right now: a short grace, then it is killed.
        std::this_thread::sleep_for(200ms);
        if (::waitpid(pid, &status, WNOHANG) != pid) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return run;
        }
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

bool DecimalPointIsComma(const std::string& name) {
    const locale_t numbers =
        ::newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (numbers == static_cast<locale_t>(nullptr))
        return false;
    const bool comma = std::strcmp(::nl_langinfo_l(RADIXCHAR, numbers), ",") == 0;
    ::freelocale(numbers);
    return comma;
}

// A locale whose decimal point is a comma: an installed one, or de_DE.UTF-8 made with localedef
// into folder (the child then gets LOCPATH). Empty name, with the reason, when neither works.
struct CommaLocale {
    std::string name;
    std::string locpath;  // empty for an installed locale
    std::string missing;
};

CommaLocale FindOrMakeCommaLocale(const std::string& folder) {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (DecimalPointIsComma(name))
            return {name, "", ""};
    }
    const std::string made = folder + "/de_DE.UTF-8";
    const ProcessRun localedef =
        RunProcess("localedef", {"-c", "-i", "de_DE", "-f", "UTF-8", made}, {}, 60s);
    std::error_code error;
    if (localedef.exitCode < 0 || localedef.exitCode > 1 || !fs::is_directory(made, error))
        return {"", "",
                "localedef could not make de_DE.UTF-8 (the Debian package locales has its "
                "source): " +
                    localedef.output};
    return {"de_DE.UTF-8", folder, ""};
}

// Prices are read and written with a dot under a locale whose decimal point is a comma: the
// program once left the C library in the locale its Qt application took from the environment, so
// that mid prices read "1,00000" and prices "1234,00".
TEST(ProgramStartupTest, NumbersKeepTheirDotUnderACommaLocale) {
    kxtest::TempDir locales;
    const CommaLocale comma = FindOrMakeCommaLocale(locales.path());
    if (comma.name.empty())
        GTEST_SKIP() << "no locale with a decimal comma can be found or made: " << comma.missing;

    // An install folder with the shipped settings and data, and a home of its own.
    kxtest::TempDir install;
    kxtest::TempDir home;
    const fs::path shipped(KX_RESOURCES_DIR);
    fs::copy(shipped / "Data", fs::path(install.path()) / "Data", fs::copy_options::recursive);
    fs::copy(shipped / "Config", fs::path(install.path()) / "Config", fs::copy_options::recursive);
    fs::create_directory_symlink(fs::path(KX_DIST_DIR) / "Image", install.file("Image"));
    std::map<std::string, std::string> variables{{"LC_ALL", comma.name},
                                                 {"LANG", comma.name},
                                                 {"KX_PROBE_INSTALL", install.path()},
                                                 {"HOME", home.path()},
                                                 {"XDG_DATA_HOME", home.file("data")},
                                                 {"XDG_CONFIG_HOME", home.file("config")},
                                                 {"XDG_RUNTIME_DIR", home.path()},
                                                 {"QT_QPA_PLATFORM", "offscreen"}};
    if (!comma.locpath.empty())
        variables["LOCPATH"] = comma.locpath;

    const ProcessRun run = RunProcess(KX_STARTUP_PROBE, {"/OK"}, variables, 60s);
    const std::vector<std::string> lines = run.Lines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    ASSERT_TRUE(has("login")) << run.output;
    if (!has("locale-decimal-point ,"))
        GTEST_SKIP() << comma.name << " gave the program no decimal comma:\n" << run.output;
    EXPECT_TRUE(has("mid 1.00000")) << run.output;
    EXPECT_TRUE(has("price 1234.00")) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has("exit 0")) << run.output;
}

}  // namespace
