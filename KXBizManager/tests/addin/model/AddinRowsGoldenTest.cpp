// The add-in's rows as bytes: one row of every kind built from fixed records, compared with the
// committed golden file that an independent decoder (testing/peers/test_addin_layout.py) reads
// by the documented offsets. Set KX_WRITE_GOLDEN=1 to rewrite the file after a deliberate change.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "AddinRowsTestSupport.h"
#include "KXBizManager/addin/AddinMarketRows.h"
#include "KXBizManager/addin/AddinOrderRows.h"
#include "kxtest/FakeMasterData.h"

namespace {

using rowstest::Area;
using rowstest::Fields;
using rowstest::Reply;

// Used for both the rewrite and the comparison, so a rewrite lands in the source tree and not in a
// build folder. The build has to define KX_SOURCE_DIR.
const std::string kGolden = std::string(KX_SOURCE_DIR) + "/tests/data/addin/rows.bin";

// Each entry: a 16-byte NUL-padded tag, a 32-bit little-endian length, the bytes.
void Put(std::string& out, const char* tag, const void* data, std::size_t size) {
    // The array starts zeroed and the copy stops at 15 characters, so the tag always ends in NUL.
    // "price" becomes 5 letters and 11 zero bytes; a longer tag would be cut without notice.
    char name[16] = {};
    std::strncpy(name, tag, sizeof name - 1);
    out.append(name, sizeof name);
    // The four length bytes are copied in host order, so the documented little-endian form relies
    // on a little-endian host. A 20-byte block gets 14 00 00 00.
    const uint32_t length = static_cast<uint32_t>(size);
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(static_cast<const char*>(data), size);
}
// Copies the row's object representation, padding included, so Row has to be a plain fixed-layout
// struct without pointers, and any padding must hold the same bytes on every run.
template <class Row>
void Put(std::string& out, const char* tag, const Row& row) {
    Put(out, tag, &row, sizeof row);
}

// The order of the Put calls is the order of the blocks in the golden file, so moving or inserting
// one shifts everything behind it. All input is literal, with no clock or random value, so
// repeated runs can be compared byte for byte.
std::string BuildRows() {
    kxtest::FakeMasterData master;
    // Add hands back the stored product, which lets swapPoint be set in place before any row is
    // built.
    master.Add("USD/JPY", 3, 10000).swapPoint = "95.5";
    master.Add("EUR/USD", 5, 1000);
    master.AddCode("有効期限", "1", "当日限り");
    master.AddCode("注文種別", "1", "注文中");
    master.AddCode("注文手法2", "0", "通常");
    master.AddCode("執行条件", "2", "指値");
    std::string out;

    // Neighbouring one-character fields mostly hold different values, such as 6, 7, 8 and 9 for
    // the special execution and trail fields, so two swapped columns change the bytes and do not
    // cancel out.
    COrderInfo o;
    o.orderDatetime = "20260102030405";
    o.cOrderId = "ORD00000000000000001";
    o.version = "V12345678901234567";
    o.orderStatusType = "1";
    o.compositeType = "5";
    o.currencyPair = "USD/JPY";
    o.buySellType = "3";
    o.isCloseOrder = "0";
    o.orderType = "2";
    o.orderPrice = "150.123";
    o.orderAmount = "12";
    o.trailStartPrice = "149.500";
    o.trailDistance = "0.500";
    o.triggerPrice = "151.000";
    o.expirationType = "3";
    o.expirationDatetime = "20261231235959";
    o.executionAmount = "4";
    o.trailStatusType = "7";
    o.trailType = "8";
    o.isTrailStarted = "9";
    o.parentOrderId = "PAR00000000000000002";
    o.ocoOrderId = "OCO00000000000000003";
    o.cRelayOrderId = "REL0000004";
    o.specialExecutionOrderType = "6";
    o.isChangeable = "1";
    o.isCancelable = "0";
    o.isFifo = "1";
    Put(out, "order", MakeRssOrderInfo(o));

    CRelayOrderInfo r;
    r.searchRelayOrderId = "SRCH000005";
    r.orderStatusType = "1";
    r.compositeType = "5";
    r.currencyPair = "EUR/USD";
    r.buySellType = "1";
    r.isCloseOrder = "0";
    r.orderType = "4";
    r.orderPrice = "1.23456";
    r.orderAmount = "7";
    r.executionAmount = "2";
    r.cOrderId = "RLY00000000000000006";
    r.childOrderId = "x";
    r.relayFlg = "1";
    r.trailType = "3";
    r.parentContractId = "CON00000000000000007";
    r.parentContractIdSubNo = "SUB000008";
    r.parentOrderId = "PAR00000000000000009";
    r.isFifo = "0";
    // Both children name r.cOrderId as their parent, while r itself points to another parent. That
    // separates the children from r within the list passed below.
    CRelayOrderInfo child1, child2;
    child1.cOrderId = "CHILD1";
    child1.parentOrderId = r.cOrderId;
    child2.cOrderId = "CHILD2";
    child2.parentOrderId = r.cOrderId;
    // The list holds pointers to locals and includes r beside its children, so the row maker sees
    // the whole group and not the children alone.
    Put(out, "relay", MakeRssRelayOrderInfo(r, {&r, &child1, &child2}));

    // Starts as a copy of the order above, so fields not reassigned here, such as orderAmount 12
    // and executionAmount 4, carry over. Editing o therefore changes two blocks of the golden
    // file.
    COrderInfo h = o;
    h.orderStatusType = "1";
    h.trailType = "";
    h.specialExecutionOrderType = "0";
    h.compositeType = "0";
    h.expirationType = "1";
    h.executionPrice = "150.200";
    // The same instant as o.orderDatetime, written with separators instead of as 14 digits, so
    // this block covers the second input form.
    h.orderDatetime = "2026/01/02 03:04:05";
    Put(out, "history", MakeRssOrderHistoryRow(h));

    // One area serves all the replies below, and they are written at the same offset. Each block
    // must be copied out with Put before the next handler runs, or its bytes are overwritten.
    Area area;
    const auto head = rowstest::OkHead();
    const Fields contract{{"executionDateTime", "20260103040506"},
                          {"buySellType", "1"},
                          {"initialAmount", "50000"},
                          {"settledAmount", "20000"},
                          {"possibleOrderAmount", "30000"},
                          {"executionPrice", "151.5"},
                          {"productName", "米ドル/円"}};
    // The number after the reply goes with the list in it: 0 with contractList, 1 with
    // parentOrderList and 3 with orderHistoryInfoList. The contract record carries no currency
    // pair, so the lookup ignores its argument and returns USD/JPY.
    onReplyOrderInfoDetailData(
        area.reply(), head, Reply({}, "contractList", {&contract}), 0, "",
        [&](const std::string&) { return master.FindCurrencyInfo("USD/JPY"); });
    // The slice covers the four bytes ahead of the rows and exactly one row. The size must follow
    // the number of records sent: too large a slice would take in 0xEE filler.
    Put(out, "contracts", area.at(KX_RSS_REPLY_DATA_OFFSET), 4 + sizeof(RssOrderContractRow));

    const Fields detail{{"orderDatetime", "20260104050607"},
                        {"cOrderId", "DET00000000000000010"},
                        {"orderStatusType", "2"},
                        {"compositeType", "1"},
                        {"currencyPair", "USD/JPY"},
                        {"buySellType", "3"},
                        {"isCloseOrder", "1"},
                        {"orderType", "3"},
                        {"orderPrice", "152"},
                        {"orderAmount", "60000"},
                        {"trailDistance", "0.25"},
                        {"triggerPrice", "153"},
                        {"expirationType", "1"},
                        {"executionAmount", "10000"},
                        {"trailStatusType", "4"},
                        {"trailType", "5"},
                        {"specialExecutionOrderType", "6"},
                        {"cancelReasonType", "7"},
                        {"isFifo", "0"}};
    Fields second = detail;
    // Index 1 is cOrderId by its position in the list above. Reordering those entries would make
    // this line overwrite another field and leave both rows with the same id.
    second[1].second = "DET00000000000000011";
    onReplyOrderInfoDetailData(area.reply(), head, Reply({}, "parentOrderList", {&detail, &second}),
                               1, "");
    Put(out, "details", area.at(KX_RSS_REPLY_DATA_OFFSET), 4 + 2 * sizeof(RssOrderDetailRow));

    const Fields history{{"currencyPair", "USD/JPY"}};
    // The update time has 17 digits: 20260105060708 followed by the milliseconds 999. The id key
    // is spelled COrderId here, unlike cOrderId in the detail record, and keys have to match what
    // the handler looks up.
    const Fields status{{"COrderId", "ORD00000000000000001"},
                        {"lastUpdateDatetime", "20260105060708999"},
                        {"event", "新規注文受付"},
                        {"orderStatusType", "1"},
                        {"price", "150.1"},
                        {"orderAmount", "20000"},
                        {"executionAmount", "10000"},
                        {"executionPrice", "150.2"},
                        {"canceledAmount", "30000"},
                        {"expirationType", "1"},
                        {"cancelReasonType", "9"}};
    auto statusReply = Reply({}, "orderHistoryInfoList", {&history});
    // The statuses go in as a second list on the message itself, beside orderHistoryInfoList. The
    // history record holds only the currency pair.
    kxl::RefCountedPtr<kxl::ListDataImpl> statuses(new kxl::ListDataImpl("orderStatusHistList"));
    statuses->addElement(rowstest::Record(status).get());
    statusReply->setFieldValue("orderStatusHistList", statuses);
    // The last argument repeats the COrderId of the status record, so the request and the reply
    // speak of the same order.
    onReplyOrderInfoDetailData(area.reply(), head, statusReply, 3, "ORD00000000000000001");
    Put(out, "statuses", area.at(KX_RSS_REPLY_DATA_OFFSET), 4 + sizeof(RssOrderStatusRow));

    // Mixes a negative fraction (-1234.6), a negative whole number (-56) and a zero, so the bytes
    // fix how signs, decimals and zero amounts are written.
    const Fields execution{{"executionDatetime", "20260106070809"},
                           {"currencyPair", "EUR/USD"},
                           {"buySellType", "1"},
                           {"isCloseOrder", "1"},
                           {"executionAmount", "5000"},
                           {"orderType", "2"},
                           {"executionPrice", "1.1"},
                           {"contractPrice", "1.2"},
                           {"plConversionPrice", "150.5"},
                           {"baseSettlePl", "-1234.6"},
                           {"baseSwapPl", "-56"},
                           {"commissionAmount", "0"}};
    Put(out, "execution", MakeRssExecutionRow(ReadRssExecution(*rowstest::Record(execution))));

    RssMarginReply margin;
    const Fields product1{{"currencyPair", "USD/JPY"},
                          {"positionRequriedMargin", "40000"},
                          {"unsettledPL", "-1500.5"}};
    // This profit and loss value has 24 digits, more than a 64-bit integer can hold, so the golden
    // bytes pin what a fixed-width column does with oversized text.
    const Fields product2{{"currencyPair", "EUR/USD"},
                          {"positionRequriedMargin", "1"},
                          {"unsettledPL", "123456789012345678901234"}};
    // The first of two steps: this reply only fills margin, and nothing is read from the area yet.
    // The amounts run from 1000001 to 1000016, with 1000009 coming from the second reply, so a
    // misplaced value can be recognised by its last digits.
    onReplyMarginInfo(margin, Reply({{"netAssetRatio", "1.2345"},
                                     {"effectiveMargin", "1000001"},
                                     {"receivedMargin", "1000002"},
                                     {"marginBuyingPower", "1000003"},
                                     {"reservedDeposit", "1000004.5"},
                                     {"withdrawalLimit", "1000005"},
                                     {"registeredCashOut", "-1000006"},
                                     {"previousAddtionalMargin", "1000007"},
                                     {"positionRequiredMargin", "1000010"},
                                     {"orderingRequiredMargin", "1000011"},
                                     {"unsettledPL", "-1000012"},
                                     {"unsettledSwap", "1000013.9"},
                                     {"plUnrealizedCashflowValue", "1000014"},
                                     {"unrealizedCommission", "-1000015"},
                                     {"receivableCommission", "-1000016.2"}},
                                    "fxEAccountMarginProductList", {&product1, &product2}));
    const Fields base{
        {"marginCutSelected", "1"}, {"marginCutRate", "0.5"}, {"marginCutLine", "1000009"}};
    // Needs margin already filled by the call above, as it joins those amounts with the
    // marginCutBaseList record and writes the result to the area.
    onReplyLosscutAlertRate(area.reply(), head, margin, Reply({}, "marginCutBaseList", {&base}));
    // The block is the fixed record followed by one pair column and one profit and loss column for
    // each of the two products, hence the factor 2.
    Put(out, "margin", area.at(KX_RSS_REPLY_DATA_OFFSET),
        sizeof(RssMarginRecord) + 2 * (KX_RSS_MARGIN_PAIR_WIDTH + KX_RSS_MARGIN_PL_WIDTH));

    // The record names its product by productId and has no currencyPair. Its volume key is
    // tradeVolum, while the daily bar uses tradeVolume; each spelling is part of the lookup.
    const Fields price{{"productId", "SPOT_USD/JPY"},
                       {"bidStreamingPrice", "150.1"},
                       {"bidLimit", "1000000"},
                       {"askStreamingPrice", "150.2"},
                       {"askLimit", "2000000"},
                       {"tradePrice", "150.3"},
                       {"openingPrice", "149.1"},
                       {"tradingSessionHighPrice", "151.1"},
                       {"tradingSessionLowPrice", "148.1"},
                       {"tradeVolum", "123456"},
                       {"netChangePreviousDay", "-0.5"},
                       {"settlementPrice", "149.9"}};
    Put(out, "price", MakeRssLatestPriceRow(*rowstest::Record(price)));

    // The bar brings its own swapPoint, 12.3456, which differs from the 95.5 set on the master
    // product, so the bytes reveal which of the two was used.
    const Fields bar{
        {"date", "20260107"},         {"currencyPair", "USD/JPY"}, {"openingPrice", "150.1"},
        {"highPrice", "151.2"},       {"lowPrice", "149.3"},       {"latestTradePrice", "150.4"},
        {"settlementPrice", "150.5"}, {"swapPoint", "12.3456"},    {"tradeVolume", "98765"}};
    Put(out, "dailybar", MakeRssDailyBarRow(ReadRssDailyBar(*rowstest::Record(bar))));
    return out;
}

TEST(AddinRowsGolden, RowsMatchTheGoldenBytes) {
    const std::string rows = BuildRows();
    // Only the exact value "1" rewrites the file; unset, empty or "0" just compares. After a
    // rewrite the comparison still runs, now against the new bytes, so the change has to be judged
    // from the file's diff.
    if (const char* write = std::getenv("KX_WRITE_GOLDEN"); write && std::string(write) == "1") {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before the read below. Binary mode prevents newline translation on both sides.
        std::ofstream(kGolden, std::ios::binary) << rows;
    }
    std::ifstream file(kGolden, std::ios::binary);
    // A missing golden file ends the test here, before an empty string could be compared.
    ASSERT_TRUE(file.good()) << kGolden;
    const std::string golden((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(rows.size(), golden.size());
    // Comparing inside EXPECT_TRUE keeps the raw bytes out of the failure message; the size check
    // above still tells a length change from a content change.
    EXPECT_TRUE(rows == golden) << "the rows differ from " << kGolden;
}

}  // namespace
