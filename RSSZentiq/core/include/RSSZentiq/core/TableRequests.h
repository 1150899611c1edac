#pragma once
// The history and market table functions' questions (FXORDERHISTORYINFO kind 24,
// FXEXECUTIONHISTORYINFO 25, FXMARKETINFO2 and FXMARKETINFO2AUTO 28, FXHISTORICALRATEDATA and
// FXHISTORICALRATEDATAAUTO 29), the request blocks they send, and the automatic refresh of the
// AUTO forms: one timer per calling cell, the cells that shared its request riding on it, and
// the requests asked again for a formula the user entered again.
//
// Rules
// - The symbol is trimmed for the check, the argument texts and the blocks alike (a leading
//   blank never reaches the program as part of the symbol). Each block is zero-filled and every
//   text is cut to its field with its terminating zero; the blocks are built from the task's
//   argument texts, so a re-request sends what the first request sent.
// - Dates are the days of converted date arguments, written "%04d%02d%02d". A range whose first
//   day is after its last is refused at once with message 0016 and nothing is sent.
// - Coded arguments: trimmed, full-width spaces removed, then the code of the category (empty when
//   unknown, without a message); SummaryType and RateType are coded from the text as written and
//   an empty or unknown one is refused (7001 / 9998 with its label).
// - Interval: the leading decimal digits of its text are seconds, at most 86,400 (a day; a longer
//   text counts as a day, never overflowing); below 10 is refused. An AUTO call that is refused
//   (an interval below 10, an empty item, any complaint) stops the cell's automatic refresh.
// - A cell's table is not asked again while its arguments and item are unchanged, no Refresh
//   runs and its display area's first cell shows a value (neither empty nor an error).
// - Automatic refresh: a timer (id = the answered request's sequence + 20000, period = the
//   cell's interval) starts when an "OK" answer of an AUTO cell was written; an "NG" answer
//   starts none. A request whose answer never comes (its deadline passed) restarts the timer. A
//   tick asks again while the cell's sheet is shown (the active sheet of a view of an open
//   document); otherwise it waits for the next tick. A tick that finds the cell no longer holding
//   its function (and no request pending) ends the cell's record and timer.
// - Cells that shared a request ride on the timer of the cell whose request it was; a rider that
//   asks on its own (its interval changed, a Refresh run) leaves that timer, which keeps serving
//   its own cell, and gets its own timer from its answer.
// - A formula entered again into a cell of FXORDERHISTORYINFO, FXEXECUTIONHISTORYINFO,
//   FXMARKETINFO2 or FXHISTORICALRATEDATA asks its cell's question again; FXORDERINFODETAIL and
//   the AUTO forms (which ask on their own) are not asked again.
// UI thread only.
//
// Layer: Qt-free (RSSZentiq-core).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RSSZentiq/core/InquiryCalls.h"

namespace rss {

class CApiRequestTask;
class CCommWnd;
class CMasterManager;
class TaskLists;
struct PendingRequest;
struct TableCall;

inline constexpr uint32_t kLongestIntervalSeconds = 86'400;
inline constexpr uint32_t kShortestIntervalSeconds = 10;
// Automatic refresh timers: the answered request's sequence (0..9999) plus this.
inline constexpr std::uintptr_t kAutoTimerBase = 20000;
inline constexpr std::uintptr_t kAutoTimerLast = kAutoTimerBase + 9999;

// "%04d%02d%02d" of a day counted from 30 December 1899.
std::string DayText(int32_t day);
// The seconds of an Interval text (see Rules); 0 without leading digits.
uint32_t IntervalSeconds(std::string_view text);
// Whether the function is one of the two automatic forms.
bool IsAutoFunction(std::string_view function);

// The request block of a table kind (24, 25, 28, 29) from a task's argument texts; empty for
// another kind.
std::vector<unsigned char> TableRequestBlock(uint32_t kind, const std::vector<std::string>& args);

// The AUTO forms' own arguments.
struct AutoArguments {
    std::string_view interval;
    std::string_view item;
};

InquiryQuestion AskOrderHistory(const CMasterManager& master, std::string_view symbol,
                                std::string_view orderType, std::string_view newClose,
                                std::string_view side, int32_t fromDay, int32_t toDay);
InquiryQuestion AskExecutionHistory(const CMasterManager& master, std::string_view symbol,
                                    std::string_view openClose, std::string_view side,
                                    int32_t fromDay, int32_t toDay);
// FXMARKETINFO2, or FXMARKETINFO2AUTO with its interval and item.
InquiryQuestion AskDailyBars(const CMasterManager& master, std::string_view symbol, int32_t fromDay,
                             int32_t toDay, std::optional<AutoArguments> automatic = std::nullopt);
// FXHISTORICALRATEDATA, or FXHISTORICALRATEDATAAUTO with its interval and item.
InquiryQuestion AskChartBars(const CMasterManager& master, std::string_view symbol,
                             std::string_view summaryType, std::string_view rateType,
                             std::optional<AutoArguments> automatic = std::nullopt);

// The timers of the automatic refresh (the channel window's, or a test's clock).
class RefreshClock {
public:
    virtual ~RefreshClock() = default;
    virtual bool Start(std::uintptr_t id, std::chrono::milliseconds period) = 0;
    virtual bool Kill(std::uintptr_t id) = 0;
};

// What the automatic refresh asks of the sheets.
class RefreshSheets {
public:
    virtual ~RefreshSheets() = default;
    // Whether the task's calling cell still holds its function.
    virtual bool CellHoldsFunction(const CApiRequestTask& task) = 0;
    // Whether the task's sheet is the active sheet of a view of an open document.
    virtual bool SheetShown(const CApiRequestTask& task) { return true; }
    virtual void Log(std::string_view line) {}
};

class AutoRefresh {
public:
    // Everything must outlive the refresh.
    AutoRefresh(TaskLists& tasks, CCommWnd& window, RefreshClock& clock, RefreshSheets& sheets);

    // Serves a table call of kinds 24, 25, 28 and 29 after the host's frame (connected, caller on
    // the active sheet, refusals shown): the cell's task, the unchanged-arguments shortcut
    // (displayShowsData reads the cell's display area), joining, the AUTO timers, the send.
    InquiryOutcome Serve(const TableCall& call, const InquiryQuestion& question, bool refreshing,
                         const std::function<bool(const CApiRequestTask&)>& displayShowsData);
    // The cell's automatic refresh ends: its record and timer, and its ride on another's timer.
    void StopAutoForCaller(const TableCall& call);

    // The answer of an AUTO request was written ("OK"): the cell's timer starts.
    void AnswerWritten(const CApiRequestTask& request);
    // An AUTO request's deadline passed without an answer: the cell's timer starts again.
    void AnswerLost(const CApiRequestTask& request);
    // A timer of ours ticked; false when the id is not one.
    bool OnTick(std::uintptr_t id);
    // A formula entered into the cell (sheetRef "[book]sheet", address without "$").
    void FormulaEntered(std::string_view sheetRef, std::string_view address,
                        std::string_view formula);

    // How many requests ticks and re-entered formulas have sent (the process's log).
    uint32_t RequestsAgain() const { return requestsAgain_; }
    // The timers running for cells, each once (a test forces their ticks).
    std::vector<std::uintptr_t> RunningTimers() const;

private:
    CApiRequestTask* FindAutoTimerTask(const CApiRequestTask& cell, uint32_t intervalMs);
    void KillTimerOf(CApiRequestTask& cell);
    bool RequestAgain(const CApiRequestTask& cell, bool withChildren, bool join);

    TaskLists& tasks_;
    CCommWnd& window_;
    RefreshClock& clock_;
    RefreshSheets& sheets_;
    uint32_t requestsAgain_ = 0;
};

}  // namespace rss
