#pragma once
// The list and order tests: a client agent without a transport (kxtest::ScriptedAgent) in the
// agent container for the fixture's life, beside a message pump, and replies as the gateway
// sends them; the fixture ends with the bridge destroyed.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/screens/KXScreenMessages.h"
#include "kxtest/FunctionRef.h"
#include "kxtest/RecordingAgents.h"
#include "kxtest/TestApp.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

namespace listtest {

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;
using Fields = std::map<std::string, std::string>;

inline std::string Text(const kxl::RecordData& record, const std::string& name) {
    kxl::RefCountedPtr<kxl::FieldValue> value = record.getFieldValue(name);
    return value ? value->toString() : std::string("<none>");
}

// A reply: header status (and one error when not "OK"), string body fields, and a list of
// records under listName.
inline MessagePtr Reply(const std::string& status, const Fields& body = {},
                        const std::string& listName = {}, const std::vector<Fields>& rows = {},
                        const std::string& errorCode = {}) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageKind(kxl::MESSAGE_REPLY);
    m->header().setFieldValue("status", status);
    if (!errorCode.empty()) {
        kxl::RefCountedPtr<kxl::ListDataImpl> errors(new kxl::ListDataImpl("errorInfoList"));
        kxl::RefCountedPtr<kxl::MappedRecordData> e(new kxl::MappedRecordData());
        e->setFieldValue("errorLevelType", std::string("2"));
        e->setFieldValue("errorCode", errorCode);
        e->setFieldValue("errorMessage", "failed: " + errorCode);
        errors->addElement(e.get());
        m->header().setFieldValue("errorInfoList", errors);
    }
    for (const auto& [name, value] : body)
        m->setFieldValue(name, value);
    if (!listName.empty()) {
        kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl(listName));
        for (const Fields& row : rows) {
            kxl::RefCountedPtr<kxl::MappedRecordData> r(new kxl::MappedRecordData());
            for (const auto& [name, value] : row)
                r->setFieldValue(name, value);
            list->addElement(r.get());
        }
        m->setFieldValue(listName, list);
    }
    return MessagePtr(m.get());
}

// A good page of a list of `total` records, with `rows` rows.
inline MessagePtr Page(int total, int pageNo, const std::string& listName = "orderList",
                       const std::vector<Fields>& rows = {}) {
    return Reply("OK",
                 {{"pageSize", "1000"},
                  {"totalCount", std::to_string(total)},
                  {"pageNo", std::to_string(pageNo)}},
                 listName, rows);
}

// The managers' agent (kxtest::ScriptedAgent: blocking requests answered by a script,
// asynchronous ones by the test, notice handlers recorded).
using FakeAgent = kxtest::ScriptedAgent;

// Counts the link events of a key that reach a window of its own.
class LinkCounter {
public:
    explicit LinkCounter(const std::string& key)
        : key_(key), window_([this](platform::Message& m) {
              if (m.message == kLinkDataMessage) {
                  ++count;
                  data.push_back(reinterpret_cast<void*>(m.lParam));
              }
              return platform::MessageResult(0);
          }) {
        DataLinkManager()->SubscribeLinkItem(key, window_.handle());
    }
    ~LinkCounter() { DataLinkManager()->UnsubscribeLinkItem(key_, window_.handle()); }
    int count = 0;
    std::vector<void*> data;

private:
    std::string key_;
    platform::MessageWindow window_;
};

class AgentFixture : public testing::Test {
protected:
    AgentFixture() {
        kxtest::TestApp();
        errors_ = kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl>(
            new kxl::VodavoZeverErrorManagerImpl());
        agent_ = kxl::RefCountedPtr<FakeAgent>(new FakeAgent());
        container()->setVodavoZever(agent_.get());
        container()->setErrorManager(errors_.get());
        VodavoZeverWnd();
    }
    ~AgentFixture() override {
        CVodavoZeverWnd::DestroyVodavoZeverWnd();
        container()->setVodavoZever(nullptr);
        container()->setErrorManager(nullptr);
    }
    static kxl::VodavoZeverContainer* container() { return kxl::VodavoZeverContainer::instance(); }
    FakeAgent& agent() { return *agent_; }
    // Runs the loop until done() holds (paced requests leave 600 ms apart); false on time-out.
    bool PumpUntil(kxtest::FunctionRef<bool()> done, int limitMs = 20000) {
        return kxtest::PumpUntil(done, limitMs);
    }
    // Lets posted messages (link events) arrive.
    void Settle() {
        kxtest::PumpUntil([] { return false; }, 30);
    }

    platform::QtMessagePump pump_;
    kxl::RefCountedPtr<kxl::VodavoZeverErrorManagerImpl> errors_;
    kxl::RefCountedPtr<FakeAgent> agent_;
};

}  // namespace listtest
