#include <algorithm>

#include "KXBizManager/AddinChannel.h"

RssNoticeWindows::RssNoticeWindows(platform::IpcWindowChannel* channel) : channel_(channel) {
    if (channel_ != nullptr) {
        registration_ = channel_->addProcessClosedListener(this);
    }
}

bool RssNoticeWindows::add(platform::ProcessWindowHandle window) {
    if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) {
        return false;
    }
    windows_.push_back(window);
    return true;
}

bool RssNoticeWindows::remove(platform::ProcessWindowHandle window) {
    auto found = std::find(windows_.begin(), windows_.end(), window);
    if (found == windows_.end()) {
        return false;
    }
    windows_.erase(found);
    return true;
}

std::size_t RssNoticeWindows::notify(uint32_t wParam, platform::LParam lParam, Delivery delivery,
                                     std::chrono::milliseconds timeLimit) {
    if (channel_ == nullptr) {
        return 0;
    }
    std::size_t reached = 0;
    // A send serves other processes' sends while it waits, and one of them may change the list:
    // walk a copy and drop from the list itself.
    const std::vector<platform::ProcessWindowHandle> targets = windows_;
    std::vector<platform::ProcessWindowHandle> dead;
    if (delivery == Delivery::Post) {
        for (const platform::ProcessWindowHandle window : targets) {
            const auto status = channel_->post(window, WM_RSS_NOTICE, wParam, lParam);
            if (status == platform::IpcPostStatus::InvalidWindow ||
                status == platform::IpcPostStatus::NoSuchProcess) {
                dead.push_back(window);
            }
            reached += status == platform::IpcPostStatus::Posted ? 1 : 0;
        }
    } else {
        // Every window at once: each has handled the notice (read the record) when this returns,
        // and the UI thread waits for the slowest window rather than for all of them in turn.
        const std::vector<platform::IpcSendResult> results =
            channel_->sendToEach(targets, WM_RSS_NOTICE, wParam, lParam, timeLimit);
        for (std::size_t i = 0; i < targets.size() && i < results.size(); ++i) {
            const platform::IpcSendStatus status = results[i].status;
            if (status == platform::IpcSendStatus::NoSuchWindow ||
                status == platform::IpcSendStatus::NoSuchProcess ||
                status == platform::IpcSendStatus::Disconnected) {
                dead.push_back(targets[i]);
            }
            reached += status == platform::IpcSendStatus::Answered ? 1 : 0;
        }
    }
    for (const platform::ProcessWindowHandle window : dead) {
        remove(window);
    }
    return reached;
}

void RssNoticeWindows::onProcessClosed(uint32_t processId) {
    std::erase_if(windows_, [processId](platform::ProcessWindowHandle window) {
        return platform::ProcessOfWindow(window) == processId;
    });
}
