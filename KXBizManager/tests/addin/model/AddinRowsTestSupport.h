/*
 * Gives row tests a private shared memory area to write replies into and builds the messages that
 * the reply handlers read. A test creates an Area, passes reply() and a message from Reply to a
 * handler, then inspects the result through at, bytes or rowAt. Messages are made from name and
 * value text pairs, with Record turning one set of pairs into one list element.
 */
#pragma once
// A small reply area and reply messages for the add-in row tests.

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "platform/core/SharedMemory.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace rowstest {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A shared area of its own, filled with 0xEE so untouched bytes show.
class Area {
public:
    // The process id and a counter make the name unique, for example kx-rows-test-4711-0 and then
    // -1, so parallel test processes and several areas in one test do not collide.
    explicit Area(std::size_t size = KX_RSS_AREA_SIZE) {
        static std::atomic<int> serial{0};
        const std::string name =
            "kx-rows-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        platform::IpcError error{};
        memory_ = platform::SharedMemory::Create(name, size, &error);
        // When creation fails both pointers stay null and ok() returns false. The accessors
        // dereference them unchecked, so they may be used only when ok() is true.
        if (memory_) {
            std::memset(memory_->data(), 0xEE, memory_->size());
            reply_ = std::make_unique<RssReplyArea>(*memory_);
        }
    }
    bool ok() const { return reply_ != nullptr; }
    RssReplyArea& reply() { return *reply_; }
    const char* at(std::size_t offset) const {
        return reinterpret_cast<const char*>(memory_->data()) + offset;
    }
    std::string bytes(std::size_t offset, std::size_t size) const {
        return std::string(at(offset), size);
    }
    template <class Row>
    Row rowAt(std::size_t offset) const {
        Row row;
        // Copying into a local avoids reading a Row through a pointer that may not be aligned for
        // it. Row must be trivially copyable.
        std::memcpy(&row, at(offset), sizeof row);
        return row;
    }

private:
    // Declared before reply_, so it is destroyed after it; reply_ is built on this memory.
    std::unique_ptr<platform::SharedMemory> memory_;
    std::unique_ptr<RssReplyArea> reply_;
};

inline kxl::RefCountedPtr<kxl::MappedRecordData> Record(const Fields& fields) {
    kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
    for (const auto& [name, value] : fields)
        record->setFieldValue(name, value);
    return record;
}

// A reply with body fields and, when listName is given, a list of records (a null entry for
// each nullptr in the list).
inline kxl::RefCountedPtr<kxl::VodavoZeverMessage> Reply(
    const Fields& fields, const char* listName = nullptr,
    const std::vector<const Fields*>& entries = {}) {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageKind(kxl::MESSAGE_REPLY);
    reply->header().setFieldValue("status", std::string("OK"));
    for (const auto& [name, value] : fields)
        reply->setFieldValue(name, value);
    if (listName != nullptr) {
        kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl(listName));
        for (const Fields* entry : entries) {
            if (entry == nullptr) {
                list->addElement(nullptr);
            } else {
                // The temporary record pointer is released at the end of the statement, so this
                // relies on the list holding its own reference.
                list->addElement(Record(*entry).get());
            }
        }
        reply->setFieldValue(listName, list);
    }
    return reply;
}

// Value-initialised, so every field other than status is zero.
inline _tag_Response_Data_Info OkHead() {
    _tag_Response_Data_Info head{};
    PutRssText(head.status, "OK");
    return head;
}

}  // namespace rowstest
