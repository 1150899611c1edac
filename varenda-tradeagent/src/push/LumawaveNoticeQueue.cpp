/*
 * Holds waiting events in a deque and numbers them consecutively, so that a price event can be
 * found by key and replaced in place. sequenceOfKey_ maps a key to its number, and that number
 * minus frontSequence_ is the deque index. add() appends or replaces, takeForDelivery() moves the
 * front event into flight, and delivered() frees its place; lock_ guards it all.
 */
#include "push/LumawaveNoticeQueue.h"

#include "push/LumawaveProtocol.h"

namespace kxl {

LumawaveNoticeQueue::Added LumawaveNoticeQueue::add(std::string_view eventJson) {
    std::optional<std::string> key = lumawave::priceSubjectKey(eventJson);
    std::lock_guard<std::mutex> guard(lock_);
    if (key) {
        auto found = sequenceOfKey_.find(*key);
        if (found != sequenceOfKey_.end()) {
            // With frontSequence_ 7 and a stored number of 9, this is waiting_[2].
            Slot& slot = waiting_[static_cast<std::size_t>(found->second - frontSequence_)];
            // The key's bytes are already counted, so only the text is exchanged. If that is
            // refused, the older event stays.
            const std::size_t bytes = waitingBytes_ - slot.text.size() + eventJson.size();
            if (bytes > limits_.maxBytes) {
                return Added::Full;
            }
            slot.text.assign(eventJson);
            waitingBytes_ = bytes;
            return Added::Replaced;
        }
    }
    const std::size_t size = eventJson.size() + (key ? key->size() : 0);
    if (waiting_.size() >= limits_.maxEvents || waitingBytes_ + size > limits_.maxBytes) {
        return Added::Full;
    }
    if (key) {
        // Must precede push_back: the size is still the new event's index, and the key has not
        // been moved away.
        sequenceOfKey_.emplace(*key, frontSequence_ + waiting_.size());
    }
    waiting_.push_back(Slot{key ? std::move(*key) : std::string(), std::string(eventJson)});
    waitingBytes_ += size;
    return Added::Queued;
}

std::optional<std::string> LumawaveNoticeQueue::takeForDelivery() {
    std::lock_guard<std::mutex> guard(lock_);
    if (waiting_.empty() || inFlight_ >= limits_.inFlight) {
        return std::nullopt;
    }
    Slot slot = std::move(waiting_.front());
    waiting_.pop_front();
    if (!slot.key.empty()) {
        sequenceOfKey_.erase(slot.key);
    }
    ++frontSequence_;
    waitingBytes_ -= slot.text.size() + slot.key.size();
    ++inFlight_;
    return std::move(slot.text);
}

void LumawaveNoticeQueue::delivered() {
    std::lock_guard<std::mutex> guard(lock_);
    // Keeps a surplus report from wrapping the unsigned count.
    if (inFlight_ > 0) {
        --inFlight_;
    }
}

void LumawaveNoticeQueue::clearWaiting() {
    std::lock_guard<std::mutex> guard(lock_);
    frontSequence_ += waiting_.size();
    waiting_.clear();
    sequenceOfKey_.clear();
    waitingBytes_ = 0;
}

LumawaveNoticeQueue::Counts LumawaveNoticeQueue::counts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return Counts{waiting_.size(), waitingBytes_, inFlight_};
}

}  // namespace kxl
