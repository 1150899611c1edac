/*
 * Stands in for the owner of a push channel and records what the channel reports. An event is
 * copied on the calling thread and posted to the owner's window, whose handler parses it on the UI
 * thread, has the channel turn it into a notice and stores that. The other callbacks record
 * directly on the thread that calls them, so the lists are guarded by lock_ and handed out as
 * copies. A test sets channel and topics before connecting, then pumps the window through
 * runUntil, without which no posted event is handled.
 */
#include "LumawaveTestOwner.h"

#include "platform/core/MessageQueue.h"
#include "tradeagent-api/VodavoZeverMessageHeader.h"
#include "varenda-tradeagent/UserMessageConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace kxtest {

namespace {
constexpr uint32_t kEventMessage = kxl::UserMessageConstants::WM_CLIENT_AGENT_EVENT;
}

// The constructing thread is taken as the UI thread, so build the owner on the thread that will
// call runUntil. parser_ keeps the address of cache_, which is declared before it and therefore
// exists first.
LumawaveTestOwner::LumawaveTestOwner()
    : uiThread_(std::this_thread::get_id()),
      cache_(kxl::SimpleObjectCache::defaultRawDataConverter()),
      parser_(&cache_) {
    window_ = std::make_unique<platform::MessageWindow>([this](platform::Message& message) {
        if (message.message != kEventMessage) {
            return platform::MessageResult{0};
        }
        // The handler only reads the string; PostOwnedRecord took over its ownership when the
        // event was posted.
        const auto* text = reinterpret_cast<const std::string*>(message.lParam);
        ++handled_;
        // Reports the event as handled on every way out, also when the text is no notice or
        // onEvent_ throws. Being declared before the notice, it runs after the notice has been
        // stored.
        struct ReportHandled {
            kxl::LumawaveChannel* channel;
            ~ReportHandled() {
                if (channel != nullptr) {
                    channel->noticeHandled();
                }
            }
        } reportHandled{channel_};
        if (onEvent_) {
            onEvent_(*text);
        }
        kxl::RefCountedPtr<kxl::FieldValue> value =
            parser_.parseOneJsonValue(text->data(), text->size(), 0, nullptr);
        // Text that does not parse, or whose value is not a record, is dropped here but still
        // counts as handled.
        if (value && value->getFieldType() == kxl::FIELD_RECORD && channel_ != nullptr) {
            if (auto notice = channel_->toNoticeMessage(value->asRecord())) {
                Notice n;
                n.type = notice->header().getMessageTypeId();
                auto key = notice->header().getFieldValue(
                    kxl::VarendaVuzadiFxConstants::HEADER_FLDNAME_NOTICE_KEY);
                // A notice without a key header gets an empty key.
                n.key = key ? key->asString() : std::string();
                n.message = notice;
                n.onUiThread = std::this_thread::get_id() == uiThread_;
                // Locked only for the append, after the channel has done its conversion.
                std::lock_guard<std::mutex> guard(lock_);
                notices_.push_back(std::move(n));
            }
        }
        return platform::MessageResult{0};
    });
}

LumawaveTestOwner::~LumawaveTestOwner() = default;

void LumawaveTestOwner::handleRealServiceConnected() {
    // Counted before the topics are subscribed, so a test that needs the ids has to wait for
    // subscribeIds() and not for connectedCount().
    ++connected_;
    for (const std::string& topic : topics_) {
        uint32_t id = channel_->subscribe(topic);
        // Taken anew for each id, so that lock_ is not held during the call into the channel.
        std::lock_guard<std::mutex> guard(lock_);
        subscribeIds_.push_back(id);
    }
}

void LumawaveTestOwner::handleRealNotice(const char* text, std::size_t length) {
    // Handling happens later on another thread, so the post carries its own copy of the text.
    platform::PostOwnedRecord(window_->handle(), kEventMessage, 4,
                              std::make_unique<std::string>(text, length));
}

void LumawaveTestOwner::handleRealServiceStopped(std::unique_ptr<kxl::ErrorInfo> error) {
    std::lock_guard<std::mutex> guard(lock_);
    // Shared ownership lets the copies returned by stops() refer to the same error. A null error
    // stays null and still adds an entry.
    stops_.push_back(std::shared_ptr<kxl::ErrorInfo>(std::move(error)));
}

void LumawaveTestOwner::handleRealServiceRetryFailed(std::unique_ptr<kxl::ErrorInfo> error) {
    std::lock_guard<std::mutex> guard(lock_);
    // The number of stops is read under the same lock as the append, which fixes the order of this
    // failure among the stops.
    retryFailures_.push_back({std::shared_ptr<kxl::ErrorInfo>(std::move(error)), stops_.size()});
}

void LumawaveTestOwner::handleRealEventsCurrent(bool current) {
    std::lock_guard<std::mutex> guard(lock_);
    currentReports_.push_back(current);
}

std::vector<bool> LumawaveTestOwner::currentReports() const {
    std::lock_guard<std::mutex> guard(lock_);
    return currentReports_;
}

// Returns at once if the condition already holds. No lock is held while it is checked, so it may
// call the getters.
bool LumawaveTestOwner::runUntil(FunctionRef<bool()> done, std::chrono::milliseconds limit) {
    platform::FilteredLoop loop(platform::MessageQueue::ui(), {window_->handle()});
    // The loop wakes for posted records only; poll the condition as well for events that
    // arrive on other paths (stops, connects).
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            // One last check, for a condition that came true just as the time ran out.
            return done();
        }
        // Slices of 20 ms bound how late a change that posts no record is noticed.
        loop.runUntil(done, std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<LumawaveTestOwner::Notice> LumawaveTestOwner::notices() const {
    std::lock_guard<std::mutex> guard(lock_);
    return notices_;
}

std::vector<std::shared_ptr<kxl::ErrorInfo>> LumawaveTestOwner::stops() const {
    std::lock_guard<std::mutex> guard(lock_);
    return stops_;
}

std::vector<LumawaveTestOwner::RetryFailure> LumawaveTestOwner::retryFailures() const {
    std::lock_guard<std::mutex> guard(lock_);
    return retryFailures_;
}

std::vector<uint32_t> LumawaveTestOwner::subscribeIds() const {
    std::lock_guard<std::mutex> guard(lock_);
    return subscribeIds_;
}

}  // namespace kxtest
