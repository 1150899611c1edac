#include "app/ProgramChannel.h"

#include <cstdio>

namespace rss {

ProgramChannel::ProgramChannel(platform::IpcWindowChannel& ipc)
    : window_(ipc, master_, this), processClosed_(ipc.addProcessClosedListener(this)) {}

ProgramChannel::~ProgramChannel() {
    window_.SetEvents(nullptr);
}

bool ProgramChannel::OpenChannel() {
    const platform::Result<void> opened = window_.OpenChannel();
    if (!opened) {
        lastError_ = opened.error().message;
        return false;
    }
    master_.SetProgramFolder(window_.ProgramFolder());
    return true;
}

void ProgramChannel::CloseChannel() {
    window_.CloseChannel();
}

bool ProgramChannel::IsRequestAreaOpen() const {
    return window_.IsOpen();
}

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

void ProgramChannel::onProcessClosed(uint32_t processId) {
    if (window_.IsOpen() && window_.BrokerWindow() != 0 &&
        platform::ProcessOfWindow(window_.BrokerWindow()) == processId && brokerClosed_) {
        brokerClosed_();
    }
}

void ProgramChannel::OnNotice(uint64_t wParam, int64_t) {
    if (wParam == RSS_NOTICE_CLOSING && brokerClosed_) {
        brokerClosed_();
    }
}

}  // namespace rss
