#pragma once
// The add-in channel as a benchmark's reference client speaks it: the channel's record layouts
// and the platform's transport (shared areas, the request mutex, window messages), and none of
// the add-in's own client code, so a reference measures the channel and not the code it is
// compared with. UI thread; the window's messages arrive through the thread's message pump.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "KXBizManager/addin/AddinChannelLayout.h"
#include "platform/core/IpcWindowChannel.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/ProcessMutex.h"
#include "platform/core/SharedMemory.h"

namespace kxbench {

class AddinChannelPeer {
public:
    static constexpr auto kSendLimit = std::chrono::milliseconds(10000);
    static constexpr auto kMutexLimit = std::chrono::milliseconds(10000);

    // Opens the program's channel, its request and reply areas and its request mutex, reads the
    // program's window from the channel header, and makes this client's window, whose messages
    // (the program's replies and notices) go to onMessage. False with *why naming the part that
    // failed.
    bool open(platform::MessageHandler onMessage, std::string* why) {
        platform::IpcError error;
        channel_ = platform::IpcWindowChannel::Open(&error);
        if (!channel_) {
            *why = "channel: " + error.text;
            return false;
        }
        request_ = platform::SharedMemory::Open(KX_RSS_AREA_REQUEST, KX_RSS_AREA_SIZE, &error);
        if (!request_) {
            *why = "request area: " + error.text;
            return false;
        }
        reply_ = platform::SharedMemory::Open(KX_RSS_AREA_REPLY, KX_RSS_AREA_SIZE, &error);
        if (!reply_) {
            *why = "reply area: " + error.text;
            return false;
        }
        mutex_ = platform::ProcessMutex::Open(KX_RSS_MUTEX, &error);
        if (!mutex_) {
            *why = "request mutex: " + error.text;
            return false;
        }
        RssChannelHeader header;
        std::memcpy(&header, request_->data(), sizeof header);
        broker_ = static_cast<platform::ProcessWindowHandle>(header.brokerWindow);
        window_ = std::make_unique<platform::MessageWindow>(std::move(onMessage));
        self_ = channel_->handleOf(window_->handle());
        if (broker_ == 0) {
            *why = "the channel header names no program window";
            return false;
        }
        return true;
    }

    // Registers the window for the program's notices, as the add-in process does; false when the
    // program did not answer "OK".
    bool registerWindow(std::string* why) {
        if (!ask(RSS_REQ_REGISTER, 1, static_cast<platform::LParam>(self_), {}, why))
            return false;
        _tag_Response_Data_Info head;
        std::memcpy(&head, reply_->data(), sizeof head);
        const std::string_view status(head.status, ::strnlen(head.status, sizeof head.status));
        if (status != "OK") {
            *why = "registration answered " + std::string(status);
            return false;
        }
        return true;
    }

    // Writes the request record and its payload, sends WM_RSS_REQUEST and waits until the
    // program's handler has taken it: the answer of a synchronous kind is in the reply area when
    // this returns true. False with *why when the mutex or the program's answer did not come
    // within their limits.
    bool ask(uint32_t kind, platform::WParam wParam, platform::LParam lParam,
             std::span<const unsigned char> payload, std::string* why) {
        const platform::LockResult locked = mutex_->lock(kMutexLimit);
        if (locked != platform::LockResult::Acquired &&
            locked != platform::LockResult::AcquiredOwnerDied) {
            *why = "the request mutex was not taken";
            return false;
        }
        _tag_Shared_Data_Info record{};
        record.kind = kind;
        record.dataLength = static_cast<uint32_t>(payload.size());
        record.hWnd = static_cast<int64_t>(self_);
        record.seqNo = sequence_;
        sequence_ = (sequence_ + 1) % (KX_RSS_MAX_ROWS + 1);
        if (!payload.empty())
            std::memcpy(request_->data() + KX_RSS_PAYLOAD_OFFSET, payload.data(), payload.size());
        std::memcpy(request_->data() + KX_RSS_RECORD_OFFSET, &record, sizeof record);
        const platform::IpcSendResult sent =
            channel_->send(broker_, WM_RSS_REQUEST, wParam, lParam, kSendLimit);
        mutex_->unlock();
        if (sent.status != platform::IpcSendStatus::Answered) {
            *why = "WM_RSS_REQUEST not answered (" + std::to_string(static_cast<int>(sent.status)) +
                   ")";
            return false;
        }
        return true;
    }

    // The reply area, as the last synchronous answer left it (valid after open).
    const platform::SharedMemory& reply() const { return *reply_; }

private:
    std::unique_ptr<platform::IpcWindowChannel> channel_;
    std::unique_ptr<platform::SharedMemory> request_;
    std::unique_ptr<platform::SharedMemory> reply_;
    std::unique_ptr<platform::ProcessMutex> mutex_;
    std::unique_ptr<platform::MessageWindow> window_;
    platform::ProcessWindowHandle broker_ = 0;
    platform::ProcessWindowHandle self_ = 0;
    uint32_t sequence_ = 0;
};

}  // namespace kxbench
