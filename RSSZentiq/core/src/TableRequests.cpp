/*
 * Builds the requests behind the table functions and keeps the automatic ones refreshing. An Ask
 * function turns formula arguments into a question with its argument texts, a refusal message and
 * the request bytes; Serve records the cell and then joins a pending request or sends a new one.
 * For automatic functions, AnswerWritten or AnswerLost starts a timer, OnTick stops it and asks
 * again through RequestAgain, and the next answer starts the timer anew. The timer id lives in the
 * cell's record, and cells that share a request are held as children of the record that owns the
 * timer.
 */
#include "RSSZentiq/core/TableRequests.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "KXCommonLib/text/KXCommonUtil.h"
#include "RSSZentiq/core/AddinText.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/MarketFormHeads.h"
#include "RSSZentiq/core/OrderChecks.h"

namespace rss {

namespace {

constexpr std::string_view kMarketAuto = "FXMARKETINFO2AUTO";
constexpr std::string_view kChartAuto = "FXHISTORICALRATEDATAAUTO";
// The functions whose formula, entered again, asks its cell's question again.
constexpr std::array<std::string_view, 7> kAskedAgainOnEntry = {
    "FXORDERHISTORYINFO",   "FXORDERINFODETAIL",        "FXEXECUTIONHISTORYINFO", "FXMARKETINFO2",
    "FXHISTORICALRATEDATA", "FXHISTORICALRATEDATAAUTO", "FXMARKETINFO2AUTO"};

// Copies at most N - 1 bytes, so in a block that starts zeroed the last byte stays NUL: a field of
// 8 bytes takes 7. A missing argument leaves the field all zero.
template <std::size_t N>
void PutField(char (&field)[N], const std::vector<std::string>& args, std::size_t index) {
    if (index < args.size()) {
        std::memcpy(field, args[index].data(), std::min(args[index].size(), N - 1));
    }
}

template <typename Block>
std::vector<unsigned char> RequestBlockBytes(const Block& block) {
    // Takes the block's bytes as they lie in memory, so Block must be a plain structure without
    // pointers or owning members.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    return {bytes, bytes + sizeof block};
}

// A range of a single day is accepted; only a start after the end is refused.
std::string RangeRefusal(const CMasterManager& master, int32_t fromDay, int32_t toDay) {
    return fromDay > toDay ? master.GetErrorMessage("0016") : std::string();
}

// The SummaryType / RateType check: an empty text 7001, an unknown one 9998, with its label.
std::string CodedRefusal(const CMasterManager& master, std::string_view text, std::string_view code,
                         std::string_view label) {
    if (text.empty()) {
        return master.GetErrorMessage("7001", {label}) + "\n";
    }
    return code.empty() ? master.GetErrorMessage("9998", {label}) + "\n" : std::string();
}

// Makes absolute and relative forms comparable: "$B$3" and "B3" both give "B3".
std::string AddressWithoutDollars(std::string_view address) {
    std::string plain;
    for (const char c : address) {
        if (c != '$') {
            plain += c;
        }
    }
    return plain;
}

// The display address is part of the identity, so the same caller cell showing its table elsewhere
// counts as another cell. Only the function name ignores case.
bool SameCell(const CApiRequestTask& a, const CApiRequestTask& b) {
    return a.sheetRef == b.sheetRef && EqualsIgnoringCase(a.functionName, b.functionName) &&
           a.callerAddress == b.callerAddress && a.displayAddress == b.displayAddress;
}

}  // namespace

// Gives a day serial as YYYYMMDD. Serial 25569 gives z = 719468, era 4, doe 135080, yoe 369, doy
// 306, mp 10, and so d 1, m 1, y 1970: "19700101".
std::string DayText(int32_t day) {
    // Days from 1899-12-30 to the civil date (proleptic Gregorian), in 64 bits so the latest
    // accepted serial cannot overflow.
    const int64_t z = static_cast<int64_t>(day) - 25569 + 719468;  // 25569: 1970-01-01
    // An era is 400 years, or 146097 days. The adjustment for negative z makes the division round
    // down, so doe stays from 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March as 0; 153 is the number of days in five months from March on,
    // which gives the 31 and 30 day pattern without a table.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a March-based year, so they belong to the next civil year.
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld%02lld%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    return text;
}

// Reads the leading digits only: "30s" gives 30, while "", "abc" and "-5" give 0. The result is
// capped at kLongestIntervalSeconds.
uint32_t IntervalSeconds(std::string_view text) {
    uint32_t seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Capping at each step keeps a long run of digits from growing until it wraps around to a
        // small interval.
        seconds = std::min<uint32_t>(seconds * 10 + static_cast<uint32_t>(c - '0'),
                                     kLongestIntervalSeconds + 1);
    }
    return std::min(seconds, kLongestIntervalSeconds);
}

bool IsAutoFunction(std::string_view function) {
    return EqualsIgnoringCase(function, kMarketAuto) || EqualsIgnoringCase(function, kChartAuto);
}

// The argument positions are those in which the Ask functions store them, so both sides must
// change together. RequestAgain also calls this with stored arguments, and an empty result tells
// it that the kind cannot be asked.
std::vector<unsigned char> TableRequestBlock(uint32_t kind, const std::vector<std::string>& args) {
    switch (kind) {
        case RSS_REQ_ORDER_HISTORY: {
            RssOrderHistoryRequest block{};
            PutField(block.currencyPair, args, 0);
            PutField(block.orderStatusType, args, 1);
            // Argument 2, the new/close choice, is not part of the request, hence the step from 1
            // to 3.
            PutField(block.buySellType, args, 3);
            PutField(block.fromDate, args, 4);
            PutField(block.toDate, args, 5);
            return RequestBlockBytes(block);
        }
        case RSS_REQ_EXECUTIONS: {
            RssExecutionHistoryRequest block{};
            PutField(block.currencyPair, args, 0);
            PutField(block.isCloseOrder, args, 1);
            PutField(block.buySellType, args, 2);
            PutField(block.fromDate, args, 3);
            PutField(block.toDate, args, 4);
            return RequestBlockBytes(block);
        }
        case RSS_REQ_DAILY_BARS: {
            RssDailyBarRequest block{};
            PutField(block.currencyPair, args, 0);
            PutField(block.fromDate, args, 1);
            PutField(block.toDate, args, 2);
            return RequestBlockBytes(block);
        }
        case RSS_REQ_CHART_BARS: {
            RssChartRequest block{};
            PutField(block.currencyPair, args, 0);
            // The positions are crossed on purpose of the layout: argument 2 is the rate type and
            // argument 1 the summary type, which fills the period.
            PutField(block.rateKind, args, 2);
            PutField(block.period, args, 1);
            return RequestBlockBytes(block);
        }
        default:
            return {};
    }
}

// The question is always complete, with arguments and payload, even when it is refused; the caller
// has to look at the refusal before sending it.
InquiryQuestion AskOrderHistory(const CMasterManager& master, std::string_view symbol,
                                std::string_view orderType, std::string_view newClose,
                                std::string_view side, int32_t fromDay, int32_t toDay) {
    InquiryQuestion question;
    question.kind = RSS_REQ_ORDER_HISTORY;
    const std::string plain(TrimBlanks(symbol));
    question.arguments = {plain,
                          CodeArgument(master, "注文種別", orderType),
                          CodeArgument(master, "新規決済", newClose),
                          CodeArgument(master, "売買", side),
                          DayText(fromDay),
                          DayText(toDay)};
    question.refusal = CheckSymbol(master, plain, true);
    // The range is checked only once the symbol has passed, so the cell gets one message, the
    // symbol's first.
    if (question.refusal.empty()) {
        question.refusal = RangeRefusal(master, fromDay, toDay);
    }
    question.payload = TableRequestBlock(question.kind, question.arguments);
    return question;
}

InquiryQuestion AskExecutionHistory(const CMasterManager& master, std::string_view symbol,
                                    std::string_view openClose, std::string_view side,
                                    int32_t fromDay, int32_t toDay) {
    InquiryQuestion question;
    question.kind = RSS_REQ_EXECUTIONS;
    const std::string plain(TrimBlanks(symbol));
    // There are five arguments here and six for the order history, so the dates sit at 3 and 4,
    // where TableRequestBlock reads them for this kind.
    question.arguments = {plain, CodeArgument(master, "新規決済", openClose),
                          CodeArgument(master, "売買", side), DayText(fromDay), DayText(toDay)};
    question.refusal = CheckSymbol(master, plain, true);
    if (question.refusal.empty()) {
        question.refusal = RangeRefusal(master, fromDay, toDay);
    }
    question.payload = TableRequestBlock(question.kind, question.arguments);
    return question;
}

// The automatic form is checked first: a too short interval or an empty item decides before symbol
// and range are looked at. AskChartBars does it the other way round and checks the symbol and both
// types first.
InquiryQuestion AskDailyBars(const CMasterManager& master, std::string_view symbol, int32_t fromDay,
                             int32_t toDay, std::optional<AutoArguments> automatic) {
    InquiryQuestion question;
    question.kind = RSS_REQ_DAILY_BARS;
    const std::string plain(TrimBlanks(symbol));
    question.arguments = {plain, DayText(fromDay), DayText(toDay)};
    if (automatic) {
        // The interval becomes argument 3 of the stored arguments; the request block for this kind
        // reads only 0 to 2, so it is not sent.
        question.arguments.emplace_back(automatic->interval);
        const uint32_t seconds = IntervalSeconds(automatic->interval);
        question.intervalMs = seconds * 1000;
        if (seconds < kShortestIntervalSeconds) {
            question.refusal = kIntervalMessage;
        } else if (NormalizeItem(automatic->item).empty()) {
            // An empty item leaves no message in refusal, only this flag, so a caller must test
            // for both.
            question.silentlyRefused = true;
        }
    }
    if (!question.Refused()) {
        question.refusal = CheckSymbol(master, plain, true);
    }
    if (!question.Refused()) {
        question.refusal = RangeRefusal(master, fromDay, toDay);
    }
    question.payload = TableRequestBlock(question.kind, question.arguments);
    return question;
}

InquiryQuestion AskChartBars(const CMasterManager& master, std::string_view symbol,
                             std::string_view summaryType, std::string_view rateType,
                             std::optional<AutoArguments> automatic) {
    InquiryQuestion question;
    question.kind = RSS_REQ_CHART_BARS;
    const std::string plain(TrimBlanks(symbol));
    const std::string summary =
        summaryType.empty() ? std::string() : master.GetCodeToStr("サマリ種別", summaryType, true);
    const std::string rate =
        rateType.empty() ? std::string() : master.GetCodeToStr("レート種別", rateType, true);
    question.arguments = {plain, summary, rate};
    question.refusal = CheckSymbol(master, plain, false);
    if (question.refusal.empty()) {
        question.refusal = CodedRefusal(master, summaryType, summary, "サマリ種別");
    }
    if (question.refusal.empty()) {
        question.refusal = CodedRefusal(master, rateType, rate, "レート種別");
    }
    if (automatic) {
        const uint32_t seconds = IntervalSeconds(automatic->interval);
        // Set even when the question is refused; the checks below only add a reason if none was
        // found before.
        question.intervalMs = seconds * 1000;
        if (question.refusal.empty() && seconds < kShortestIntervalSeconds) {
            question.refusal = kIntervalMessage;
        } else if (question.refusal.empty() && NormalizeItem(automatic->item).empty()) {
            question.silentlyRefused = true;
        }
    }
    question.payload = TableRequestBlock(question.kind, question.arguments);
    return question;
}

AutoRefresh::AutoRefresh(TaskLists& tasks, CCommWnd& window, RefreshClock& clock,
                         RefreshSheets& sheets)
    : tasks_(tasks), window_(window), clock_(clock), sheets_(sheets) {}

// Finds the record whose running timer also refreshes this cell as a child, or null. This is not a
// pure search: if the cell's interval has changed, the cell is taken off that timer and null is
// returned, so it no longer follows the old pace.
CApiRequestTask* AutoRefresh::FindAutoTimerTask(const CApiRequestTask& cell, uint32_t intervalMs) {
    for (const auto& record : tasks_.Cells()) {
        if (record->timerId == 0 || record->sheetRef != cell.sheetRef ||
            !EqualsIgnoringCase(record->functionName, cell.functionName)) {
            continue;
        }
        auto& children = record->children;
        const auto child = std::find_if(children.begin(), children.end(),
                                        [&](const auto& c) { return SameCell(*c, cell); });
        if (child == children.end()) {
            continue;
        }
        if ((*child)->intervalMs == intervalMs) {
            return record.get();
        }
        children.erase(child);
        return nullptr;
    }
    return nullptr;
}

// timerId 0 means that no timer runs. Resetting it makes a second call harmless and lets
// AnswerWritten or OnTick see the true state.
void AutoRefresh::KillTimerOf(CApiRequestTask& cell) {
    if (cell.timerId != 0) {
        clock_.Kill(static_cast<std::uintptr_t>(cell.timerId));
        cell.timerId = 0;
    }
}

// A cell can be refreshed in two ways: by a timer in its own record or as a child of another
// cell's record. Both are ended here, in that order.
void AutoRefresh::StopAutoForCaller(const TableCall& call) {
    const CApiRequestTask probe(call);
    for (const auto& record : tasks_.Cells()) {
        if (record->sheetRef == probe.sheetRef && record->functionName == probe.functionName &&
            record->callerAddress == probe.callerAddress &&
            (probe.displayAddress.empty() || record->displayAddress == probe.displayAddress)) {
            KillTimerOf(*record);
            tasks_.RemoveCellTask(record.get());
            // The removal changes the list being walked, so the loop has to end here.
            break;
        }
    }
    for (const auto& record : tasks_.Cells()) {
        auto& children = record->children;
        const auto child = std::find_if(children.begin(), children.end(), [&](const auto& c) {
            return c->sheetRef == probe.sheetRef &&
                   EqualsIgnoringCase(c->functionName, probe.functionName) &&
                   c->callerAddress == probe.callerAddress &&
                   c->displayAddress == probe.displayAddress;
        });
        if (child != children.end()) {
            children.erase(child);
            return;
        }
    }
}

// Takes a question to its outcome: cell removed, dropped, unchanged, joined or sent. It does not
// look at the question's refusal, so the caller must have dealt with that before.
InquiryOutcome AutoRefresh::Serve(
    const TableCall& call, const InquiryQuestion& question, bool refreshing,
    const std::function<bool(const CApiRequestTask&)>& displayShowsData) {
    TableCall asked = call;
    asked.kind = question.kind;
    asked.arguments = question.arguments;
    auto task = std::make_unique<CApiRequestTask>(asked);
    const bool automatic = IsAutoFunction(call.functionName);
    // Without a place to show the table there is nothing to keep: the cell's record goes, and for
    // an automatic function its timer or its place on another's timer as well.
    if (!task->displayIsReference) {
        if (automatic) {
            StopAutoForCaller(call);
        } else {
            tasks_.RemoveCellTask(tasks_.FindTaskByCell(*task));
        }
        return InquiryOutcome::CellRemoved;
    }
    task->payload = question.payload;
    // Both lookups must come before NoteCell, which records the cell; afterwards a new cell could
    // not be told from a known one.
    const CApiRequestTask* existing = tasks_.FindTaskByCell(*task);
    CApiRequestTask* riding = automatic && existing != nullptr
                                  ? FindAutoTimerTask(*existing, question.intervalMs)
                                  : nullptr;
    bool changed = true;
    CApiRequestTask* cell = tasks_.NoteCell(*task, &changed);
    if (cell == nullptr) {
        return InquiryOutcome::Dropped;
    }
    // Skipping the request needs all of these: the cell was known, nothing changed, no refresh was
    // asked for, and the display still shows data. Without a displayShowsData function the
    // question is asked.
    if (existing != nullptr && !changed && !refreshing && displayShowsData &&
        displayShowsData(*cell)) {
        return InquiryOutcome::Unchanged;
    }
    if (automatic) {
        task->intervalMs = question.intervalMs;
        // AnswerWritten takes the timer's length from the cell's record, not from the request, so
        // the record needs the interval too.
        cell->intervalMs = question.intervalMs;
    }
    // Another pending request already covers this question. The cell's own timer stops, since it
    // would ask a second time for what the shared answer brings.
    if (tasks_.JoinPendingTask(task) != nullptr) {
        if (automatic) {
            KillTimerOf(*cell);
        }
        return InquiryOutcome::Joined;
    }
    if (automatic) {
        // Stopped before sending, so no tick of the old timer can ask again while this request is
        // under way.
        KillTimerOf(*cell);
        if (riding != nullptr) {
            // The cell gets its own timer from this answer; the timer it rode on keeps serving
            // its own cell, without this one.
            std::erase_if(riding->children, [&](const auto& c) { return SameCell(*c, *cell); });
        }
    }
    return SendTableTask(tasks_, window_, std::move(task));
}

// Starts the next wait of an automatic function once its answer is handled. Other functions, and
// requests that already carry a timer, are left alone, as is a cell whose record has gone in the
// meantime.
void AutoRefresh::AnswerWritten(const CApiRequestTask& request) {
    if (!IsAutoFunction(request.functionName) || request.timerId != 0) {
        return;
    }
    CApiRequestTask* cell = tasks_.FindTaskByCell(request);
    if (cell == nullptr) {
        return;
    }
    // The cells that shared this request replace the earlier children, so the next tick asks for
    // exactly those. They are copied because the request still owns its own.
    cell->children.clear();
    for (const auto& child : request.children) {
        auto copy = std::make_unique<CApiRequestTask>();
        copy->CopyIdentity(*child);
        cell->children.push_back(std::move(copy));
    }
    KillTimerOf(*cell);
    // Sequence 10007 gives the base plus 7, so ids repeat after 10000 requests. The cell's old
    // timer is stopped first, because its id would be lost when the new one is stored.
    const std::uintptr_t id = kAutoTimerBase + request.sequence % 10000;
    if (clock_.Start(id, std::chrono::milliseconds(cell->intervalMs))) {
        cell->timerId = id;
    } else {
        sheets_.Log(request.functionName + ": the refresh timer did not start");
    }
}

// A lost answer starts the timer just like a written one; otherwise a single failure would end the
// refreshing.
void AutoRefresh::AnswerLost(const CApiRequestTask& request) {
    AnswerWritten(request);
}

// Lists each id once, even if several records carry the same one.
std::vector<std::uintptr_t> AutoRefresh::RunningTimers() const {
    std::vector<std::uintptr_t> timers;
    for (const auto& cell : tasks_.Cells()) {
        const auto id = static_cast<std::uintptr_t>(cell->timerId);
        if (id != 0 && std::find(timers.begin(), timers.end(), id) == timers.end()) {
            timers.push_back(id);
        }
    }
    return timers;
}

// Returns whether the id belongs to this class's range, not whether anything was asked. The first
// pass looks for a cell to ask for; if there is none, the rest clears away what the timer no
// longer serves.
bool AutoRefresh::OnTick(std::uintptr_t id) {
    if (id < kAutoTimerBase || id > kAutoTimerLast) {
        return false;
    }
    if (!window_.IsOpen()) {
        clock_.Kill(id);
        return true;
    }
    // The cell list is walked by index: reading a cell may let the host call into the lists.
    for (std::size_t i = 0; i < tasks_.Cells().size(); ++i) {
        CApiRequestTask* cell = tasks_.Cells()[i].get();
        // The formula must still stand in the caller cell, and that cell must differ from the
        // display cell. A record failing this is passed over here and may be removed further down.
        if (cell->timerId != id || cell->callerAddress.empty() ||
            cell->callerAddress == cell->displayAddress || !sheets_.CellHoldsFunction(*cell)) {
            continue;
        }
        if (!sheets_.SheetShown(*cell)) {
            return true;  // the timer runs on; the next tick tries again
        }
        // The timer acts once per request: it stops here, and AnswerWritten or AnswerLost starts
        // the next one. The interval thus runs from an answer to the next question, and slow
        // answers do not pile up requests.
        KillTimerOf(*cell);
        RequestAgain(*cell, true, false);
        return true;
    }
    // While a request is pending no clearing up is done; the timer keeps running and a later tick
    // gets to it.
    if (!window_.Pending().empty()) {
        return true;
    }
    if (tasks_.Cells().empty()) {
        clock_.Kill(id);
        return true;
    }
    for (std::size_t i = 0; i < tasks_.Cells().size(); ++i) {
        CApiRequestTask* cell = tasks_.Cells()[i].get();
        // The formula is gone, so timer and record go as well. At most one record is removed in a
        // tick, and the walk ends there because the list has changed.
        if (cell->timerId == id && !sheets_.CellHoldsFunction(*cell)) {
            KillTimerOf(*cell);
            tasks_.RemoveCellTask(cell);
            return true;
        }
    }
    return true;
}

// Rebuilds a request from a recorded cell. The new task owns copies of the identity, so it does
// not depend on the record staying in the list. True means asked or joined to a pending request;
// only the former raises requestsAgain_.
bool AutoRefresh::RequestAgain(const CApiRequestTask& cell, bool withChildren, bool join) {
    auto task = std::make_unique<CApiRequestTask>();
    task->CopyIdentity(cell);
    if (withChildren) {
        for (const auto& child : cell.children) {
            auto copy = std::make_unique<CApiRequestTask>();
            copy->CopyIdentity(*child);
            task->children.push_back(std::move(copy));
        }
    }
    task->payload = TableRequestBlock(task->kind, task->arguments);
    if (task->payload.empty()) {
        return false;
    }
    if (join && tasks_.JoinPendingTask(task) != nullptr) {
        return true;
    }
    // The cell may go while the request is sent (the send serves other messages).
    const std::string who = task->functionName + " at " + task->sheetRef + task->callerAddress;
    const InquiryOutcome outcome = SendTableTask(tasks_, window_, std::move(task));
    // Sent and Waiting both count as asked; any other outcome is logged and gives false.
    if (outcome != InquiryOutcome::Sent && outcome != InquiryOutcome::Waiting) {
        sheets_.Log(who + ": not asked again");
        return false;
    }
    ++requestsAgain_;
    return true;
}

// Reacts to a formula typed into a cell. Text that is not a formula, or whose first function is
// not in the list above, is ignored, so a function nested in another one is not recognised.
void AutoRefresh::FormulaEntered(std::string_view sheetRef, std::string_view address,
                                 std::string_view formula) {
    if (!window_.IsOpen() || formula.size() < 2 || formula.front() != '=') {
        return;
    }
    const std::size_t open = formula.find('(');
    // For "=FXMARKETINFO2(A1)" the parenthesis is at 14 and the name is the 13 characters from 1.
    // A position below 2 leaves no name, as in "=(".
    if (open == std::string_view::npos || open < 2) {
        return;
    }
    const std::string_view name = formula.substr(1, open - 1);
    if (std::none_of(kAskedAgainOnEntry.begin(), kAskedAgainOnEntry.end(),
                     [&](std::string_view known) { return EqualsIgnoringCase(known, name); })) {
        return;
    }
    const std::string plain = AddressWithoutDollars(address);
    // The matching records are copied before anything is sent, because sending can change the cell
    // list this loop walks.
    std::vector<CApiRequestTask> again;
    for (const auto& record : tasks_.Cells()) {
        if (!EqualsIgnoringCase(record->sheetRef, sheetRef) ||
            !EqualsIgnoringCase(record->functionName, name) ||
            AddressWithoutDollars(record->callerAddress) != plain) {
            continue;
        }
        const bool asks = record->kind == RSS_REQ_ORDER_HISTORY ||
                          record->kind == RSS_REQ_EXECUTIONS ||
                          (record->kind == RSS_REQ_DAILY_BARS && !IsAutoFunction(name)) ||
                          (record->kind == RSS_REQ_CHART_BARS && !IsAutoFunction(name));
        if (asks) {
            again.emplace_back().CopyIdentity(*record);
        }
    }
    for (const CApiRequestTask& record : again) {
        // Asked without children, since only this cell's formula was entered, and allowed to join,
        // so an equal question already pending is not sent twice.
        RequestAgain(record, false, true);
    }
}

}  // namespace rss
