/*
 * Sends the add-in's requests to the trading program through one request window and routes what
 * comes back. Outgoing calls go through window_.SendRequest, and a failure is kept in lastError_.
 * Incoming events arrive as callbacks on this object and pass to replies_, which works on the same
 * window, master data and task lists. Until attachReplies creates replies_, answers, cell-queue
 * passes and live-value work return without effect, while the closing notice is still handed on.
 * Order replies are worked through here, and a settle-all that must wait is parked in settleWaits_
 * until OnTimer picks it up.
 */
#include "app/ProgramChannel.h"

#include <cstdio>

#include "RSSZentiq/core/LiveCalls.h"
#include "RSSZentiq/core/OrderReplies.h"
#include "app/AddinWindows.h"

namespace rss {

// master_ is declared before window_, so it is already constructed when window_ is given a
// reference to it; keep that member order.
ProgramChannel::ProgramChannel(platform::IpcWindowChannel& ipc)
    : window_(ipc, master_, this), processClosed_(ipc.addProcessClosedListener(this)) {}

ProgramChannel::~ProgramChannel() {
    // replies_ and settleWaits_ are declared after window_ and so are destroyed before it.
    // Detaching first keeps a late window event from reaching members that are already gone.
    window_.SetEvents(nullptr);
}

bool ProgramChannel::OpenChannel() {
    const platform::Result<void> opened = window_.OpenChannel();
    if (!opened) {
        lastError_ = opened.error().message;
        return false;
    }
    master_.SetProgramFolder(window_.ProgramFolder());
    // The process id is taken while the broker window is known. Without a broker window the id of
    // the earlier connection stays, and CloseChannel does not clear it either, because
    // onProcessClosed falls back on it.
    if (window_.BrokerWindow() != 0) {
        programProcess_ = platform::ProcessOfWindow(window_.BrokerWindow());
    }
    return true;
}

void ProgramChannel::CloseChannel() {
    window_.CloseChannel();
    // Without the program no live value is current: the cells show #N/A until the next
    // connection's answers give them values again.
    if (output_ != nullptr) {
        output_->ForgetLiveValues();
    }
}

bool ProgramChannel::IsRequestAreaOpen() const {
    return window_.IsOpen();
}

// A failure is recorded and logged but not returned, so the callers' loops go on to the next kind.
// A later success does not clear lastError_.
void ProgramChannel::send(uint32_t kind, uint64_t wParam, int64_t lParam) {
    CCommWnd::Request request;
    request.kind = kind;
    request.wParam = wParam;
    request.lParam = lParam;
    const platform::Result<uint32_t> sent = window_.SendRequest(request);
    if (!sent) {
        lastError_ = "request " + std::to_string(kind) + ": " + sent.error().message;
        std::fprintf(stderr, "RSSZentiq: %s\n", lastError_.c_str());
    }
}

void ProgramChannel::SendConnectRequests() {
    for (const uint32_t kind : {RSS_REQ_ACCOUNT, RSS_REQ_PRODUCT_MASTER, RSS_REQ_POSITIONS,
                                RSS_REQ_WORKING_ORDERS, RSS_REQ_RELAY_ORDERS}) {
        send(kind);
    }
    send(RSS_REQ_REGISTER, 1, static_cast<int64_t>(window_.Handle()));
    master_.ReloadMasterFiles();
}

void ProgramChannel::AskLiveValuesOnConnect(const DataDictionary& dictionary,
                                            RtdTopicTable& topics) {
    if (!replies_) {
        return;
    }
    LiveCallContext live{window_, master_, dictionary, topics, *replies_, true, false};
    // The rss:: qualifier selects the core's free function; the bare name would find this member
    // instead.
    rss::AskLiveValuesOnConnect(live);
}

void ProgramChannel::InvalidateMargin() {
    if (replies_) {
        replies_->InvalidateMargin();
    }
}

void ProgramChannel::RefreshLists() {
    if (!window_.IsOpen()) {
        return;
    }
    for (const uint32_t kind : {RSS_REQ_WORKING_ORDERS, RSS_REQ_POSITIONS, RSS_REQ_RELAY_ORDERS}) {
        send(kind);
    }
}

void ProgramChannel::RefreshLiveValues(const DataDictionary& dictionary, RtdTopicTable& topics,
                                       bool connected) {
    if (!replies_) {
        return;
    }
    LiveCallContext live{window_, master_, dictionary, topics, *replies_, connected, true};
    rss::RefreshLiveValues(live);
}

void ProgramChannel::OnCellQueue() {
    if (!replies_) {
        return;
    }
    const CellQueue::Pass pass = cellQueue_.Process(
        [this](CApiRequestTask& task) { replies_->WriteCachedResult(task, true); });
    // One pass per message: posting again instead of looping here lets the window handle other
    // messages in between.
    if (pass.postAgain) {
        window_.PostCellQueue();
    }
}

void ProgramChannel::onProcessClosed(uint32_t processId) {
    // The program as last connected: a channel closed by a refused answer (the program answers
    // what is pending so as it ends) leaves no broker window, but the program's end is still its
    // end for the process's lifetime.
    const uint32_t program = window_.IsOpen() && window_.BrokerWindow() != 0
                                 ? platform::ProcessOfWindow(window_.BrokerWindow())
                                 : programProcess_;
    // Zero means no program process is known and matches nothing. For example, after opening
    // against process 500 and closing the channel, the end of process 500 still calls
    // brokerClosed_.
    if (program != 0 && program == processId && brokerClosed_) {
        brokerClosed_();
    }
}

void ProgramChannel::attachReplies(const DataDictionary& dictionary, IReplyOutput& output,
                                   OrderReplyPort port) {
    port_ = std::move(port);
    // port_ and output_ are set before replies_, whose presence is what the event methods test.
    output_ = &output;
    replies_ = std::make_unique<ReplyHandling>(window_, master_, dictionary, tasks_, output);
}

void ProgramChannel::FormulaEntered(const std::string& sheetRef, const std::string& address,
                                    const std::string& formula) {
    if (replies_) {
        replies_->Auto().FormulaEntered(sheetRef, address, formula);
    }
}

void ProgramChannel::OnNotice(uint64_t wParam, int64_t lParam) {
    // Handled ahead of the replies_ test, so the program's closing is reported even before
    // attachReplies, and the notice is not passed on to the core.
    if (wParam == RSS_NOTICE_CLOSING) {
        if (brokerClosed_) {
            brokerClosed_();
        }
        return;
    }
    if (replies_) {
        replies_->OnNotice(wParam, lParam);
    }
}

void ProgramChannel::OnReply(PendingRequest& request, std::span<const unsigned char> reply) {
    if (replies_) {
        replies_->OnReply(request, reply);
    }
}

void ProgramChannel::OnRequestExpired(const PendingRequest& request) {
    // An order the program took but never answered may have been placed: the user is told
    // that its outcome is not known, never left believing nothing happened.
    if (request.kind() >= RSS_REQ_NEW_ORDER && request.kind() <= RSS_REQ_SETTLE_CANCEL &&
        port_.showBox) {
        port_.showBox(std::string(kUnknownOrderResult));
    }
    if (replies_) {
        replies_->OnRequestExpired(request);
    }
}

void ProgramChannel::OnTimer(std::uintptr_t id) {
    // Only ids found in settleWaits_ belong to a settle-all; other timers go to the core. The
    // timer is killed so that it fires once, and the flags are copied out before erasing the entry
    // that holds them.
    if (auto wait = settleWaits_.find(id); wait != settleWaits_.end()) {
        window_.KillTimer(id);
        const auto [receipt, confirm] = wait->second;
        settleWaits_.erase(wait);
        settleAll(receipt, confirm);
        return;
    }
    if (replies_) {
        replies_->OnTimer(id);
    }
}

// Builds its own request because send() has no way to carry the receipt and confirm flags.
void ProgramChannel::settleAll(uint8_t receipt, uint8_t confirm) {
    CCommWnd::Request request;
    request.kind = RSS_REQ_SETTLE_ALL;
    request.receipt = receipt != 0;
    request.confirm = confirm != 0;
    const platform::Result<uint32_t> sent = window_.SendRequest(request);
    if (!sent) {
        lastError_ = "request 6: " + sent.error().message;
        std::fprintf(stderr, "RSSZentiq: %s\n", lastError_.c_str());
    }
}

void ProgramChannel::OnOrderReply(uint32_t sequence) {
    PendingRequest* request = window_.FindRequest(sequence);
    if (request == nullptr) {
        return;
    }
    const std::vector<_tag_OrderInfo>& orders = window_.Orders();
    const std::vector<_tag_PositionSumInfo>& sums = window_.PositionSums();
    const OrderReplyAction action =
        DecideOrderReply(*request, port_.messageShow ? port_.messageShow() : true, master_,
                         {{orders.data(), orders.size()}, {sums.data(), sums.size()}});
    // Copied now because the request pointer may no longer be valid once a box or window below has
    // let other answers be handled.
    const uint8_t receipt = request->record.receiptFlag;
    const uint8_t confirm = request->record.confirmFlag;
    if (action.disconnect && port_.disconnect) {
        port_.disconnect();
    }
    for (const std::string& text : action.boxes) {
        if (port_.showBox) {
            port_.showBox(text);
        }
    }
    // Stays 0 when no window is opened, which does not count as a confirmation below.
    int answer = 0;
    if (!action.screen.empty() && port_.openScreen) {
        // The window reads the action's own copies: answers handled while it is open may change
        // the request and the lists.
        answer = port_.openScreen(action.screen, action.windowItems());
    }
    if (action.settleAllAfterWait) {
        // The sequence number gives each wait its own timer id, so several can run side by side:
        // sequence 7 uses timer 40007.
        const std::uintptr_t timer = kSettleAllTimerBase + sequence;
        if (window_.SetTimer(timer, kSettleAllWait)) {
            settleWaits_[timer] = {receipt, confirm};
        } else {
            // With no timer OnTimer would not be called for this wait, so the settle-all is sent
            // at once.
            settleAll(receipt, confirm);
        }
    } else if (action.settleAllWhenConfirmed && answer == AddinWindows::kConfirmed) {
        settleAll(receipt, confirm);
    }
    // Found again by its number: answers handled inside a modal window may have changed the list.
    window_.RemoveRequest(sequence);
}

}  // namespace rss
