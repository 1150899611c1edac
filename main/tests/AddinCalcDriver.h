// A Python UNO driver of a real Calc with the add-in (RSSZentiq/tests/calc/), run by the program's
// end-to-end tests while the program serves the add-in channel: its output goes to a file the
// test reads line by line, its standard input is /dev/null, and it is killed if the test ends
// first. The driver and the test talk through files in talk().
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "KXBizManager/addin/CCommManager.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"

extern char** environ;

namespace addintest {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of text that start with prefix, in order.
inline std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

class CalcDriver {
public:
    // script --oxt .. --addin .. --soffice .. --talk <talk()> [--pictures $KX_RENDER_DIR], then
    // the extra words.
    CalcDriver(const std::string& script, const std::string& oxt, const std::string& process,
               const std::string& soffice, const std::vector<std::string>& extra = {})
        : output_(talk_.file("driver.txt")) {
        std::string python = "/usr/bin/python3";
        std::vector<std::string> words = {python,  script,      "--oxt", oxt,      "--addin",
                                          process, "--soffice", soffice, "--talk", talk_.path()};
        words.insert(words.end(), extra.begin(), extra.end());
        if (const char* pictures = std::getenv("KX_RENDER_DIR")) {
            words.insert(words.end(), {"--pictures", pictures});
        }
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CalcDriver() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    CalcDriver(const CalcDriver&) = delete;
    CalcDriver& operator=(const CalcDriver&) = delete;

    bool started() const { return pid_ > 0; }
    const kxtest::TempDir& talk() const { return talk_; }
    std::string output() const { return ReadAll(output_); }
    std::vector<std::string> lines(const std::string& prefix) const {
        return LinesStarting(output(), prefix);
    }
    // True once it has printed a line starting with prefix, or has ended.
    bool said(const std::string& prefix) { return !lines(prefix).empty() || ended(); }
    bool ended() { return ended_ = ended_ || ::waitpid(pid_, &status_, WNOHANG) == pid_; }
    // It ended with exit status 0 and said "passed".
    bool passed() {
        return ended() && WIFEXITED(status_) && WEXITSTATUS(status_) == 0 &&
               !lines("passed").empty();
    }

private:
    kxtest::TempDir talk_;
    std::string output_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// The broker's admin answer (kxtest::SimBrokerInstall::Admin), asked from another thread while
// this one runs the event loop: an admin command is a Python process of its own, which takes
// seconds on a loaded machine, and this thread is the program's UI thread, which serves the
// add-in meanwhile as a running program does (a send the program leaves unanswered for 1.5 s is
// lost to the add-in).
inline std::string AdminServing(const kxtest::SimBrokerInstall& broker, const std::string& command,
                                const std::string& json, std::string* failure) {
    std::string answer;
    std::atomic<bool> done{false};
    std::thread asking([&] {
        answer = broker.Admin(command, json, failure);
        done = true;
    });
    kxtest::PumpUntil([&] { return done.load(); }, 120000);
    asking.join();
    return answer;
}

// The start every scenario shares: once the driver has Calc open, the program's add-in channel
// is made and serves, and the driver is told so (the file "broker" in talk()).
inline ::testing::AssertionResult OpenWithTheProgramServing(CalcDriver& driver) {
    if (!driver.started())
        return ::testing::AssertionFailure() << "the driver did not start";
    if (!kxtest::PumpUntil([&] { return driver.said("open"); }, 240000) || driver.ended())
        return ::testing::AssertionFailure() << "Calc did not open\n" << driver.output();
    CommManager();
    std::ofstream(driver.talk().file("broker")) << "up\n";
    return ::testing::AssertionSuccess();
}

// Answers each "ask-state <n>" of the driver with state() (the broker's record) in the file
// state-<n>, then state-<n>.done, until the driver ends; false when it outlives ten minutes.
inline bool ServeStatesUntilEnded(CalcDriver& driver, const std::function<std::string()>& state) {
    std::set<std::string> answered;
    return kxtest::PumpUntil(
        [&] {
            for (const std::string& line : driver.lines("ask-state ")) {
                const std::string number = line.substr(10);
                if (!answered.insert(number).second)
                    continue;
                std::ofstream(driver.talk().file("state-" + number)) << state();
                std::ofstream(driver.talk().file("state-" + number + ".done")) << "\n";
            }
            return driver.ended();
        },
        600000);
}

}  // namespace addintest
