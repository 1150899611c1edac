#pragma once
// The add-in broker against the simulated broker: an install folder whose settings point at it,
// the bridge logged in as "tr01" with the managers' start-up data, the broker window created in
// a private IPC folder, and the add-in's side run as a process of its own (kx-addin-client)
// while this process's event loop serves it. Reply dumps are read by the independent decoder
// (testing/peers/addin_layout.py through testing/addin-client/decode_reply.py).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/FixedText.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/MappedMessage.h"

extern char** environ;

namespace commtest {

// A fixed-size structure as the client's hex payload.
template <typename T>
std::string Hex(const T& value) {
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    std::string out;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

inline std::string HexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// One printed line of the client: its first word and its key=value words.
struct Event {
    std::string kind;
    std::map<std::string, std::string> fields;
    std::string operator[](const std::string& key) const {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    }
};

inline Event ParseEvent(const std::string& line) {
    Event event;
    std::istringstream words(line);
    words >> event.kind;
    for (std::string word; words >> word;) {
        const auto eq = word.find('=');
        if (eq != std::string::npos)
            event.fields[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return event;
}

struct ClientRun {
    int exitCode = -1;  // -1: still running at the deadline (then killed)
    std::vector<Event> events;
    std::string output;
    std::vector<Event> Of(const std::string& kind) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
};

// key=value lines of the decoder for one dump; "error" holds a layout fault.
inline std::map<std::string, std::string> Decode(const std::string& what, const std::string& file,
                                                 const std::string& extra = "") {
    std::vector<std::string> arguments{KX_ADDIN_DECODER, KX_PEERS_DIR, what, file};
    if (!extra.empty())
        arguments.push_back(extra);
    const kxtest::PythonResult result = kxtest::runPython(arguments, "");
    std::map<std::string, std::string> fields;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (result.exitCode != 0 && fields.count("error") == 0)
        fields["error"] = "decoder exit " + std::to_string(result.exitCode) + ": " + result.errors;
    return fields;
}

class CommManagerTest : public ::testing::Test {
protected:
    virtual std::string GatewayScript() const { return "{}"; }
    // Runs after the install folder is laid out, before the communication stack is built.
    virtual void BeforeComm() {}

    void SetUp() override {
        kxtest::TestApp();
        ::setenv("XDG_RUNTIME_DIR", ipc_.path().c_str(), 1);
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_,
            std::vector<std::string>{"ErrorMessage.dat", "CodeInfo.dat", "DDEItemInfo.dat",
                                     "SoundInfo.ini", "gwmessagedef.txt", "SystemErrors.txt",
                                     "ChartProduct.ini"},
            GatewayScript());
        ASSERT_EQ("", broker_->error());
        platform::SetAppPathForTesting(app_.path());
        BeforeComm();
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn());
        LoginInfoManager()->RequestAccountInfo(false, true);
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
    }

    void TearDown() override {
        DestroyCommManager();
        kxtest::EndBrokerSession();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    // The managers' lists as the start-up load leaves them.
    void LoadLists(bool orders = true) {
        if (orders) {
            OrderInfoManager()->RequestOrderInfo(false, "0");
            OrderInfoManager()->RequestRelayOrderInfo(false, "0");
        }
        PositionManager()->RequestPositionInfo(false, "0");
        PositionManager()->RequestMarginInfoData(false);
    }

    // Runs the client with the script while this process serves it; onEvent sees every line as
    // it arrives, and onPoll runs at every turn of the event loop meanwhile (for a test that
    // waits on something without holding up this process's own work). Killed after the deadline.
    ClientRun RunClient(const std::string& script,
                        const std::function<void(const Event&)>& onEvent = {},
                        std::chrono::seconds deadline = std::chrono::seconds(60),
                        const std::function<void()>& onPoll = {}) {
        ClientRun run;
        const std::string scriptFile = out_.file("script-" + std::to_string(++runs_) + ".txt");
        std::ofstream(scriptFile) << script;
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return run;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, scriptFile.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        std::string program = KX_ADDIN_CLIENT;
        std::string flag = "--out";
        std::string folder = out_.path();
        char* argv[] = {program.data(), flag.data(), folder.data(), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (spawned != 0) {
            ::close(pipeFds[0]);
            return run;
        }
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        std::string pending;
        bool ended = false;
        const auto readLines = [&] {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                pending.append(buffer, static_cast<std::size_t>(n));
            }
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                run.output += line + "\n";
                run.events.push_back(ParseEvent(line));
                if (onEvent)
                    onEvent(run.events.back());
            }
        };
        platform::RunEventLoopUntil(
            [&] {
                readLines();
                if (onPoll)
                    onPoll();
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                }
                return ended;
            },
            deadline);
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        readLines();
        ::close(pipeFds[0]);
        return run;
    }

    // The replies of a run by sequence number.
    static std::map<std::string, Event> RepliesBySeq(const ClientRun& run) {
        std::map<std::string, Event> out;
        for (const Event& e : run.Of("REPLY"))
            out[e["seq"]] = e;
        return out;
    }

    // True once the broker has taken the push channel's price topics of the product
    // ("SPOT_USD/JPY"); a price set before reaches nobody. The channel may still be connecting
    // when an add-in's request is answered, and then sends its topics from this process's event
    // loop: wait for them between turns of the loop (RunClient's onPoll), never inside a handler.
    bool PriceTopicsReached(const std::string& productId) const {
        return kxtest::ReadFile(app_.file("push.jsonl")).find("tradeprice." + productId) !=
               std::string::npos;
    }

    std::string Admin(const std::string& command, const std::string& json) {
        std::string failure;
        const std::string answer = broker_->Admin(command, json, &failure);
        EXPECT_EQ("", failure);
        return answer;
    }

    kxtest::TempDir ipc_;
    kxtest::TempDir app_;
    kxtest::TempDir out_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    // The main frame's window: counts the re-login messages it is sent.
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        reloginPosts_ += m.message == WM_KX_RELOGIN ? 1 : 0;
        return platform::MessageResult(0);
    }};
    int reloginPosts_ = 0;
    CPriceInfoTable prices_;
    std::string reloginText_;
    int runs_ = 0;
};

}  // namespace commtest
