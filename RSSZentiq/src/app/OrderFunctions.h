#pragma once
// The bodies of the order functions (FXONEORDER, FXSTREAMINGORDER, FXQUICKORDER, FXIFDONEORDER,
// FXOCOORDER, FXIFDONEOCOORDER, FXMODIFYORDER, FXCANCELORDER, FXCLOSEALLPOSITION,
// FXSETOPENCLOSEINFO) and FXGETOPENCLOSEINFO, as the process runs them once Calc has shown the
// call text.
//
// Rules
// - The cell shows the call text whatever happens below.
// - Nothing more while the add-in is not connected or the program's request area is not open.
// - The input-complete gate reads the value its reference had when Calc calculated the call: TRUE
//   or a number other than 0 (truncated), or a text that reads as one, passes; anything else,
//   and an omitted reference, does nothing at all (an omitted one passed, and every
//   recalculation ordered again with no cell to set back).
// - After the gate the body runs (core OrderCalls) and the input cell is set back to 0 once
//   Calc's calculation is over, whatever the body did, so a recalculation does not order again.
// - Bodies run one at a time: a call that arrives while one runs (its window or box is open, and
//   Calc went on calculating) waits its turn; more than kMaxWaitingOrderCalls waiting, it is
//   refused with kOrderCallsBusy and its input cell set back.
// - A cell orders once per change of its input cell to TRUE. From the call that is taken until
//   the input cell is seen set back, every further call of the same cell with the same input
//   cell passing the gate (Calc calculating again before the reset arrived: a hard
//   recalculation, a macro's calculateAll) is the same order and does nothing. The reset is seen
//   when the cell is called with its input not passing, or when the input cell, read back after
//   the reset was queued (every kResetReadBackEvery, for kResetReadBackFor, never inside a
//   call), reads as not passing; a call that reached the host before that read's answer (Calc
//   calculated it with the input still TRUE while the read waited) is still the same order.
//   Past that read-back time the cell waits for a call with its input not passing.
// - FXGETOPENCLOSEINFO asks the program for the account record (request kind 20) and answers its
//   close-designation setting; without an answer it keeps the last known setting. Its calling
//   cell is kept in the cell list once (task kind kOpenCloseInfoTaskKind).
// UI thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "RSSZentiq/core/ScreenLinkItems.h"
#include "app/CVOSRSSApp.h"
#include "platform/sheet/SheetHost.h"

namespace rss {

class ProgramChannel;

inline constexpr std::size_t kMaxWaitingOrderCalls = 64;
// How often and how long an input cell is read back after its reset was queued.
inline constexpr std::chrono::milliseconds kResetReadBackEvery{200};
inline constexpr std::chrono::milliseconds kResetReadBackFor{10'000};
// FXGETOPENCLOSEINFO's request for the account record ends within this.
inline constexpr std::chrono::milliseconds kOpenCloseInfoWithin{1000};
// The task kind under which FXGETOPENCLOSEINFO's calling cell is kept.
inline constexpr uint32_t kOpenCloseInfoTaskKind = 32;
inline constexpr std::string_view kOrderCallsBusy =
    "処理待ちの注文が多すぎるため、この注文は受け付けませんでした。\n"
    "入力中の注文を終えてから、もう一度入力完了を設定してください。";

// What the bodies show the user, modally.
struct OrderUserPort {
    std::function<void(const std::string&)> showBox;   // an OK message box
    std::function<bool(const std::string&)> askYesNo;  // true: はい
    std::function<int(const std::string&, const ScreenLinkItems&)> openScreen;
};

// Whether the input-complete argument lets the call run (see Rules).
bool InputCompletePasses(const platform::sheet::Argument& reference);
// Whether an input cell's value lets a call run: TRUE, a number other than 0 (truncated), or a
// text that reads as one.
bool InputValuePasses(const platform::sheet::CellValue& value);

// The bodies as one object: the calls waiting for their turn are its state.
class OrderBodies {
public:
    OrderBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program,
                OrderUserPort port);
    ~OrderBodies();
    OrderBodies(const OrderBodies&) = delete;
    OrderBodies& operator=(const OrderBodies&) = delete;

    // The body of an order function: its call text, and the order after the gates.
    platform::sheet::CellValue Call(const std::string& function,
                                    const platform::sheet::CallContext& call);
    // FXGETOPENCLOSEINFO.
    platform::sheet::CellValue OpenCloseInfo(const platform::sheet::CallContext& call);
    std::size_t waiting() const;
    // Cells that ordered and whose input cell has not been seen set back yet.
    std::size_t awaitingReset() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Gives the application object the bodies (before its open step registers them). App, host and
// program must outlive the host's calls.
void SetOrderBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program,
                    OrderUserPort port);

}  // namespace rss
