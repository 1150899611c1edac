#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BrokerStandIn.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "kxtest/PythonRunner.h"

// POSIX leaves this declaration to the program; handing it to posix_spawn gives the client the
// environment of this process.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Runs kx-addin-client with the script while this process serves it; its output lines.
std::vector<std::string> RunAddinClient(const std::string& script, const std::string& out) {
    const std::string scriptFile = out + "/script.txt";
    // The temporary stream closes at the end of the statement, so the script is flushed to disk
    // before the child opens it as standard input.
    std::ofstream(scriptFile) << script;
    int pipeFds[2];
    // Both pipe ends close on exec. The copy that adddup2 places on descriptor 1 does not carry
    // the flag, so the child keeps just its standard output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, scriptFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    std::string program = KX_ADDIN_CLIENT;
    std::string flag = "--out";
    std::string folder = out;
    // posix_spawn takes pointers to non-const char, hence the three local strings, which have to
    // outlive the call; the null pointer ends the list.
    char* argv[] = {program.data(), flag.data(), folder.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return {};
    }
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    // The pipe is non-blocking from here on: read returns -1 when nothing is waiting, which ends
    // the loop in the lambda and lets the event loop go on serving the client.
    std::string output;
    const auto read = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
    };
    bool ended = false;
    // A blocking waitpid here would stop the event loop, and the client would wait for answers
    // that nobody gives.
    platform::RunEventLoopUntil(
        [&] {
            // Draining on each turn keeps the pipe from filling up, which would block the client
            // in its write and keep it from ending.
            read();
            // Once waitpid has reaped the child the pid is no longer ours, so the short circuit
            // keeps it from being waited for again.
            ended = ended || ::waitpid(pid, nullptr, WNOHANG) == pid;
            return ended;
        },
        60s);
    // After 60 seconds without an exit the child is killed and reaped; whatever it printed until
    // then is still returned.
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // The client may write between the last drain and its exit, so the rest is collected before
    // the pipe closes.
    read();
    ::close(pipeFds[0]);
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The independent decoder's key=value lines for a reply-area dump.
std::map<std::string, std::string> Decode(const std::string& what, const std::string& file) {
    const kxtest::PythonResult result =
        kxtest::runPython({KX_ADDIN_DECODER, KX_PEERS_DIR, what, file}, "");
    std::map<std::string, std::string> fields;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first equals sign, so a value may contain more of them. Lines without one
        // are dropped, and a repeated key keeps its last value.
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            fields[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    // A failed decoder run is appended to the "error" entry, behind any error the decoder printed
    // itself, so the count assertions can show it.
    if (result.exitCode != 0) {
        fields["error"] += " exit " + std::to_string(result.exitCode) + " " + result.errors;
    }
    return fields;
}

// The add-in process and the test client kx-addin-client ask the same program the connection's
// questions; what the process keeps equals what the independent layout decoder reads from the
// client's dumps of the same answers.
TEST(DecodeAlike, TheProcessAndTheTestClientReadTheSameAnswers) {
    rsstest::ChannelTestProcess process;
    ASSERT_NE(process.channel(), nullptr) << process.error();
    kxtest::TempDir out;
    rsstest::BrokerStandIn broker(*process.channel(), out.path());
    broker.account.loginId = "demo001";
    broker.account.isFifo = "0";
    broker.AddProduct("USD/JPY", 3, "0.001");
    // The last product carries a non-ASCII name, so the comparison of last.productName also covers
    // the text encoding.
    broker.AddProduct("EUR/USD", 5, "0.00001").productName = "ユーロ/米ドル";
    broker.AddOrder("ORD1", "USD/JPY");
    broker.AddOrder("ORD2", "EUR/USD").orderPrice = "1.08123";
    broker.AddPosition("C1", "USD/JPY", "3", 2);
    // As the last position this one has a quote currency of USD, which the comparison below
    // expects to find as USD/JPY in the process.
    broker.AddPosition("C2", "EUR/USD", "1", 5, "USD");
    broker.relays.push_back(std::make_unique<CRelayOrderInfo>());
    broker.relays.back()->searchRelayOrderId = "R1";
    broker.relays.back()->cOrderId = "ORD9";

    const std::vector<std::string> lines =
        RunAddinClient("req 20\nreq 98\nreq 23\nreq 22\nreq 30\nquit\n", out.path());
    std::map<std::string, std::string> files;  // kind -> dump
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        std::map<std::string, std::string> fields;
        words >> word;
        if (word != "SENT") {
            continue;
        }
        while (words >> word) {
            const auto eq = word.find('=');
            // For a word without an equals sign eq is npos, so substr takes the whole word as the
            // key and the value is empty.
            fields[word.substr(0, eq)] = eq == std::string::npos ? "" : word.substr(eq + 1);
        }
        files[fields["kind"]] = fields["file"];
    }
    // Files are keyed by kind, so five entries mean that five different kinds were reported as
    // sent.
    ASSERT_EQ(files.size(), 5u) << testing::PrintToString(lines);

    // Declared before the window that is built with it, so it is destroyed after the window.
    rss::CMasterManager master;
    rss::CCommWnd window(*process.channel(), master);
    ASSERT_TRUE(window.OpenChannel().ok());
    for (const uint32_t kind : {20u, 98u, 23u, 22u, 30u}) {
        rss::CCommWnd::Request request;
        request.kind = kind;
        ASSERT_TRUE(window.SendRequest(request).ok()) << kind;
    }

    auto account = Decode("20", files["20"]);
    EXPECT_EQ(account["first.loginId"], window.LoginId());
    EXPECT_EQ(account["first.isFifo"], window.IsAutoNetting() ? "1" : "0");

    auto products = Decode("98", files["98"]);
    // The counts have to agree first, otherwise "last" could mean different rows on the two sides.
    ASSERT_EQ(products["count"], std::to_string(master.GetAllCurrencyInfo().size()))
        << products["error"];
    const tagRSS_MASTER_INFO& last = *master.GetAllCurrencyInfo().back();
    EXPECT_EQ(products["last.currencyPair"], rss::SymbolOf(last));
    EXPECT_EQ(products["last.productName"], GetRssText(last.productName));
    EXPECT_EQ(products["last.decimals"], std::to_string(last.priceDecimals));

    auto positions = Decode("23", files["23"]);
    ASSERT_EQ(positions["count"], std::to_string(window.Positions().size())) << positions["error"];
    EXPECT_EQ(positions["first.cContractId"], GetRssText(window.Positions().front().contractId));
    EXPECT_EQ(positions["last.noSettledAmount"],
              GetRssText(window.Positions().back().noSettledAmount));
    // The process keeps the yen pair of the quote currency the program sends.
    EXPECT_EQ(positions["last.quoteCurrency"] + "/JPY",
              GetRssText(window.Positions().back().quoteCurrency));

    auto orders = Decode("22", files["22"]);
    ASSERT_EQ(orders["count"], std::to_string(window.Orders().size())) << orders["error"];
    EXPECT_EQ(orders["first.cOrderId"], GetRssText(window.Orders().front().cOrderId));
    // Only the second order was given the price 1.08123, so this also shows that the row step from
    // the first order to the last is right.
    EXPECT_EQ(orders["last.orderPrice"], GetRssText(window.Orders().back().orderPrice));
    EXPECT_EQ(orders["last.currencyPair"], GetRssText(window.Orders().back().currencyPair));

    auto relays = Decode("30", files["30"]);
    ASSERT_EQ(relays["count"], std::to_string(window.RelayOrders().size())) << relays["error"];
    EXPECT_EQ(relays["first.cOrderId"], GetRssText(window.RelayOrders().front().cOrderId));
    EXPECT_EQ(relays["first.searchRelayOrderId"],
              GetRssText(window.RelayOrders().front().searchRelayOrderId));
}

}  // namespace
