#pragma once
// The application object's channel to the running trading program, over the add-in core's
// request window (RSSZentiq/core/CCommWnd.h): opening and closing the program's areas, the
// requests a connection sends, and the program's closing notice.
//
// Connecting sends, each synchronously and in this order: the account (kind 20), the product
// master (98), the positions (23), the working orders (22) and the relay orders (30), then the
// registration for notices (kind 0 with wParam 1 and the window's handle); the code and message
// tables are read again from the program's folder. A request that fails is logged with its
// cause; the others are still sent. The live cells' values are then asked for (core
// AskLiveValuesOnConnect); closing the channel turns every live value into #N/A
// (IReplyOutput::ForgetLiveValues).
//
// Replies, notices, expired requests and the window's timers go to the core's reply handling
// once attachReplies has been called; the order-reply step (the last step of every answer) shows
// its message boxes and windows through the port and removes the request. An accepted cancel of
// the group's orders is followed by the settle-all (kind 6, same receipt and confirm flags): after
// a 300 ms timer of the window without the confirm flag (the UI thread never sleeps: the program
// stops answering a window that leaves a reply untaken), after the confirmation window "2028"
// answers 1 with it.
//
// The program's closing notice, or the loss of its process's connection while the channel is open
// (a program that ended without its notice), is handed on as the broker closed.
//
// UI thread only.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/CallerTasks.h"
#include "RSSZentiq/core/CellQueue.h"
#include "RSSZentiq/core/ReplyHandling.h"
#include "RSSZentiq/core/ScreenLinkItems.h"
#include "app/CVOSRSSApp.h"

namespace rss {

// What the order-reply step needs of the application object and its windows.
struct OrderReplyPort {
    std::function<bool()> messageShow;
    std::function<void(const std::string&)> showBox;  // an OK message box
    // A window by screen number, modal, with what it reads.
    std::function<int(const std::string&, const ScreenLinkItems&)> openScreen;
    std::function<void()> disconnect;  // a refused log-in
};

// The window's timers of the settle-all waits: this base plus the cancel's sequence number.
inline constexpr std::uintptr_t kSettleAllTimerBase = 40000;
inline constexpr std::chrono::milliseconds kSettleAllWait{300};

class ProgramChannel final : public AddinChannel,
                             public IChannelEvents,
                             private platform::IpcProcessListener {
public:
    explicit ProgramChannel(platform::IpcWindowChannel& ipc);
    ~ProgramChannel() override;

    CCommWnd& window() { return window_; }
    CMasterManager& master() { return master_; }
    // Called when the program's broker window reports that it closes, or its process has gone.
    void setBrokerClosed(std::function<void()> closed) { brokerClosed_ = std::move(closed); }
    TaskLists& tasks() { return tasks_; }
    // Null until attachReplies.
    ReplyHandling* replies() { return replies_.get(); }
    // From here on the program's answers and notices are handled (dictionary and output must
    // outlive the channel).
    void attachReplies(const DataDictionary& dictionary, IReplyOutput& output, OrderReplyPort port);
    // Why the last open or request failed; empty when none did.
    const std::string& lastError() const { return lastError_; }

    // AddinChannel
    bool OpenChannel() override;
    void CloseChannel() override;
    bool IsRequestAreaOpen() const override;
    void SendConnectRequests() override;
    void AskLiveValuesOnConnect(const DataDictionary& dictionary, RtdTopicTable& topics) override;

    void DropRequestTasks() override { tasks_.ClearRequests(); }
    void DropCellTasks(const std::string& document) override { tasks_.DropCellsOfBook(document); }
    void FormulaEntered(const std::string& sheetRef, const std::string& address,
                        const std::string& formula) override;
    void InvalidateMargin() override;
    void RefreshLists() override;
    void RefreshLiveValues(const DataDictionary& dictionary, RtdTopicTable& topics,
                           bool connected) override;

    // IChannelEvents
    void OnNotice(uint64_t wParam, int64_t lParam) override;
    void OnReply(PendingRequest& request, std::span<const unsigned char> reply) override;
    void OnOrderReply(uint32_t sequence) override;
    void OnTimer(std::uintptr_t id) override;
    // The cell queue: one kept-list task written from the kept rows (on its active sheet), and the
    // message posted again while ready tasks remain.
    void OnCellQueue() override;
    void OnRequestExpired(const PendingRequest& request) override;

private:
    void onProcessClosed(uint32_t processId) override;
    void send(uint32_t kind, uint64_t wParam = 0, int64_t lParam = 0);
    void settleAll(uint8_t receipt, uint8_t confirm);

    CMasterManager master_;
    CCommWnd window_;
    TaskLists tasks_;
    CellQueue cellQueue_{tasks_.MutableRequests()};
    std::unique_ptr<ReplyHandling> replies_;
    IReplyOutput* output_ = nullptr;  // set with the replies
    OrderReplyPort port_;
    // The receipt and confirm flags of each settle-all that waits for its timer, by timer.
    std::map<std::uintptr_t, std::pair<uint8_t, uint8_t>> settleWaits_;
    std::function<void()> brokerClosed_;
    uint32_t programProcess_ = 0;  // the program's process id as the channel last opened
    std::string lastError_;
    platform::ListenerList<platform::IpcProcessListener>::Registration processClosed_;
};

}  // namespace rss
