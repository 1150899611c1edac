// The spreadsheet add-in end to end: the program, logged in against the simulated broker in this
// process, serves the add-in channel while a Python UNO driver (RSSZentiq/tests/calc/
// addin_end_to_end.py) runs the add-in process under test control and headless Calc with the
// extension, presses 接続, and sees the program's end disconnect the process. Without Calc, the
// process ends with the program.

#include "ProgramBrokerFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "startup/CInitProgressDialog.h"

extern char** environ;

namespace {

using AddinCalcEndToEnd = programtest::ProgramBrokerTest;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line of the driver's output that starts with prefix; empty when there is none yet.
std::string LineStarting(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    return {};
}

TEST_F(AddinCalcEndToEnd, Connect) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_E2E_DRIVER)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    // The demo customer's positions, working orders and relay orders, played into the broker.
    std::string failure;
    broker_->Admin("portfolio", "{}", &failure);
    ASSERT_EQ(failure, "");
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));

    kxtest::TempDir talk;
    const std::string output = talk.file("driver.txt");
    std::string python = "/usr/bin/python3";
    std::vector<std::string> words = {python,    KX_RSS_E2E_DRIVER, "--oxt",     KX_RSS_OXT,
                                      "--addin", KX_RSS_PROCESS,    "--soffice", KX_SOFFICE,
                                      "--talk",  talk.path()};
    // With KX_RENDER_DIR set, the sheet as Calc shows it at the end, for people to look at.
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
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t driver = -1;
    const int spawned =
        posix_spawn(&driver, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    int status = 0;
    bool reaped = false;
    auto driverEnded = [&] {
        return reaped = reaped || ::waitpid(driver, &status, WNOHANG) == driver;
    };
    struct KillAtEnd {
        pid_t pid;
        bool& reaped;
        ~KillAtEnd() {
            if (!reaped) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } killAtEnd{driver, reaped};
    auto said = [&](const std::string& prefix) {
        return !LineStarting(ReadAll(output), prefix).empty() || driverEnded();
    };

    // The process opened before the program's add-in broker served: 未接続. Now it serves.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("open"); }, 240000)) << ReadAll(output);
    ASSERT_FALSE(reaped) << ReadAll(output);
    CommManager();
    std::ofstream(talk.file("broker")) << "up\n";

    // 接続: the process holds the program's account, products, orders, positions and relay
    // orders.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("held "); }, 120000)) << ReadAll(output);
    const std::string held = LineStarting(ReadAll(output), "held ");
    ASSERT_FALSE(held.empty()) << ReadAll(output);
    std::istringstream fields(held);
    std::string word, account;
    std::map<std::string, size_t> counts;
    fields >> word >> word >> account;
    for (std::string name; fields >> name;) {
        fields >> counts[name];
    }
    EXPECT_EQ(account, LoginInfoManager()->GetLoginID()) << held;
    EXPECT_EQ(counts["products"], MasterManager()->GetAllCurrencyInfo()->size()) << held;
    EXPECT_GT(counts["orders"], 0u) << held;
    // Every open position the broker holds for the customer (settled ones keep an amount of 0),
    // one row each.
    const QJsonObject state =
        QJsonDocument::fromJson(QByteArray::fromStdString(broker_->Admin(
                                    "state", R"({"loginId": "zq100001"})", &failure)))
            .object();
    size_t open = 0;
    for (const QJsonValue& contract : state.value("contracts").toArray()) {
        open += contract.toObject().value("amount").toDouble() > 0 ? 1 : 0;
    }
    EXPECT_EQ(counts["positions"], open) << held;
    EXPECT_GT(counts["positions"], 0u) << held;
    EXPECT_GT(counts["relays"], 0u) << held;

    // The program's end sends its closing notice: the process shows 未接続.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("await-end"); }, 120000)) << ReadAll(output);
    app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(ended);
    ASSERT_TRUE(kxtest::PumpUntil(driverEnded, 120000)) << ReadAll(output);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(output);
    EXPECT_FALSE(LineStarting(ReadAll(output), "passed").empty()) << ReadAll(output);
    EXPECT_EQ(app.ExitInstance(), 0);
#endif
}

// The add-in process under test control without Calc: its output goes to a file, its standard
// input is a pipe the test holds (closing it ends the process, so a failed test leaves nothing).
class AddinProcess {
public:
    AddinProcess(const std::string& program, const kxtest::TempDir& folder,
                 std::vector<std::string> extra)
        : output_(folder.file("addin.txt")) {
        std::vector<std::string> words = {program, "--test-control", "--socket",
                                          folder.file("addin.sock")};
        words.insert(words.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
    }
    ~AddinProcess() {
        if (input_ >= 0) {
            ::close(input_);
        }
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    void command(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    std::string output() const { return ReadAll(output_); }
    bool said(const std::string& prefix) const { return !LineStarting(output(), prefix).empty(); }
    // True once the process has ended; its exit status then in status().
    bool ended() { return ended_ = ended_ || ::waitpid(pid_, &status_, WNOHANG) == pid_; }
    int status() const { return status_; }

private:
    std::string output_;
    pid_t pid_ = -1;
    int input_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// A process the program serves and no Calc links to ends by itself when the program ends (its
// closing notice); one that never connects and sees no Calc ends after its idle limit.
TEST_F(AddinCalcEndToEnd, WithoutCalcTheProcessEndsWithTheProgram) {
#if !defined(KX_RSS_PROCESS)
    GTEST_SKIP() << "no add-in process in this build";
#else
    InitProgress progress;
    CKXMainApp app({"/OK"});
    bool loaded = false;
    bool ended = false;
    ASSERT_NO_FATAL_FAILURE(StartProgram(app, progress, loaded, ended));
    CommManager();

    kxtest::TempDir folder;
    AddinProcess addin(KX_RSS_PROCESS, folder, {});
    ASSERT_TRUE(addin.started());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return addin.said("listening") || addin.ended(); }, 60000))
        << addin.output();
    // It opened connected: the program served when it started.
    addin.command("state");
    ASSERT_TRUE(kxtest::PumpUntil([&] { return addin.said("state ") || addin.ended(); }, 60000))
        << addin.output();
    EXPECT_EQ(LineStarting(addin.output(), "state "),
              "state ConnectionStatus 1 SetOrderEnable 0 MessageShowOnOff 1");

    app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(ended);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return addin.ended(); }, 60000)) << addin.output();
    EXPECT_TRUE(WIFEXITED(addin.status()) && WEXITSTATUS(addin.status()) == 0) << addin.output();
    EXPECT_TRUE(addin.said("ending")) << addin.output();
    EXPECT_EQ(app.ExitInstance(), 0);

    // The program is gone: a process that cannot connect and sees no Calc waits its idle limit.
    kxtest::TempDir later;
    AddinProcess idle(KX_RSS_PROCESS, later, {"--idle-limit", "1"});
    ASSERT_TRUE(idle.started());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return idle.said("listening") || idle.ended(); }, 60000))
        << idle.output();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return idle.ended(); }, 60000)) << idle.output();
    EXPECT_TRUE(WIFEXITED(idle.status()) && WEXITSTATUS(idle.status()) == 0) << idle.output();
    EXPECT_TRUE(idle.said("ending")) << idle.output();
#endif
}

}  // namespace
