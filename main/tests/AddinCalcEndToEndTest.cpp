// The spreadsheet add-in end to end: the program, logged in against the simulated broker in this
// process, serves the add-in channel while a Python UNO driver (RSSZentiq/tests/calc/
// addin_end_to_end.py) runs the add-in process under test control and headless Calc with the
// extension, presses 接続, and sees the program's end disconnect the process. Without Calc, the
// process ends with the program.

#include "AddinCalcDriver.h"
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

#include <algorithm>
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

extern char** environ;

namespace {

using AddinCalcEndToEnd = programtest::ProgramBrokerTest;

using addintest::ReadAll;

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

// Every line of the driver's output that starts with prefix, without the prefix.
std::vector<std::string> LinesStarting(const std::string& output, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line.substr(prefix.size()));
        }
    }
    return found;
}

// A table the driver printed: rows of texts.
std::vector<std::vector<std::string>> TableOf(const std::string& json) {
    std::vector<std::vector<std::string>> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(QByteArray::fromStdString(json)).array()) {
        auto& line = rows.emplace_back();
        for (const QJsonValue& text : row.toArray()) {
            line.push_back(text.toString().toStdString());
        }
    }
    return rows;
}

// The side as the tables show it.
std::string SideText(const QString& side) {
    return side == "3" ? "買" : side == "1" ? "売" : side.toStdString();
}

TEST_F(AddinCalcEndToEnd, Connect) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_E2E_DRIVER)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    // The demo customer's positions, working orders and relay orders, played into the broker.
    std::string failure;
    broker_->Admin("portfolio", "{}", &failure);
    ASSERT_EQ(failure, "");
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));

    addintest::CalcDriver driver(KX_RSS_E2E_DRIVER, KX_RSS_OXT, KX_RSS_PROCESS, KX_SOFFICE);
    auto output = [&] { return driver.output(); };
    auto said = [&](const std::string& prefix) { return driver.said(prefix); };
    // The process opened before the program's add-in broker served: 未接続. Now it serves.
    ASSERT_TRUE(addintest::OpenWithTheProgramServing(driver));

    // 接続: the process holds the program's account, products, orders, positions and relay
    // orders.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("held "); }, 120000)) << output();
    const std::string held = LineStarting(output(), "held ");
    ASSERT_FALSE(held.empty()) << output();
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
        QJsonDocument::fromJson(QByteArray::fromStdString(addintest::AdminServing(
                                    *broker_, "state", R"({"loginId": "zq100001"})", &failure)))
            .object();
    size_t open = 0;
    for (const QJsonValue& contract : state.value("contracts").toArray()) {
        open += contract.toObject().value("amount").toDouble() > 0 ? 1 : 0;
    }
    EXPECT_EQ(counts["positions"], open) << held;
    EXPECT_GT(counts["positions"], 0u) << held;
    EXPECT_GT(counts["relays"], 0u) << held;

    // The program's end sends its closing notice: the process shows 未接続.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("await-end"); }, 120000)) << output();
    program.app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(program.ended);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.ended(); }, 120000)) << output();
    EXPECT_TRUE(driver.passed()) << output();
    EXPECT_EQ(program.app.ExitInstance(), 0);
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
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));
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

    program.app.GetMainFrame()->ExitProgram();
    EXPECT_TRUE(program.ended);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return addin.ended(); }, 60000)) << addin.output();
    EXPECT_TRUE(WIFEXITED(addin.status()) && WEXITSTATUS(addin.status()) == 0) << addin.output();
    EXPECT_TRUE(addin.said("ending")) << addin.output();
    EXPECT_EQ(program.app.ExitInstance(), 0);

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

// The position and order tables in Calc follow the broker: FXPOSITIONINFO and FXORDERINFO columns
// (symbol, side, amount, number, price) equal the broker's state and end with ***END***; a price
// that fills a working limit order moves it from the order table to the positions through the
// program's notices, the rows below the shorter table blanked; FXORDERINFODETAIL writes a
// working order's history, and an unknown order number gets its message box and asks nothing.
TEST_F(AddinCalcEndToEnd, Tables) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_E2E_DRIVER)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    std::string failure;
    broker_->Admin("portfolio", "{}", &failure);
    ASSERT_EQ(failure, "");
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));

    addintest::CalcDriver driver(KX_RSS_E2E_DRIVER, KX_RSS_OXT, KX_RSS_PROCESS, KX_SOFFICE,
                                 {"--scenario", "tables"});
    auto output = [&] { return driver.output(); };
    auto said = [&](const std::string& prefix, size_t times = 1) {
        return LinesStarting(output(), prefix).size() >= times || driver.ended();
    };
    ASSERT_TRUE(addintest::OpenWithTheProgramServing(driver));

    const std::string login = LoginInfoManager()->GetLoginID();
    auto state = [&] {
        return QJsonDocument::fromJson(
                   QByteArray::fromStdString(addintest::AdminServing(
                       *broker_, "state", "{\"loginId\": \"" + login + "\"}", &failure)))
            .object();
    };
    // The tables the driver read last against the broker's state: the open positions by pair
    // and side (the program's position rows carry no contract number from this broker), the
    // orders the program lists (working and waiting) by number, pair and side.
    auto checkTables = [&](const QJsonObject& now) {
        ASSERT_FALSE(LinesStarting(output(), "positions ").empty()) << output();
        ASSERT_FALSE(LinesStarting(output(), "orders ").empty()) << output();
        const auto positions = TableOf(LinesStarting(output(), "positions ").back());
        const auto orders = TableOf(LinesStarting(output(), "orders ").back());
        std::vector<std::pair<std::string, std::string>> expectedPositions, shownPositions;
        for (const QJsonValue& value : now.value("contracts").toArray()) {
            const QJsonObject contract = value.toObject();
            if (contract.value("amount").toDouble() > 0) {
                expectedPositions.emplace_back(contract.value("product").toString().toStdString(),
                                               SideText(contract.value("side").toString()));
            }
        }
        for (const auto& row : positions) {
            ASSERT_EQ(row.size(), 5u);
            shownPositions.emplace_back("SPOT_" + row[0], row[1]);
        }
        std::sort(expectedPositions.begin(), expectedPositions.end());
        std::sort(shownPositions.begin(), shownPositions.end());
        EXPECT_EQ(shownPositions, expectedPositions) << output();
        std::map<std::string, std::pair<std::string, std::string>> expected, shown;
        for (const QJsonValue& value : now.value("orders").toArray()) {
            const QJsonObject order = value.toObject();
            const QString status = order.value("status").toString();
            if (status == "0" || status == "1" || status == "4" || status == "5" || status == "6") {
                expected[order.value("orderId").toString().toStdString()] = {
                    order.value("product").toString().toStdString(),
                    SideText(order.value("side").toString())};
            }
        }
        for (const auto& row : orders) {
            ASSERT_EQ(row.size(), 6u);
            shown[row[3]] = {"SPOT_" + row[0], row[1]};
        }
        EXPECT_EQ(shown, expected) << output();
    };

    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("tables"); }, 240000)) << output();
    ASSERT_FALSE(driver.ended()) << output();
    const QJsonObject before = state();
    ASSERT_NO_FATAL_FAILURE(checkTables(before));
    EXPECT_GT(LinesStarting(output(), "positions ").size(), 0u);

    // A working new limit order of a yen pair, filled by a bid a yen past its price.
    std::string filled, product, bid;
    for (const auto& row : TableOf(LinesStarting(output(), "orders ").back())) {
        for (const QJsonValue& value : before.value("orders").toArray()) {
            const QJsonObject order = value.toObject();
            if (filled.empty() && order.value("orderId").toString().toStdString() == row[3] &&
                order.value("status").toString() == "0" && order.value("type").toString() == "0" &&
                order.value("composite").toString() == "0" && row[5] == "新規" &&
                row[0].ends_with("/JPY") && !row[4].empty()) {
                filled = row[3];
                product = order.value("product").toString().toStdString();
                const double price = std::stod(row[4]);
                const size_t dot = row[4].find('.');
                const int decimals =
                    dot == std::string::npos ? 0 : static_cast<int>(row[4].size() - dot - 1);
                std::ostringstream text;
                text.setf(std::ios::fixed);
                text.precision(decimals);
                text << (order.value("side").toString() == "3" ? price - 1 : price + 1);
                bid = text.str();
            }
        }
    }
    ASSERT_FALSE(filled.empty()) << "no working new limit order of a yen pair\n" << output();
    addintest::AdminServing(*broker_, "price",
                            "{\"product\": \"" + product + "\", \"bid\": \"" + bid + "\"}",
                            &failure);
    ASSERT_EQ(failure, "");
    std::ofstream(driver.talk().file("priced")) << filled << "\n";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("orders ", 2); }, 240000)) << output();
    ASSERT_FALSE(driver.ended()) << output();
    const QJsonObject after = state();
    ASSERT_NO_FATAL_FAILURE(checkTables(after));

    // The working order's history rows; the unknown order's box, and no request for it.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return said("refused "); }, 240000)) << output();
    ASSERT_FALSE(LinesStarting(output(), "detail ").empty()) << output();
    ASSERT_FALSE(LinesStarting(output(), "refused ").empty()) << output();
    const QJsonArray detail =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(LinesStarting(output(), "detail ").back()))
            .array();
    ASSERT_EQ(detail.size(), 2);
    const auto history = TableOf(QJsonDocument(detail[1].toArray()).toJson().toStdString());
    ASSERT_FALSE(history.empty()) << output();
    for (const auto& row : history) {
        EXPECT_EQ(row[0], detail[0].toString().toStdString()) << output();
        EXPECT_FALSE(row[1].empty()) << output();
    }
    EXPECT_EQ(LinesStarting(output(), "refused ").back(),
              "注文状況が未約定の注文受付番号を入力してください。");
    for (const std::string& request : broker_->Requests("reference/GetOrderStateHistory")) {
        EXPECT_EQ(request.find("9999999999"), std::string::npos) << request;
    }
    EXPECT_FALSE(broker_->Requests("reference/GetOrderStateHistory").empty());

    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.ended(); }, 120000)) << output();
    EXPECT_TRUE(driver.passed()) << output();
    EndProgram(program);
#endif
}

}  // namespace
