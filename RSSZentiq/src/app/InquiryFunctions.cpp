/*
 * Answers ten table functions of the sheet: a call normally leaves its call text in the cell, and
 * the table itself is requested on the side. SetInquiryBodies ties a function name to an Inquiry
 * value, and the body enters Run, which checks the connection, reads DisplayArea from the last
 * argument and builds the TableCall. From there the history and rate inquiries go through
 * RunHistoryOrRates to the replies' AutoRefresh, while the kept lists and the order detail go to
 * ServeInquiry. Calls that end early do so before TakeRefreshing, so they do not use up the cell's
 * Refresh mark.
 */
#include "app/InquiryFunctions.h"

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "RSSZentiq/core/ArgumentConversion.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/InquiryCalls.h"
#include "RSSZentiq/core/ListRefresh.h"
#include "RSSZentiq/core/TableRequests.h"
#include "app/FunctionTable.h"
#include "app/ProgramChannel.h"
#include "app/ReplyOutput.h"
#include "platform/ui/MessageBox.h"

namespace rss {

using platform::sheet::Argument;
using platform::sheet::ArgumentText;
using platform::sheet::CallContext;
using platform::sheet::CellValue;

namespace {

// The order matters: AsksHistoryOrRates compares against OrderHistory, so an inquiry served by
// ServeInquiry must stand before that member and one served by AutoRefresh from it onwards.
enum class Inquiry {
    Orders,
    RelayOrders,
    Positions,
    OrderDetail,
    OrderHistory,
    Executions,
    DailyBars,
    DailyBarsAuto,
    ChartBars,
    ChartBarsAuto
};

// The functions answered by a request of their own (24, 25, 28, 29), as against the kept lists
// and the order detail.
bool AsksHistoryOrRates(Inquiry inquiry) {
    return inquiry >= Inquiry::OrderHistory;
}

// The day of a date argument; nullopt when it is none.
std::optional<int32_t> DateArgument(const std::vector<Argument>& arguments, std::size_t index) {
    // A call with too few arguments ends here as a date that is none, so callers may pass a fixed
    // index without checking the count.
    if (index >= arguments.size()) {
        return std::nullopt;
    }
    const Argument& argument = arguments[index];
    // A date may arrive as a plain number; an argument of another kind goes to the conversion as
    // 0, so its text is not parsed here.
    const bool number =
        argument.kind == Argument::Kind::Date || argument.kind == Argument::Kind::Number;
    return ConvertDateArgument(number ? argument.number : 0);
}

// The question of a history or rate function, its dates converted first (a date that is none
// ends the call with its error in the cell).
std::variant<InquiryQuestion, CellValue> AskHistoryOrRates(Inquiry inquiry,
                                                           const std::vector<Argument>& args,
                                                           const CMasterManager& master) {
    const auto text = [&](std::size_t index) { return ArgumentText(args, index); };
    const auto dates =
        [&](std::size_t from) -> std::variant<std::pair<int32_t, int32_t>, CellValue> {
        // DateFrom is tested first, so when both dates are bad the cell names DateFrom only.
        const std::optional<int32_t> first = DateArgument(args, from);
        if (!first) {
            return CellValue::Text(DateArgumentError("DateFrom"));
        }
        const std::optional<int32_t> last = DateArgument(args, from + 1);
        if (!last) {
            return CellValue::Text(DateArgumentError("DateTo"));
        }
        return std::pair(*first, *last);
    };
    // The item list is the last argument but one, just before DisplayArea, so it is counted from
    // the end: with six arguments it is index 4. The guard keeps the unsigned subtraction from
    // wrapping when there are fewer than two.
    const std::size_t itemAt = args.size() >= 2 ? args.size() - 2 : 0;
    switch (inquiry) {
        case Inquiry::OrderHistory:
        case Inquiry::Executions:
        case Inquiry::DailyBars:
        case Inquiry::DailyBarsAuto: {
            // Index of DateFrom, with DateTo right after it. The order history has four text
            // arguments ahead of its dates (4 and 5), the executions three (3 and 4), and the
            // daily bars one (1 and 2).
            const std::size_t from = inquiry == Inquiry::OrderHistory ? 4
                                     : inquiry == Inquiry::Executions ? 3
                                                                      : 1;
            auto range = dates(from);
            if (const CellValue* error = std::get_if<CellValue>(&range)) {
                return *error;
            }
            const auto [first, last] = std::get<std::pair<int32_t, int32_t>>(range);
            if (inquiry == Inquiry::OrderHistory) {
                return AskOrderHistory(master, text(0), text(1), text(2), text(3), first, last);
            }
            if (inquiry == Inquiry::Executions) {
                return AskExecutionHistory(master, text(0), text(1), text(2), first, last);
            }
            if (inquiry == Inquiry::DailyBars) {
                return AskDailyBars(master, text(0), first, last);
            }
            // The AUTO form has its interval right after the two dates, at index 3, a place where
            // the plain form has no interval to pass on.
            const std::string interval = text(3);
            const std::string item = text(itemAt);
            return AskDailyBars(master, text(0), first, last, AutoArguments{interval, item});
        }
        case Inquiry::ChartBars:
            return AskChartBars(master, text(0), text(1), text(2));
        case Inquiry::ChartBarsAuto: {
            const std::string interval = text(3);
            const std::string item = text(itemAt);
            return AskChartBars(master, text(0), text(1), text(2), AutoArguments{interval, item});
        }
        // Run sends only the history and rate inquiries here, so this branch just gives the
        // remaining enum values a defined result.
        default:
            return InquiryQuestion{};
    }
}

// The cell a table starts from shows something: neither empty nor an error.
bool DisplayShowsData(const platform::sheet::SheetHost& host, const CApiRequestTask& task) {
    // The address is resolved from the task rather than from the current call, so the test looks
    // at the place that task writes to. An address that does not resolve counts as showing
    // nothing.
    const std::optional<platform::sheet::CellRef> cell =
        ReplyOutput::CellOf(task.sheetRef, task.displayAddress);
    if (!cell) {
        return false;
    }
    const std::optional<platform::sheet::CellContents> contents = host.readCell(*cell);
    // A text cell holding an empty string looks blank to the user, so it counts as no data, just
    // like an empty cell or an error.
    return contents && contents->value.kind != CellValue::Kind::Empty &&
           contents->value.kind != CellValue::Kind::Error &&
           !(contents->value.kind == CellValue::Kind::Text && contents->value.text.empty());
}

// The history and rate functions after the host's frame: the question, the refusals (an AUTO
// cell's refresh stops with them), and the request through the automatic refresh's serving.
CellValue RunHistoryOrRates(Inquiry inquiry, const TableCall& call, const CallContext& context,
                            CVOSRSSApp& app, platform::sheet::SheetHost& host,
                            ProgramChannel& program, const CellValue& shown) {
    // Without the reply handling there is no AutoRefresh to serve the call, so the cell keeps its
    // call text and even the dates go unchecked.
    ReplyHandling* replies = program.replies();
    if (replies == nullptr) {
        return shown;
    }
    std::variant<InquiryQuestion, CellValue> asked =
        AskHistoryOrRates(inquiry, context.arguments, program.master());
    // The one result here that replaces the call text. It comes before the DisplayArea and
    // active-sheet tests, so a bad date shows its error on an inactive sheet too.
    if (const CellValue* error = std::get_if<CellValue>(&asked)) {
        return *error;
    }
    const InquiryQuestion& question = std::get<InquiryQuestion>(asked);
    AutoRefresh& refresh = replies->Auto();
    // Tested before the caller's sheet, so that taking DisplayArea away clears the cell's task
    // wherever the cell stands.
    if (!call.displayArea) {
        refresh.Serve(call, question, false, {});  // the cell's task (and timer) goes
        return shown;
    }
    if (!context.caller || host.activeDocument() != context.caller->document ||
        host.activeSheet() != context.caller->sheet) {
        return shown;
    }
    // A refused question sends nothing. For an AUTO function the cell's earlier refresh must be
    // stopped as well, or it would go on with the arguments from before the edit.
    if (question.Refused()) {
        if (IsAutoFunction(call.functionName)) {
            refresh.StopAutoForCaller(call);
        }
        // A question can be refused without a message; the call then ends silently.
        if (!question.refusal.empty()) {
            platform::ui::ShowMessageBox(nullptr, question.refusal, "",
                                         platform::ui::kMessageBoxOk);
        }
        return shown;
    }
    // Taken only now, when the request is really about to be served; taking it above the returns
    // would spend the Refresh on a call that asks nothing.
    const bool refreshing = app.TakeRefreshing(*context.caller);
    const InquiryOutcome outcome = refresh.Serve(
        call, question, refreshing,
        [&host](const CApiRequestTask& task) { return DisplayShowsData(host, task); });
    // Neither failure reaches the sheet: the cell still shows its call text, and the log line is
    // the only trace made here.
    if (outcome == InquiryOutcome::Dropped) {
        std::fprintf(stderr, "RSSZentiq: %s at %s%s: the task lists are full, nothing asked\n",
                     call.functionName.c_str(), call.callerSheet.c_str(),
                     call.callerAddress.c_str());
    } else if (outcome == InquiryOutcome::NotSent) {
        std::fprintf(stderr, "RSSZentiq: %s at %s%s: the program did not take the request\n",
                     call.functionName.c_str(), call.callerSheet.c_str(),
                     call.callerAddress.c_str());
    }
    return shown;
}

// Returns the call text on every path of its own; another cell value can come only from
// RunHistoryOrRates, when a date does not convert.
CellValue Run(Inquiry inquiry, const char* function, const CallContext& context, CVOSRSSApp& app,
              platform::sheet::SheetHost& host, ProgramChannel& program) {
    const CellValue shown = CellValue::Text(CallText(function));
    // The test for no arguments also protects back() below, which is undefined on an empty vector.
    if (!app.connected() || !program.IsRequestAreaOpen() || context.arguments.empty()) {
        return shown;
    }
    const Argument& display = context.arguments.back();
    std::optional<std::string> displayArea;
    if (display.kind == Argument::Kind::Reference) {
        // Only the first cell of the reference is kept: a range that starts at B3 gives "B3",
        // whatever its size.
        displayArea =
            platform::sheet::FormatA1(display.reference.first.column, display.reference.first.row);
    }
    TableCall call;
    call.functionName = function;
    call.item = ArgumentText(context.arguments, context.arguments.size() - 2);
    call.displayArea = displayArea;
    if (context.caller) {
        // Document and sheet are joined as "[Book]Sheet", so equally named sheets of two documents
        // stay apart. Without a caller both fields stay empty.
        call.callerSheet = "[" + context.caller->document + "]" + context.caller->sheet;
        call.callerAddress = platform::sheet::FormatA1(context.caller->column, context.caller->row);
    }
    // Branches off before the tests below because RunHistoryOrRates makes its own caller and sheet
    // tests, after the date errors and the task removal that must work from any sheet.
    if (AsksHistoryOrRates(inquiry)) {
        return RunHistoryOrRates(inquiry, call, context, app, host, program, shown);
    }
    CMasterManager& master = program.master();
    // Must stand before the general DisplayArea test, which returns without touching the cell's
    // task.
    if (inquiry == Inquiry::OrderDetail && !displayArea) {
        // The cell's task goes (on whatever sheet the call was made); nothing is asked.
        const InquiryQuestion probe = AskOrderInfoDetail(master, program.window().Orders(),
                                                         ArgumentText(context.arguments, 0),
                                                         ArgumentText(context.arguments, 1), false);
        ServeInquiry(program.tasks(), program.window(), call, probe, false);
        return shown;
    }
    if (!displayArea || !context.caller) {
        return shown;
    }
    // The caller on the active sheet of the active document; the document is asked first, so a
    // call from an inactive document costs one question of the host.
    if (host.activeDocument() != context.caller->document ||
        host.activeSheet() != context.caller->sheet) {
        return shown;
    }
    InquiryQuestion question;
    // Stays empty for the order detail, which therefore skips both the busy test and the Refresh
    // mark below.
    std::optional<CachedList> list;
    switch (inquiry) {
        case Inquiry::Orders:
            list = CachedList::Orders;
            question = AskOrderInfo(
                master, ArgumentText(context.arguments, 0), ArgumentText(context.arguments, 1),
                ArgumentText(context.arguments, 2), ArgumentText(context.arguments, 3));
            break;
        case Inquiry::RelayOrders:
            list = CachedList::RelayOrders;
            question = AskRelayOrderInfo(master, ArgumentText(context.arguments, 0),
                                         ArgumentText(context.arguments, 1),
                                         ArgumentText(context.arguments, 2));
            break;
        case Inquiry::Positions:
            list = CachedList::Positions;
            question = AskPositionInfo(master, ArgumentText(context.arguments, 0),
                                       ArgumentText(context.arguments, 1));
            break;
        case Inquiry::OrderDetail:
            question = AskOrderInfoDetail(master, program.window().Orders(),
                                          ArgumentText(context.arguments, 0),
                                          ArgumentText(context.arguments, 1));
            break;
        default:
            return shown;
    }
    // Comes before the refusal, so no message box opens for a call made while its list is being
    // refreshed.
    if (list && program.replies() != nullptr && program.replies()->Refresh().Busy(*list)) {
        return shown;  // the list's refresh rewrites its tables itself
    }
    if (!question.refusal.empty()) {
        platform::ui::ShowMessageBox(nullptr, question.refusal, "", platform::ui::kMessageBoxOk);
        return shown;
    }
    // The left side is tested first, so an order detail call does not take the cell's Refresh
    // mark.
    const bool refreshing = list && app.TakeRefreshing(*context.caller);
    const InquiryOutcome outcome =
        ServeInquiry(program.tasks(), program.window(), call, question, refreshing);
    if (outcome == InquiryOutcome::Dropped) {
        std::fprintf(stderr, "RSSZentiq: %s at %s%s: the task lists are full, nothing asked\n",
                     function, call.callerSheet.c_str(), call.callerAddress.c_str());
    } else if (outcome == InquiryOutcome::NotSent) {
        std::fprintf(stderr, "RSSZentiq: %s at %s%s: the program did not take the request\n",
                     function, call.callerSheet.c_str(), call.callerAddress.c_str());
    }
    return shown;
}

}  // namespace

// Tying a new function in takes a row here, an Inquiry value, and a branch in Run or
// AskHistoryOrRates. The names are string literals, so the pointers kept by the bodies stay valid
// after this array is gone, while app, host and program are held by reference.
void SetInquiryBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program) {
    const std::pair<Inquiry, const char*> bodies[] = {
        {Inquiry::Orders, "FXORDERINFO"},
        {Inquiry::RelayOrders, "FXRELAYORDERINFO"},
        {Inquiry::Positions, "FXPOSITIONINFO"},
        {Inquiry::OrderDetail, "FXORDERINFODETAIL"},
        {Inquiry::OrderHistory, "FXORDERHISTORYINFO"},
        {Inquiry::Executions, "FXEXECUTIONHISTORYINFO"},
        {Inquiry::DailyBars, "FXMARKETINFO2"},
        {Inquiry::DailyBarsAuto, "FXMARKETINFO2AUTO"},
        {Inquiry::ChartBars, "FXHISTORICALRATEDATA"},
        {Inquiry::ChartBarsAuto, "FXHISTORICALRATEDATAAUTO"},
    };
    for (const auto& [inquiry, function] : bodies) {
        app.setFunctionBody(function,
                            [inquiry, function, &app, &host, &program](const CallContext& context) {
                                return Run(inquiry, function, context, app, host, program);
                            });
    }
}

}  // namespace rss
