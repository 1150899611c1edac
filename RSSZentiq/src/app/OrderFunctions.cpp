#include "app/OrderFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QTimer>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/OrderCalls.h"
#include "app/FunctionTable.h"
#include "app/ProgramChannel.h"

namespace rss {

using platform::sheet::Argument;
using platform::sheet::ArgumentText;
using platform::sheet::CallContext;
using platform::sheet::CellValue;

namespace {

TextTable ArgumentTable(const std::vector<Argument>& arguments, std::size_t index) {
    if (index >= arguments.size() || arguments[index].kind != Argument::Kind::Table) {
        return {};
    }
    return arguments[index].rows;
}

}  // namespace

bool InputCompletePasses(const Argument& reference) {
    return reference.kind == Argument::Kind::Reference && InputValuePasses(reference.value);
}

bool InputValuePasses(const CellValue& value) {
    double number = 0;
    if (value.kind == CellValue::Kind::Number) {
        number = value.number;
    } else if (value.kind == CellValue::Kind::Text) {
        char* end = nullptr;
        number = std::strtod(value.text.c_str(), &end);
        while (end != value.text.c_str() && (*end == ' ' || *end == '\t')) {
            ++end;
        }
        if (end == value.text.c_str() || *end != '\0') {
            number = 0;  // not a numeric text
        }
    }
    return std::isfinite(number) && std::trunc(number) != 0;
}

struct OrderBodies::State {
    // One call that passed the gates, waiting for or taking its turn.
    struct OrderCall {
        std::string function;
        std::vector<Argument> arguments;
        platform::sheet::CellRef input;
        std::optional<platform::sheet::CellRef> caller;
    };

    // A cell that ordered, by its calling cell and input cell, until its input is seen set back.
    using OrderedCell = std::pair<platform::sheet::CellRef, platform::sheet::CellRef>;
    struct AwaitingReset {
        // Until when the input cell is read back; unset while its reset is not queued yet (the
        // call waits or runs) and once the read-back has seen it.
        std::optional<std::chrono::steady_clock::time_point> readBackUntil;
        // Tells this record from a later one of the same cell.
        uint64_t serial = 0;
    };

    State(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program,
          OrderUserPort port)
        : app_(app), host_(host), program_(program), port_(std::move(port)) {
        readBack_.setInterval(static_cast<int>(kResetReadBackEvery.count()));
        QObject::connect(&readBack_, &QTimer::timeout, [this] { ReadBackResets(); });
    }

    CellValue Call(const std::string& function, const CallContext& call) {
        const CellValue shown = CellValue::Text(CallText(function));
        if (call.caller && !call.arguments.empty() &&
            call.arguments.back().kind == Argument::Kind::Reference &&
            !InputCompletePasses(call.arguments.back())) {
            // The cell calculated with its input set back: its next TRUE is a new order.
            awaiting_.erase({*call.caller, call.arguments.back().reference.first});
        }
        if (!app_.connected() || !program_.IsRequestAreaOpen() || call.arguments.empty() ||
            !InputCompletePasses(call.arguments.back())) {
            return shown;
        }
        OrderCall order{function, call.arguments, call.arguments.back().reference.first,
                        call.caller};
        if (order.caller) {
            // Calculated again before its input cell was seen set back: the same order, waiting,
            // running or done.
            if (!awaiting_
                     .emplace(OrderedCell{*order.caller, order.input},
                              AwaitingReset{std::nullopt, ++serials_})
                     .second) {
                return shown;
            }
        }
        if (running_) {
            if (waiting_.size() >= kMaxWaitingOrderCalls) {
                port_.showBox(std::string(kOrderCallsBusy));
                ResetInput(order);
            } else {
                waiting_.push_back(std::move(order));
            }
            return shown;
        }
        running_ = true;
        Run(order);
        while (!waiting_.empty()) {
            OrderCall next = std::move(waiting_.front());
            waiting_.pop_front();
            Run(next);
        }
        running_ = false;
        return shown;
    }

    // Reads back the input cells whose reset was queued: one that no longer passes has been set
    // back. A read that gets no answer (Calc busy, or the sheet gone) is tried again until the
    // read-back time has passed; the cell is never taken as set back without seeing it so. Runs
    // from the event loop, never inside a call.
    //
    // A cell seen set back keeps its record until the calls that reached the host before the
    // read's answer have been served: Calc may have calculated the cell with its input still
    // TRUE while our read waited, and the host holds such a call until the read has ended. That
    // call is the same order; the record is dropped by a step the host runs after every call it
    // received before (afterEarlierCalls), even when a call served ahead of it asks Calc in turn
    // and the event loop runs meanwhile.
    void ReadBackResets() {
        const auto now = std::chrono::steady_clock::now();
        bool more = false;
        std::vector<std::pair<OrderedCell, uint64_t>> seen;
        // Each read may wait for the host and run the event loop: the records are walked by key.
        std::vector<OrderedCell> due;
        for (const auto& [cell, record] : awaiting_) {
            if (record.readBackUntil && *record.readBackUntil >= now) {
                due.push_back(cell);
            }
        }
        for (const OrderedCell& cell : due) {
            const std::optional<platform::sheet::CellContents> input = host_.readCell(cell.second);
            const auto found = awaiting_.find(cell);
            if (found == awaiting_.end() || !found->second.readBackUntil) {
                continue;  // seen set back by a call meanwhile
            }
            if (input && !InputValuePasses(input->value)) {
                found->second.readBackUntil.reset();
                seen.emplace_back(cell, found->second.serial);
                continue;
            }
            more = true;
        }
        if (!more) {
            readBack_.stop();
        }
        if (!seen.empty()) {
            host_.afterEarlierCalls(
                [this, alive = QPointer<QTimer>(&readBack_), seen = std::move(seen)] {
                    if (!alive) {
                        return;  // the bodies have ended
                    }
                    for (const auto& [cell, serial] : seen) {
                        const auto found = awaiting_.find(cell);
                        if (found != awaiting_.end() && found->second.serial == serial) {
                            awaiting_.erase(found);
                        }
                    }
                });
        }
    }

    CellValue OpenCloseInfo(const CallContext& call) {
        CCommWnd& window = program_.window();
        if (!app_.connected() || !program_.IsRequestAreaOpen()) {
            return CellValue::Error(platform::sheet::SheetError::NotAvailable);
        }
        CCommWnd::Request request;
        request.kind = RSS_REQ_ACCOUNT;
        request.within = kOpenCloseInfoWithin;
        // Without an answer the account record keeps the last known setting.
        (void)window.SendRequest(request);
        if (call.caller) {
            // The calling cell is kept among the cells that show the program's data, once.
            TableCall cell;
            cell.functionName = "FXGETOPENCLOSEINFO";
            cell.kind = kOpenCloseInfoTaskKind;
            cell.callerSheet = "[" + call.caller->document + "]" + call.caller->sheet;
            cell.callerAddress = platform::sheet::FormatA1(call.caller->column, call.caller->row);
            (void)program_.tasks().NoteCell(CApiRequestTask(cell), nullptr);
        }
        return CellValue::Text(OpenCloseInfoText(window.Account()));
    }

    struct Port final : OrderCallPort {
        explicit Port(const OrderUserPort& user) : user_(user) {}
        void ShowMessage(const std::string& text) override { user_.showBox(text); }
        bool AskYesNo(const std::string& text) override { return user_.askYesNo(text); }
        int OpenScreen(const std::string& screen, const ScreenLinkItems& items) override {
            return user_.openScreen(screen, items);
        }
        const OrderUserPort& user_;
    };

    // Sets the input cell back to 0 once the calculation is over, and reads it back until it
    // shows the reset.
    void ResetInput(const OrderCall& call) {
        host_.deferWrite(platform::sheet::CellWrite::Value(call.input, CellValue::Number(0)));
        if (!call.caller) {
            return;
        }
        const auto found = awaiting_.find({*call.caller, call.input});
        if (found != awaiting_.end()) {
            found->second.readBackUntil = std::chrono::steady_clock::now() + kResetReadBackFor;
            if (!readBack_.isActive()) {
                readBack_.start();
            }
        }
    }

    void Run(const OrderCall& call) {
        Port port(port_);
        const OrderCallContext context{program_.master(), program_.window(), port,
                                       app_.orderEnable()};
        const std::vector<Argument>& a = call.arguments;
        std::vector<std::string> t;
        for (std::size_t i = 0; i < a.size(); ++i) {
            t.push_back(ArgumentText(a, i));
        }
        const std::string& f = call.function;
        if (f == "FXONEORDER" && t.size() == 15) {
            CallOneOrder(context,
                         {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10],
                          ArgumentTable(a, 13)},
                         {t[11], t[12]});
        } else if (f == "FXSTREAMINGORDER" && t.size() == 8) {
            CallStreamingOrder(context, {t[0], t[1], t[2], t[3], t[4], ArgumentTable(a, 6)}, t[5]);
        } else if (f == "FXQUICKORDER" && t.size() == 6) {
            CallQuickOrder(context, {t[0], t[1], t[2], t[3]}, t[4]);
        } else if (f == "FXIFDONEORDER" && t.size() == 17) {
            CallIfDoneOrder(context,
                            {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10],
                             t[11], t[12], t[13]},
                            {t[14], t[15]});
        } else if (f == "FXOCOORDER" && t.size() == 14) {
            CallOcoOrder(
                context,
                {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], ArgumentTable(a, 12)},
                {t[10], t[11]});
        } else if (f == "FXIFDONEOCOORDER" && t.size() == 18) {
            CallIfDoneOcoOrder(context,
                               {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10],
                                t[11], t[12], t[13], t[14]},
                               {t[15], t[16]});
        } else if (f == "FXMODIFYORDER" && t.size() == 10) {
            CallModifyOrder(context, {t[0], t[1], t[2], t[3], t[4], t[5], t[6]}, {t[7], t[8]});
        } else if (f == "FXCANCELORDER" && t.size() == 5) {
            CallCancelOrder(context, t[0], t[1], {t[2], t[3]});
        } else if (f == "FXCLOSEALLPOSITION" && t.size() == 4) {
            CallCloseAllPositions(context, t[0], {t[1], t[2]});
        } else if (f == "FXSETOPENCLOSEINFO" && t.size() == 2) {
            CallSetOpenCloseInfo(context, t[0]);
        }
        ResetInput(call);
    }

    CVOSRSSApp& app_;
    platform::sheet::SheetHost& host_;
    ProgramChannel& program_;
    OrderUserPort port_;
    bool running_ = false;
    std::deque<OrderCall> waiting_;
    std::map<OrderedCell, AwaitingReset> awaiting_;
    uint64_t serials_ = 0;
    QTimer readBack_;
};

OrderBodies::OrderBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program,
                         OrderUserPort port)
    : state_(std::make_unique<State>(app, host, program, std::move(port))) {}

OrderBodies::~OrderBodies() = default;

CellValue OrderBodies::Call(const std::string& function, const CallContext& call) {
    return state_->Call(function, call);
}

CellValue OrderBodies::OpenCloseInfo(const CallContext& call) {
    return state_->OpenCloseInfo(call);
}

std::size_t OrderBodies::waiting() const {
    return state_->waiting_.size();
}

std::size_t OrderBodies::awaitingReset() const {
    return state_->awaiting_.size();
}

void SetOrderBodies(CVOSRSSApp& app, platform::sheet::SheetHost& host, ProgramChannel& program,
                    OrderUserPort port) {
    auto bodies = std::make_shared<OrderBodies>(app, host, program, std::move(port));
    for (const char* function : {"FXONEORDER", "FXSTREAMINGORDER", "FXQUICKORDER", "FXIFDONEORDER",
                                 "FXOCOORDER", "FXIFDONEOCOORDER", "FXMODIFYORDER", "FXCANCELORDER",
                                 "FXCLOSEALLPOSITION", "FXSETOPENCLOSEINFO"}) {
        const std::string name = function;
        app.setFunctionBody(
            name, [bodies, name](const CallContext& call) { return bodies->Call(name, call); });
    }
    app.setFunctionBody("FXGETOPENCLOSEINFO",
                        [bodies](const CallContext& call) { return bodies->OpenCloseInfo(call); });
}

}  // namespace rss
