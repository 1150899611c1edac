// 10,000 order messages added to the order-message pop-up (each inserted at the top of its list,
// as the pop-up shows the newest first) against appending the same 10,000 rows at the bottom of
// a plain grid with the same two columns, in one run, interleaved round by round after a warm-up
// round; min, median and max of each and the ratio of the medians are printed. The daily log is
// not written (no user is logged in), so both sides do grid work only.
//
// Goal: inserting at the top costs no more than a small factor over appending.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/popup/COrderContractDlg.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Rounds.h"
#include "kxtest/GridEnvironment.h"

namespace {

constexpr int kMessages = 10000;
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;

GridEnvironment Environment() {
    GridEnvironment env = kxtest::PlainGridEnvironment();
    env.color = [](int index, int) {
        return platform::ui::Rgb(static_cast<uint8_t>(200 + index % 50), 230, 240);
    };
    return env;
}

std::vector<tagOrderMsgInfo> Messages() {
    std::vector<tagOrderMsgInfo> messages(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        messages[i].strDateTime = "2024/01/05 10:" + std::to_string(10 + i % 50);
        messages[i].strMessage = "USD/JPY 買 新規[注文番号] " + std::to_string(100000 + i);
    }
    return messages;
}

double PopupRun(const GridEnvironment& env, const std::vector<tagOrderMsgInfo>& messages) {
    COrderContractDlg popup(nullptr, &env);
    popup.Create();
    const auto start = Clock::now();
    for (const tagOrderMsgInfo& m : messages) {
        popup.AddMsgData(&m, kOrderMsgShowNoChange);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double AppendRun(const GridEnvironment& env, const std::vector<tagOrderMsgInfo>& messages) {
    CKXGrid grid(nullptr, env);
    grid.Initialize(0, true, "");
    tagGridHeaderInfo& header = grid.SetGridHeaderInfo(1, 2);
    header.ppCells[0][0].szTitle = "日時";
    header.ppCells[0][1].szTitle = "内容";
    grid.ApplyGridHeaderInfo(false);
    grid.GetGridStyleInfo(true).nInitRows = 0;
    grid.ApplyGridStyleInfo();
    tagGridBodyInfo& body = grid.SetGridBodyInfo(1, 2);
    body.nRowHeight = 30;
    grid.ApplyGridBodyInfo(0, -1, false);
    const auto start = Clock::now();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        auto& core = grid.core();
        core.insertRows(core.rowCount() + 1, 1);
        const auto row = static_cast<uint32_t>(i);
        grid.SetCellValue(row, 0, messages[i].strDateTime, false, true, true);
        grid.SetCellValue(row, 1, messages[i].strMessage, false, true, true);
        grid.redraw();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const GridEnvironment env = Environment();
    const std::vector<tagOrderMsgInfo> messages = Messages();
    // The runs time themselves in milliseconds; the rounds keep seconds.
    kxbench::Rounds rounds("10,000 messages", "ms", 1e3);
    rounds.add("pop-up (top insert)", [&] { return PopupRun(env, messages) / 1e3; });
    rounds.add("plain grid (append)", [&] { return AppendRun(env, messages) / 1e3; });
    rounds.run(kRuns);
    rounds.print();
    rounds.printRatio("pop-up (top insert)", "plain grid (append)");
    return 0;
}
