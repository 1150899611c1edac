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
    for (const platform::ProcessWindowHandle window : targets) {
        bool dead = false;
        if (delivery == Delivery::Post) {
            const auto status = channel_->post(window, WM_RSS_NOTICE, wParam, lParam);
            dead = status == platform::IpcPostStatus::InvalidWindow ||
                   status == platform::IpcPostStatus::NoSuchProcess;
            reached += status == platform::IpcPostStatus::Posted ? 1 : 0;
        } else {
            const auto result = channel_->send(window, WM_RSS_NOTICE, wParam, lParam, timeLimit);
            dead = result.status == platform::IpcSendStatus::NoSuchWindow ||
                   result.status == platform::IpcSendStatus::NoSuchProcess ||
                   result.status == platform::IpcSendStatus::Disconnected;
            reached += result.status == platform::IpcSendStatus::Answered ? 1 : 0;
        }
        if (dead) {
            remove(window);
        }
    }
    return reached;
}

void RssNoticeWindows::onProcessClosed(uint32_t processId) {
    std::erase_if(windows_, [processId](platform::ProcessWindowHandle window) {
        return platform::ProcessOfWindow(window) == processId;
    });
}
