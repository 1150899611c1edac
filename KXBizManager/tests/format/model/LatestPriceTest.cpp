// Latest-price request and reply.

#include <gtest/gtest.h>

#include <vector>

#include "KXBizManager/format/LatestPrice.h"
#include "kxtest/FakeMasterData.h"
#include "tradeagent-api/AsyncRequestOperation.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/VodavoZeverListener.h"

namespace {

using kxl::RefCountedPtr;

// Only the named fields are set, so a test can leave one out to see how the reply code treats an
// absent field.
RefCountedPtr<kxl::MappedRecordData> PriceRecord(
    std::initializer_list<std::pair<const char*, const char*>> fields) {
    RefCountedPtr<kxl::MappedRecordData> record(new kxl::MappedRecordData());
    for (const auto& [name, value] : fields) {
        record->setFieldValue(name, std::string(value));
    }
    return record;
}

// An empty product id asks for everything, yet the list still holds one element, with the id
// "SPOT_ALL".
TEST(LatestPrice, RequestAsksForOneProductOrAll) {
    for (const auto& [productId, expected] :
         {std::pair{"SPOT_USD/JPY", "SPOT_USD/JPY"}, std::pair{"", "SPOT_ALL"}}) {
        const auto request = MakeGetLatestPriceRequest(productId);
        EXPECT_EQ(request->header().getMessageTypeId(), "price/GetLatestPrice");
        EXPECT_EQ(request->header().getMessageKind(), kxl::MESSAGE_REQUEST);
        const auto list = request->getFieldValue("productIdList");
        // The three ASSERT checks stop the test before a missing field, a wrong field type or an
        // empty list is dereferenced below.
        ASSERT_TRUE(list);
        ASSERT_EQ(list->getFieldType(), kxl::FIELD_LIST);
        EXPECT_EQ(list->asList().getElementTypeName(), "productIdList");
        ASSERT_EQ(list->asList().getCount(), 1);
        EXPECT_EQ(list->asList().getElement(0)->asRecord().getFieldValue("productId")->asString(),
                  expected);
    }
}

// Stands in for the bridge window: records what it is asked to send.
struct FakeSender : kxl::AsyncReplyHandler {
    // No operation is started and null is returned, so the code that sends must manage without
    // one.
    kxl::RefCountedPtr<kxl::AsyncRequestOperation> asyncRequest(
        const RefCountedPtr<kxl::VodavoZeverMessage>& message, kxl::AsyncReplyHandler* handler,
        void* user, bool waitCursor) {
        // Holding a reference keeps the message alive after the call, so the test can inspect it.
        sent = message;
        this->handler = handler;
        this->user = user;
        this->waitCursor = waitCursor;
        return nullptr;
    }
    using Message = RefCountedPtr<kxl::VodavoZeverMessage>;
    // This fake never replies. The callbacks exist because the sender is also passed as the reply
    // handler.
    void onReply(const Message&, const Message&, void*) override {}
    void onTimeout(const Message&, void*) override {}
    void onCanceled(const Message&, void*) override {}
    void onError(const Message&, const kxl::ErrorInfo&, void*) override {}

    RefCountedPtr<kxl::VodavoZeverMessage> sent;
    kxl::AsyncReplyHandler* handler = nullptr;
    // Starts as a non-null pointer, so the later check for null shows that the call really passed
    // null.
    void* user = this;
    bool waitCursor = false;
};

TEST(LatestPrice, SenderSendsWithItselfAsHandler) {
    FakeSender sender;
    RequestGetLatestPrice(&sender, "");
    ASSERT_TRUE(sender.sent);
    EXPECT_EQ(sender.sent->header().getMessageTypeId(), "price/GetLatestPrice");
    EXPECT_EQ(sender.handler, &sender);
    EXPECT_EQ(sender.user, nullptr);
    EXPECT_TRUE(sender.waitCursor);
    // A null sender must be tolerated without a crash. The cast gives the null pointer the
    // sender's type.
    RequestGetLatestPrice(static_cast<FakeSender*>(nullptr), "");
}

TEST(LatestPrice, ReplyFillsRecordsWithThePairsDecimals) {
    kxtest::FakeMasterData master;
    // The product id is set by hand because the reply names products by id, and the record found
    // through it supplies the pair and its three decimals.
    master.Add("USD/JPY", 3, 10000).productId = "SPOT_USD/JPY";

    RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("priceList"));
    list->addElement(PriceRecord({{"productId", "SPOT_USD/JPY"},
                                  {"bidStreamingPrice", "150.1234"},
                                  {"askStreamingPrice", "150.1265"},
                                  {"bidLimit", "150.1"},
                                  {"askLimit", "150.2"},
                                  {"netChangePreviousDay", "-0.4565"},
                                  {"tradePrice", "150.12"},
                                  {"openingPrice", "149"},
                                  {"tradingSessionHighPrice", "151.0005"},
                                  {"tradingSessionLowPrice", "148.9994"},
                                  {"tradeVolum", "1234"},
                                  {"settlementPrice", "-"}})
                         .get());
    // An empty slot adds no price. Of the five elements only the three records are taken, which
    // with the earlier entry makes the four expected below.
    list->addElement(nullptr);
    list->addElement(kxl::FieldValue::ONE_NUMBER_VALUE);  // not a record: skipped
    // Not in the master list: four decimals, the pair from the product id.
    list->addElement(PriceRecord({{"productId", "SPOT_EUR/USD"},
                                  {"bidStreamingPrice", "1.08505"},
                                  {"netChangePreviousDay", ""}})
                         .get());
    // A record without a product id is still kept, with "-" as its id and an empty pair.
    list->addElement(PriceRecord({{"bidStreamingPrice", "1"}}).get());  // no product id
    reply->setFieldValue("priceList", list);

    std::vector<CPriceInfo> prices(1);  // the array is appended to, not emptied
    prices[0].productId = "earlier";
    ReplyProcessGetLatestPrice(reply, prices);
    // ASSERT rather than EXPECT, because the lines below index up to prices[3].
    ASSERT_EQ(prices.size(), 4u);
    EXPECT_EQ(prices[0].productId, "earlier");

    CPriceInfo usd;
    usd.productId = "SPOT_USD/JPY";
    usd.currencyPair = "USD/JPY";
    // Prices round half up on their text: 150.1234 becomes 150.123 and 150.1265 becomes 150.127.
    usd.bidStreamingPrice = "150.123";
    usd.askStreamingPrice = "150.127";
    // The two limits and the volume are taken as sent, without padding to three decimals.
    usd.bidLimit = "150.1";
    usd.askLimit = "150.2";
    // The magnitude is rounded and the sign kept, so -0.4565 becomes -0.457 and not -0.456.
    usd.netChangePreviousDay = "-0.457";
    usd.tradePrice = "150.120";
    usd.openingPrice = "149.000";
    usd.tradingSessionHighPrice = "151.001";
    usd.tradingSessionLowPrice = "148.999";
    usd.tradeVolum = "1234";
    // A "-" in the reply stays "-" and is not read as zero.
    usd.settlementPrice = "-";
    EXPECT_EQ(prices[1], usd);

    // The pair is the product id without its "SPOT_" prefix, as no master record can supply it.
    EXPECT_EQ(prices[2].currencyPair, "EUR/USD");
    // Four decimals apply to an unknown product, and the final 5 rounds up: 1.08505 gives 1.0851.
    EXPECT_EQ(prices[2].bidStreamingPrice, "1.0851");
    // An absent field and one with an empty text, like the net change below, both show as "-".
    EXPECT_EQ(prices[2].askStreamingPrice, "-");
    EXPECT_EQ(prices[2].netChangePreviousDay, "-");
    EXPECT_EQ(prices[2].tradeVolum, "-");

    EXPECT_EQ(prices[3].productId, "-");
    EXPECT_EQ(prices[3].currencyPair, "");
    EXPECT_EQ(prices[3].bidStreamingPrice, "1.0000");

    // No price list: nothing appended.
    ReplyProcessGetLatestPrice(RefCountedPtr<kxl::VodavoZeverMessage>(new kxl::MappedMessage()),
                               prices);
    // A null reply is accepted like one without a price list, and the earlier entries stay.
    ReplyProcessGetLatestPrice(nullptr, prices);
    EXPECT_EQ(prices.size(), 4u);
}

}  // namespace
