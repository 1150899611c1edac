/*
 * Keeps a message as its fields, a header and an optional list of sub-messages. A missing list and
 * an empty one both count as zero but stay distinct: adding creates the list, and removing leaves
 * it in place even when nothing remains. Outside the list, reading gives null and removing does
 * nothing, while inserting throws.
 */
#include "tradeagent-api/MappedMessage.h"

#include <algorithm>
#include <stdexcept>

namespace kxl {

MappedMessage::MappedMessage() : header_(new MappedMessageHeader()) {}

// The copy gets a header object of its own, so later header changes stay separate, but it shares
// the sub-messages themselves.
MappedMessage::MappedMessage(const MappedMessage& other)
    : VodavoZeverMessage(other),
      fields_(other.fields_),
      header_(new MappedMessageHeader(*other.header_)),
      subMessages_(other.subMessages_) {}

// The header must exist before assignFrom runs, which writes through header_.
MappedMessage::MappedMessage(const VodavoZeverMessage& other) : header_(new MappedMessageHeader()) {
    assignFrom(other);
}

MappedMessage& MappedMessage::operator=(const MappedMessage& other) {
    if (this != &other) {
        assignFrom(other);
    }
    return *this;
}

MappedMessage& MappedMessage::operator=(const VodavoZeverMessage& other) {
    if (this != &other) {
        assignFrom(other);
    }
    return *this;
}

void MappedMessage::assignFrom(const VodavoZeverMessage& other) {
    // Collected before any member changes, so a failure here leaves the message as it was. The
    // swap comes last, so the old sub-messages are released only after `other` has been read in
    // full, even if it was one of them.
    std::optional<SubMessageList> subMessages;
    const int32_t count = other.getSubMessageCount();
    const auto* mapped = dynamic_cast<const MappedMessage*>(&other);
    // Another MappedMessage can tell an empty list from none, and that is kept; for other classes
    // only the count is known, and zero means no list.
    if (mapped ? mapped->subMessages_.has_value() : count > 0) {
        subMessages.emplace();
        subMessages->reserve(static_cast<std::size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            subMessages->push_back(other.getSubMessage(i));
        }
    }
    fields_.assignFrom(other);
    *header_ = other.header();
    subMessages_.swap(subMessages);
}

RefCountedPtr<MappedMessage> MappedMessage::createListMessage(std::size_t capacity) {
    RefCountedPtr<MappedMessage> message(new MappedMessage());
    message->header_->setMessageTypeId(MSGTYPE_LIST_MESSAGE);
    // The list exists from the start, though empty; capacity only reserves room.
    message->subMessages_.emplace().reserve(capacity);
    return message;
}

int32_t MappedMessage::getSubMessageCount() const {
    return subMessages_ ? static_cast<int32_t>(subMessages_->size()) : 0;
}

RefCountedPtr<VodavoZeverMessage> MappedMessage::getSubMessage(int32_t index) const {
    if (index < 0 || index >= getSubMessageCount()) {
        return nullptr;
    }
    return (*subMessages_)[static_cast<std::size_t>(index)];
}

void MappedMessage::addSubMessage(VodavoZeverMessage* message) {
    if (!subMessages_) {
        subMessages_.emplace();
    }
    subMessages_->emplace_back(message);
}

void MappedMessage::insertSubMessageAt(int32_t index, VodavoZeverMessage* message) {
    // An index equal to the count appends. The check precedes the creation of the list, so a
    // refused index does not leave an empty one behind.
    if (index < 0 || index > getSubMessageCount()) {
        throw std::out_of_range("MappedMessage::insertSubMessageAt: index " +
                                std::to_string(index) + " is beyond the " +
                                std::to_string(getSubMessageCount()) + " sub-messages");
    }
    if (!subMessages_) {
        subMessages_.emplace();
    }
    subMessages_->insert(subMessages_->begin() + index, RefCountedPtr<VodavoZeverMessage>(message));
}

void MappedMessage::removeSubMessage(const VodavoZeverMessage* message) {
    if (!subMessages_) {
        return;
    }
    // Move the removed references out first, so that releasing them sees a settled list.
    SubMessageList removed;
    // Matches by address, not content, and takes out every occurrence: removing A from A, B, A, C
    // leaves B, C in order, with keep at position 2. std::remove_if would not do, as it leaves the
    // tail's contents unspecified.
    auto keep = std::stable_partition(
        subMessages_->begin(), subMessages_->end(),
        [message](const RefCountedPtr<VodavoZeverMessage>& m) { return m.get() != message; });
    std::move(keep, subMessages_->end(), std::back_inserter(removed));
    subMessages_->erase(keep, subMessages_->end());
}

void MappedMessage::removeSubmessageAt(int32_t index) {
    if (index < 0 || index >= getSubMessageCount()) {
        return;
    }
    auto it = subMessages_->begin() + index;
    RefCountedPtr<VodavoZeverMessage> removed = std::move(*it);
    subMessages_->erase(it);
}

void MappedMessage::removeSubMessages(int32_t from, int32_t count) {
    const int32_t total = getSubMessageCount();
    if (from < 0 || from >= total || count <= 0) {
        return;
    }
    // Added in 64 bits, as a huge count would overflow 32: with 5 sub-messages, from 3 and count
    // 2147483647, the sum is not below 5, so end is 5.
    const int32_t end = (static_cast<int64_t>(from) + count < total) ? from + count : total;
    SubMessageList removed(std::make_move_iterator(subMessages_->begin() + from),
                           std::make_move_iterator(subMessages_->begin() + end));
    subMessages_->erase(subMessages_->begin() + from, subMessages_->begin() + end);
}

void MappedMessage::removeAllSubMessages() {
    if (subMessages_) {
        // Swapped out first, so the message is already empty when the references are released.
        SubMessageList removed;
        removed.swap(*subMessages_);
    }
}

}  // namespace kxl
