#pragma once
// The application object's channel to the running trading program, over the add-in core's
// request window (RSSZentiq/core/CCommWnd.h): opening and closing the program's areas, the
// requests a connection sends, and the program's closing notice.
//
// Connecting sends, each synchronously and in this order: the account (kind 20), the product
// master (98), the positions (23), the working orders (22) and the relay orders (30), then the
// registration for notices (kind 0 with wParam 1 and the window's handle); the code and message
// tables are read again from the program's folder. A request that fails is logged with its
// cause; the others are still sent.
//
// The program's closing notice, or the loss of its process's connection while the channel is open
// (a program that ended without its notice), is handed on as the broker closed.
//
// UI thread only.

#include <functional>
#include <string>

#include "RSSZentiq/core/CCommWnd.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "app/CVOSRSSApp.h"

namespace rss {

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
    // Why the last open or request failed; empty when none did.
    const std::string& lastError() const { return lastError_; }

    // AddinChannel
    bool OpenChannel() override;
    void CloseChannel() override;
    bool IsRequestAreaOpen() const override;
    void SendConnectRequests() override;

    // IChannelEvents
    void OnNotice(uint64_t wParam, int64_t lParam) override;

private:
    void onProcessClosed(uint32_t processId) override;
    void send(uint32_t kind, uint64_t wParam = 0, int64_t lParam = 0);

    CMasterManager master_;
    CCommWnd window_;
    std::function<void()> brokerClosed_;
    std::string lastError_;
    platform::ListenerList<platform::IpcProcessListener>::Registration processClosed_;
};

}  // namespace rss
