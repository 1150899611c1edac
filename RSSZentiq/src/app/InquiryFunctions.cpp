#include "app/InquiryFunctions.h"

#include <cstdio>
#include <optional>
#include <string>

#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/InquiryCalls.h"
#include "RSSZentiq/core/ListRefresh.h"
#include "app/FunctionTable.h"
#include "app/ProgramChannel.h"
#include "platform/ui/MessageBox.h"

namespace rss {

using platform::sheet::Argument;
using platform::sheet::ArgumentText;
using platform::sheet::CallContext;
using platform::sheet::CellValue;

namespace {

enum class Inquiry { Orders, RelayOrders, Positions, OrderDetail };

CellValue Run(Inquiry inquiry, const char* function, const CallContext& context, CVOSRSSApp& app,
              platform::sheet::SheetHost& host, ProgramChannel& program) {
    const CellValue shown = CellValue::Text(CallText(function));
    if (!app.connected() || !program.IsRequestAreaOpen() || context.arguments.empty()) {
        return shown;
    }
    const Argument& display = context.arguments.back();
    std::optional<std::string> displayArea;
    if (display.kind == Argument::Kind::Reference) {
        displayArea =
            platform::sheet::FormatA1(display.reference.first.column, display.reference.first.row);
    }
    TableCall call;
    call.functionName = function;
    call.item = ArgumentText(context.arguments, context.arguments.size() - 2);
    call.displayArea = displayArea;
    if (context.caller) {
        call.callerSheet = "[" + context.caller->document + "]" + context.caller->sheet;
        call.callerAddress = platform::sheet::FormatA1(context.caller->column, context.caller->row);
    }
    CMasterManager& master = program.master();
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
    }
    if (list && program.replies() != nullptr && program.replies()->Refresh().Busy(*list)) {
        return shown;  // the list's refresh rewrites its tables itself
    }
    if (!question.refusal.empty()) {
        platform::ui::ShowMessageBox(nullptr, question.refusal, "", platform::ui::kMessageBoxOk);
        return shown;
    }
    const bool refreshing = list && app.TakeRefreshing(*context.caller);
    const InquiryOutcome outcome =
        ServeInquiry(program.tasks(), program.window(), call, question, refreshing);
    if (outcome == InquiryOutcome::Dropped) {
        std::fprintf(stderr, "RSSZentiq: %s at %s%s: the task lists are full, nothing asked\n",
                     function, call.callerSheet.c_str(), call.callerAddress.c_str());
    }
    return shown;
}

}  // namespace

void SetInquiryBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program) {
    const std::pair<Inquiry, const char*> bodies[] = {
        {Inquiry::Orders, "FXORDERINFO"},
        {Inquiry::RelayOrders, "FXRELAYORDERINFO"},
        {Inquiry::Positions, "FXPOSITIONINFO"},
        {Inquiry::OrderDetail, "FXORDERINFODETAIL"},
    };
    for (const auto& [inquiry, function] : bodies) {
        app.setFunctionBody(function,
                            [inquiry, function, &app, &host, &program](const CallContext& context) {
                                return Run(inquiry, function, context, app, host, program);
                            });
    }
}

}  // namespace rss
