// The bridge's request pacer on its own, with a recording sender instead of an agent: what it
// admits, that its ticks stop with it, and how it reports the requests it cancels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KXCommonLib/bridge/LatestPriceCover.h"
#include "bridge/RequestPacer.h"
#include "kxtest/Messages.h"
#include "kxtest/TestApp.h"
#include "platform/core/QtMessagePump.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZeverListener.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"

namespace requestpacertest {

using bridge::RequestPacer;
using Admission = RequestPacer::Admission;
using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

constexpr const char* kOrders = "reference/GetOrderList";  // paced, timer 1053

const char* UserText(void* user) {
    return user != nullptr ? static_cast<const char*>(user) : "";
}

CRequestUnitInfo Unit(const char* path, const char* user, kxl::AsyncReplyHandler* handler = nullptr,
                      bool forPeer = false) {
    CRequestUnitInfo unit;
    unit.message = kxtest::RequestMessage(path);
    unit.handler = handler;
    unit.user = const_cast<char*>(user);
    unit.forPeer = forPeer;
    return unit;
}

class RequestPacerTest : public testing::Test {
protected:
    std::unique_ptr<RequestPacer> MakePacer() {
        return std::make_unique<RequestPacer>(
            [this](const CRequestUnitInfo& unit) { sent.push_back(UserText(unit.user)); });
    }
    platform::QtMessagePump pump_;
    std::vector<std::string> sent;  // the user texts of the units the pacer sent, in order
};

TEST_F(RequestPacerTest, AdmitsTheFirstRequestOfAPathAndQueuesTheRestOfAPacedOne) {
    struct Case {
        const char* path;
        int requests;
        std::vector<Admission> expected;
        bool recorded;
    };
    const Case cases[] = {
        {"login/Login", 3, {Admission::SendNow, Admission::SendNow, Admission::SendNow}, false},
        {"login/GetAgreementDocumentPdf",
         3,
         {Admission::SendNow, Admission::SendNow, Admission::SendNow},
         true},
        {kOrders, 3, {Admission::SendNow, Admission::Queued, Admission::Queued}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto pacer = MakePacer();
        std::vector<Admission> admissions;
        for (int i = 0; i < c.requests; ++i)
            admissions.push_back(pacer->Admit(c.path, Unit(c.path, "r")));
        EXPECT_EQ(c.expected, admissions);
        EXPECT_EQ(c.recorded, pacer->Find(c.path) != nullptr);
        EXPECT_TRUE(sent.empty()) << "admitting sends nothing: the caller sends what leaves now";
    }
}

// Guards the bound on another process's requests: they queue behind the program's own and the
// one past the bound is refused, queueing nothing.
TEST_F(RequestPacerTest, RequestsForAnotherProcessAreBoundedPerPath) {
    auto pacer = MakePacer();
    ASSERT_EQ(Admission::SendNow, pacer->Admit(kOrders, Unit(kOrders, "first")));
    for (std::size_t i = 0; i < kMaxPeerRequestsQueuedPerPath; ++i)
        ASSERT_EQ(Admission::Queued, pacer->Admit(kOrders, Unit(kOrders, "peer", nullptr, true)));
    EXPECT_EQ(Admission::Refused, pacer->Admit(kOrders, Unit(kOrders, "peer", nullptr, true)));
    EXPECT_EQ(Admission::Queued, pacer->Admit(kOrders, Unit(kOrders, "own")));
    const CAPIRequestDataInfo* record = pacer->Find(kOrders);
    ASSERT_EQ(kMaxPeerRequestsQueuedPerPath + 1, record->queue.size());
    EXPECT_STREQ("own", UserText(record->queue.front().user));
}

// Guards the pacer's tear-down: a tick of a path whose pacer is gone must reach nothing.
TEST_F(RequestPacerTest, TicksSendOneQueuedRequestEachAndStopWithThePacer) {
    auto pacer = MakePacer();
    pacer->Admit(kOrders, Unit(kOrders, "first"));
    pacer->Admit(kOrders, Unit(kOrders, "second"));
    pacer->Admit(kOrders, Unit(kOrders, "third"));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !sent.empty(); }, 5000));
    EXPECT_EQ(std::vector<std::string>{"second"}, sent);
    EXPECT_EQ(1053, pacer->Find(kOrders)->timerId);

    pacer.reset();
    EXPECT_FALSE(kxtest::PumpUntil([&] { return sent.size() > 1; }, 1500));
    EXPECT_EQ(std::vector<std::string>{"second"}, sent);
}

// A handler that records its cancellations, whether each was reported as one of a request that
// never left, and that sends again from inside its callback.
struct CancelRecorder : kxl::AsyncReplyHandler {
    RequestPacer* pacer = nullptr;
    std::vector<std::string> canceled;  // "<user>:unsent" or "<user>:sent"
    void onReply(const MessagePtr&, const MessagePtr&, void*) override {}
    void onTimeout(const MessagePtr&, void*) override {}
    void onError(const MessagePtr&, const kxl::ErrorInfo&, void*) override {}
    void onCanceled(const MessagePtr& request, void* user) override {
        canceled.push_back(std::string(UserText(user)) +
                           (bridge::IsUnsentRequestOutcome(request.get()) ? ":unsent" : ":sent"));
        if (canceled.size() == 1)  // a screen that asks again at once
            pacer->Admit(kOrders, Unit(kOrders, "again", this));
    }
};

// Guards the wait state of requests cancelled in their queue (they raised none, so their
// outcome must say they never left) and a handler that requests again from onCanceled.
TEST_F(RequestPacerTest, CancelledQueuedRequestsAreReportedAsNeverSent) {
    auto pacer = MakePacer();
    CancelRecorder form, other;
    form.pacer = other.pacer = pacer.get();
    pacer->Admit(kOrders, Unit(kOrders, "leader", &other));
    pacer->Admit(kOrders, Unit(kOrders, "o1", &form));
    pacer->Admit(kOrders, Unit(kOrders, "kept", &other));
    pacer->Admit(kOrders, Unit(kOrders, "o2", &form));

    const std::string path = kOrders;
    pacer->CancelQueued(&form, &path);
    EXPECT_EQ((std::vector<std::string>{"o1:unsent", "o2:unsent"}), form.canceled);
    const CAPIRequestDataInfo* record = pacer->Find(kOrders);
    ASSERT_EQ(2u, record->queue.size()) << "the other handler's request and the new one wait";
    EXPECT_STREQ("kept", UserText(record->queue[0].user));
    EXPECT_STREQ("again", UserText(record->queue[1].user));
    EXPECT_FALSE(bridge::IsUnsentRequestOutcome(record->queue[1].message.get()))
        << "the mark ends with the callback";
}

}  // namespace requestpacertest

namespace requestpacertest {

// A latest-price request for the products (SPOT_ALL for every product).
MessagePtr PriceRequest(std::initializer_list<const char*> products) {
    kxl::RefCountedPtr<kxl::MappedMessage> message(new kxl::MappedMessage());
    message->header().setMessageTypeId(kLatestPricePath);
    message->header().setMessageKind(kxl::MESSAGE_REQUEST);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("productIdList"));
    for (const char* product : products) {
        kxl::RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
        record->setFieldValue("productId", std::string(product));
        list->addElement(record.get());
    }
    message->setFieldValue("productIdList", list);
    return MessagePtr(message.get());
}

MessagePtr PriceReply(const std::string& status) {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId(kLatestPricePath);
    reply->header().setMessageKind(kxl::MESSAGE_REPLY);
    reply->header().setFieldValue(kxl::VarendaVuzadiFxConstants::HEADER_FLDNAME_STATUS, status);
    return MessagePtr(reply.get());
}

// Guards the start of the screens: a request waiting for its turn while a good reply holding its
// prices is at most one pacing interval old takes that reply at once, whether it was queued before
// the reply came or after, unless a price notice of one of its pairs came after the reply; any
// other request keeps its turn.
TEST_F(RequestPacerTest, AGoodLatestPriceReplyAnswersTheQueuedRequestsWhosePricesItHolds) {
    const std::string ok = kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK;
    struct Case {
        const char* name;
        std::initializer_list<const char*> leader;  // the request that left
        std::string status;                         // its reply's
        std::initializer_list<const char*> waiting;
        bool forPeer;
        const char* noticed;  // the pair of a price notice after the reply, if any
        bool answered;
    };
    const Case cases[] = {
        {"every product holds one", {"SPOT_ALL"}, ok, {"SPOT_USD/JPY"}, false, nullptr, true},
        {"a list holds part of it",
         {"SPOT_EUR/JPY", "SPOT_USD/JPY"},
         ok,
         {"SPOT_USD/JPY"},
         false,
         nullptr,
         true},
        {"a list lacks a product",
         {"SPOT_USD/JPY"},
         ok,
         {"SPOT_USD/JPY", "SPOT_EUR/JPY"},
         false,
         nullptr,
         false},
        {"a list lacks every product", {"SPOT_USD/JPY"}, ok, {"SPOT_ALL"}, false, nullptr, false},
        {"a failed reply", {"SPOT_ALL"}, "NG", {"SPOT_USD/JPY"}, false, nullptr, false},
        {"another process's request", {"SPOT_ALL"}, ok, {"SPOT_USD/JPY"}, true, nullptr, false},
        {"a newer price of the pair", {"SPOT_ALL"}, ok, {"SPOT_USD/JPY"}, false, "USD/JPY", false},
        {"a newer price of another pair",
         {"SPOT_ALL"},
         ok,
         {"SPOT_USD/JPY"},
         false,
         "EUR/JPY",
         true},
        {"a newer price of any pair for every product",
         {"SPOT_ALL"},
         ok,
         {"SPOT_ALL"},
         false,
         "EUR/JPY",
         false},
    };
    for (const bool queuedFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (queuedFirst ? ", queued first" : ", queued after"));
            std::vector<std::string> answered;
            sent.clear();
            auto pacer = std::make_unique<RequestPacer>(
                [this](const CRequestUnitInfo& unit) { sent.push_back(UserText(unit.user)); },
                [&](const CRequestUnitInfo& unit, const MessagePtr& reply) {
                    EXPECT_EQ(reply->header().getMessageKind(), kxl::MESSAGE_REPLY);
                    answered.push_back(UserText(unit.user));
                });
            CRequestUnitInfo leader = Unit(kLatestPricePath, "leader");
            leader.message = PriceRequest(c.leader);
            CRequestUnitInfo waiting = Unit(kLatestPricePath, "waiting", nullptr, c.forPeer);
            waiting.message = PriceRequest(c.waiting);
            ASSERT_EQ(Admission::SendNow, pacer->Admit(kLatestPricePath, leader));
            if (queuedFirst)
                ASSERT_EQ(Admission::Queued, pacer->Admit(kLatestPricePath, waiting));
            pacer->TakeReply(leader.message, PriceReply(c.status));
            if (!queuedFirst)
                ASSERT_EQ(Admission::Queued, pacer->Admit(kLatestPricePath, waiting));
            // The notice comes before the loop's next pass, as one read with the reply does.
            if (c.noticed != nullptr)
                pacer->NotePriceNotice(c.noticed);
            EXPECT_TRUE(answered.empty()) << "answered from the loop, never inside the call";
            kxtest::PumpUntil([&] { return !answered.empty() || !sent.empty(); }, 2000);
            EXPECT_EQ(c.answered ? std::vector<std::string>{"waiting"} : std::vector<std::string>{},
                      answered);
            EXPECT_EQ(c.answered ? std::vector<std::string>{} : std::vector<std::string>{"waiting"},
                      sent);
        }
    }
}

// A reply older than one pacing interval answers nothing: the request waits for its turn and
// asks the gateway.
TEST_F(RequestPacerTest, AStaleLatestPriceReplyAnswersNothing) {
    std::vector<std::string> answered;
    auto pacer = std::make_unique<RequestPacer>(
        [this](const CRequestUnitInfo& unit) { sent.push_back(UserText(unit.user)); },
        [&](const CRequestUnitInfo& unit, const MessagePtr&) {
            answered.push_back(UserText(unit.user));
        });
    CRequestUnitInfo leader = Unit(kLatestPricePath, "leader");
    leader.message = PriceRequest({"SPOT_USD/JPY"});
    ASSERT_EQ(Admission::SendNow, pacer->Admit(kLatestPricePath, leader));
    pacer->TakeReply(leader.message, PriceReply(kxl::VarendaVuzadiFxConstants::RESPONSE_STATUS_OK));
    // A request of other prices keeps the path's timer going past the reply's freshness.
    CRequestUnitInfo second = Unit(kLatestPricePath, "second");
    second.message = PriceRequest({"SPOT_EUR/JPY"});
    ASSERT_EQ(Admission::Queued, pacer->Admit(kLatestPricePath, second));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !sent.empty(); }, 5000));
    kxtest::PumpUntil([] { return false; }, 50);
    CRequestUnitInfo late = Unit(kLatestPricePath, "late");
    late.message = PriceRequest({"SPOT_USD/JPY"});
    ASSERT_EQ(Admission::Queued, pacer->Admit(kLatestPricePath, late));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return sent.size() == 2 || !answered.empty(); }, 5000));
    EXPECT_EQ((std::vector<std::string>{"second", "late"}), sent);
    EXPECT_TRUE(answered.empty());
}

}  // namespace requestpacertest
