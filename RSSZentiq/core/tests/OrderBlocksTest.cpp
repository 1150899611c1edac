/*
 * Turns order arguments as a worksheet user types them into fixed-layout order requests and checks
 * the result byte by byte. The Fill functions take the master data, the open positions, the
 * arguments and an auto-netting flag, and return a block, the close-condition rows and a shortfall
 * mark. Blocks are compared at literal offsets, so moving a struct field fails here even if writer
 * and struct still agree. Many requests are then passed through the program's own reader, which
 * ties both ends of the channel to one layout. The last test covers how positions are picked for a
 * closing order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "KXBizManager/addin/AddinChannel.h"
#include "KXBizManager/addin/AddinDispatch.h"
#include "RSSZentiq/core/CMasterManager.h"
#include "RSSZentiq/core/OrderBlocks.h"

namespace {

// Gives each test a master manager loaded from the shipped code file, since the expected codes,
// such as 3 for 買 and 1 for 売, belong to that file and not to this test. No product rows are
// stored, so the expected blocks do not rest on product data.
class OrderBlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        master.SetProgramFolder(KX_RESOURCES_DIR);
        master.ReloadMasterFiles();
    }
    rss::CMasterManager master;
};

// The fields a block must hold, by offset; every other byte of the 320 must be zero.
using Fields = std::map<std::size_t, std::string>;

// Reads up to the first zero byte. A field written without its terminator would run on into the
// next one and so fail the comparison.
std::string TextAt(const unsigned char* bytes, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(bytes + offset));
}

// Checks in both directions: listed fields must hold their text, and the bytes no field accounts
// for must be zero. A value written where the order type has no use for it therefore fails,
// although no case names it.
void ExpectBlock(const tagRSS_ORDER_REQUEST& block, const Fields& fields, uint32_t rows,
                 const char* what) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    // The 320 bytes less the four of the row count at the end, which is compared as a number
    // below.
    std::vector<bool> named(316, false);
    for (const auto& [offset, text] : fields) {
        EXPECT_EQ(TextAt(bytes, offset), text) << what << " at " << offset;
        // The range includes the terminator: "USD/JPY" at 0 marks bytes 0 to 7, and "0" at 8 marks
        // 8 and 9. Whatever follows the terminator inside a field stays unmarked and must be zero
        // too.
        for (std::size_t i = offset; i <= offset + text.size() && i < named.size(); ++i) {
            named[i] = true;
        }
    }
    for (std::size_t i = 0; i < 316; ++i) {
        if (!named[i]) {
            EXPECT_EQ(bytes[i], 0) << what << ": byte " << i << " is not left zero";
        }
    }
    uint32_t count = 0;
    // Copied out instead of read through a cast pointer, which would break the aliasing rules.
    std::memcpy(&count, bytes + 316, 4);
    EXPECT_EQ(count, rows) << what;
}

// The order as the program's reader of request kind 2 takes it from the sent payload.
void ReadBack(const rss::OrderRequest& request, CLinkRegisterOrderInfo& order) {
    RssRequest sent;
    sent.record.kind = 2;
    sent.payload.assign(request.blockBytes().begin(), request.blockBytes().end());
    // The rows follow the block with no gap; an order without rows sends the block alone.
    sent.payload.insert(sent.payload.end(), request.rowBytes().begin(), request.rowBytes().end());
    EXPECT_TRUE(FillRssRegisterOrder(sent, order));
}

TEST_F(OrderBlocksTest, SingleOrdersByOffset) {
    struct Case {
        const char* what;
        rss::OrderRequest request;
        Fields fields;
    };
    // Arguments an order type does not use must leave no trace. The limit order is given trigger
    // 149 and a trail of 0.5, yet offsets 34, 230 and 232 stay zero; only the plain trigger order
    // keeps its trail. Text is tidied on the way: " 1000 " loses its spaces, USD/JPYX is cut to
    // the seven characters that fit before offset 8, and 202612311530 is split into 20261231 at 70
    // and 1530 at 79.
    const Case cases[] = {
        {"limit, 日時指定",
         rss::FillOneOrder(master, {},
                           {"USD/JPY", "買", "新規", "指値", "150.123", "149", "有", "0.5",
                            "日時指定", "202612311530", " 1000 "},
                           false),
         {{0, "USD/JPY"},
          {8, "0"},
          {11, "0"},
          {14, "3"},
          {16, "150.123"},
          {52, "1000"},
          {68, "3"},
          {70, "20261231"},
          {79, "1530"},
          {268, "0"}}},
        {"trigger with trail, 10-digit expiry gives the date only",
         rss::FillOneOrder(master, {},
                           {"USD/JPYX", "売", "新規", "トリガ", "150", "149.5", "有", "0.5",
                            "日時指定", "2026123115", "10"},
                           false),
         {{0, "USD/JPY"},
          {8, "0"},
          {11, "1"},
          {14, "1"},
          {34, "149.5"},
          {52, "10"},
          {68, "3"},
          {70, "20261231"},
          {230, "1"},
          {232, "0.5"},
          {268, "0"}}},
        {"market carries no price, trigger or expiry",
         rss::FillOneOrder(master, {},
                           {"EUR/USD", "買", "新規", "成行", "1.1", "1.2", "", "", "当日", "", "5"},
                           false),
         {{0, "EUR/USD"}, {8, "0"}, {11, "2"}, {14, "3"}, {52, "5"}, {268, "0"}}},
        {"trigger-limit, auto-netting: no new/close",
         rss::FillOneOrder(
             master, {},
             {"USD/JPY", "買", "決済", "トリガ(指値)", "150", "151", "有", "1", "当日", "", "1"},
             true),
         {{0, "USD/JPY"},
          {8, "0"},
          {11, "12"},
          {14, "3"},
          {16, "150"},
          {34, "151"},
          {52, "1"},
          {68, "0"}}},
        {"streaming",
         rss::FillStreamingOrder(master, {}, {"USD/JPY", "売", "新規", "3", "150.5"}, false),
         {{0, "USD/JPY"},
          {8, "0"},
          {11, "3"},
          {14, "1"},
          {16, "150.5"},
          {52, "3"},
          {68, "0"},
          {268, "0"}}},
        {"quick",
         rss::FillQuickOrder(master, {}, {"USD/JPY", "買", "新規", "2"}, false),
         {{0, "USD/JPY"}, {8, "0"}, {11, "2"}, {14, "3"}, {52, "2"}, {268, "0"}}},
    };
    for (const Case& c : cases) {
        // No rows are expected even for the 決済 case, because it is filled with auto-netting on.
        ExpectBlock(c.request.block, c.fields, 0, c.what);
        CLinkRegisterOrderInfo order;
        ReadBack(c.request, order);
        // An offset the case does not list stands for an empty text, so the reader must also
        // report unused fields as empty.
        const auto field = [&](std::size_t offset) {
            return c.fields.count(offset) ? c.fields.at(offset) : std::string();
        };
        // Pairs each offset with the reader's field of that meaning; a layout changed on one side
        // alone breaks one of these lines.
        EXPECT_EQ(order.currencyPair, field(0)) << c.what;
        EXPECT_EQ(order.orderType, field(11)) << c.what;
        EXPECT_EQ(order.buySellType, field(14)) << c.what;
        EXPECT_EQ(order.orderPrice, field(16)) << c.what;
        EXPECT_EQ(order.triggerPrice, field(34)) << c.what;
        EXPECT_EQ(order.orderQty, field(52)) << c.what;
        EXPECT_EQ(order.expirationType, field(68)) << c.what;
        EXPECT_EQ(order.expirationYmd, field(70)) << c.what;
        EXPECT_EQ(order.expirationHm, field(79)) << c.what;
        EXPECT_EQ(order.trailFlg, field(230)) << c.what;
        EXPECT_EQ(order.isCloseOrder, field(268)) << c.what;
    }
}

// The legs repeat one layout 73 bytes apart: order type at 11, 84 and 157, side at 14, 87 and 160,
// price at 16, 89 and 162, trigger at 34, 107 and 180. The text at offset 8 tells the composite
// kinds apart: 1, 3 and 5 here.
TEST_F(OrderBlocksTest, CompositeOrdersByOffset) {
    // The one amount, 20, is written to both legs, at 52 and 125. The second leg is a trigger
    // order, so its price 151 is dropped and 148.5 goes to 107; its expiry 今週末 has no date, so 143
    // and 152 stay zero.
    const rss::OrderRequest ifDone =
        rss::FillIfDoneOrder(master,
                             {"USD/JPY", "買", "指値", "150", "149", "日時指定", "202601021530",
                              "売", "トリガ", "151", "148.5", "今週末", "", "20"},
                             false);
    ExpectBlock(ifDone.block,
                {{0, "USD/JPY"},
                 {8, "1"},
                 {11, "0"},
                 {14, "3"},
                 {16, "150"},
                 {52, "20"},
                 {68, "3"},
                 {70, "20260102"},
                 {79, "1530"},
                 {84, "1"},
                 {87, "1"},
                 {107, "148.5"},
                 {125, "20"},
                 {141, "1"},
                 {268, "0"},
                 {270, "1"}},
                0, "If-Done");

    // One side, amount and expiry are given and both legs receive them. Unlike in the If-Done
    // order, the second leg's trigger 149 goes to the price slot at 89 and 107 stays empty.
    const rss::OrderRequest oco = rss::FillOcoOrder(
        master, {},
        {"USD/JPY", "売", "新規", "指値", "151", "トリガ", "149", "日時指定", "202601021530", "7"},
        false);
    ExpectBlock(oco.block,
                {{0, "USD/JPY"},
                 {8, "3"},
                 {11, "0"},
                 {14, "1"},
                 {16, "151"},
                 {52, "7"},
                 {68, "3"},
                 {70, "20260102"},
                 {79, "1530"},
                 {84, "1"},
                 {87, "1"},
                 {89, "149"},
                 {125, "7"},
                 {141, "3"},
                 {143, "20260102"},
                 {152, "1530"},
                 {268, "0"},
                 {270, "0"}},
                0, "OCO");

    // The closing side, its expiry and the amount are shared by the second and third legs. The
    // limit price 152 lands at 89 in the second leg, the trigger 148 at 180 in the third.
    const rss::OrderRequest ifDoneOco =
        rss::FillIfDoneOcoOrder(master,
                                {"USD/JPY", "買", "トリガ(指値)", "150", "150.5", "当日", "", "売",
                                 "指値", "トリガ", "152", "148", "日時指定", "202601091200", "3"},
                                false);
    ExpectBlock(ifDoneOco.block,
                {{0, "USD/JPY"},    {8, "5"},      {11, "12"},   {14, "3"},         {16, "150"},
                 {34, "150.5"},     {52, "3"},     {68, "0"},    {84, "0"},         {87, "1"},
                 {89, "152"},       {125, "3"},    {141, "3"},   {143, "20260109"}, {152, "1200"},
                 {157, "1"},        {160, "1"},    {180, "148"}, {198, "3"},        {214, "3"},
                 {216, "20260109"}, {225, "1200"}, {268, "0"},   {270, "1"},        {272, "1"}},
                0, "If-Done-OCO");

    // The program's reader takes the legs where the composite types put them.
    CLinkRegisterOrderInfo read;
    ReadBack(ifDoneOco, read);
    EXPECT_EQ(read.compositeType, "5");
    EXPECT_EQ(read.orderPrice2, "152");
    EXPECT_EQ(read.triggerPrice3, "148");
    EXPECT_EQ(read.expirationYmd3, "20260109");
    EXPECT_EQ(read.legOption3, "1");
    CLinkRegisterOrderInfo readOco;
    ReadBack(oco, readOco);
    // The reader hands the OCO trigger back as the second leg's price, matching its place at 89.
    EXPECT_EQ(readOco.orderPrice2, "149");
    EXPECT_EQ(readOco.expirationHm2, "1530");

    const rss::OrderRequest netting = rss::FillIfDoneOrder(
        master,
        {"USD/JPY", "買", "指値", "150", "", "当日", "", "売", "指値", "151", "", "当日", "", "1"},
        true);
    // Without auto-netting these two fields hold "0" and "1" for an If-Done order. With it they
    // must be empty, and a zero first byte is enough to show that.
    EXPECT_EQ(netting.block.isCloseOrder[0], 0);
    EXPECT_EQ(netting.block.legOption2[0], 0);
}

// Sub number and version are the same in every position, so the range rows below can refer to a
// position as its id, "1" and "4". Fields not set here stay empty through the value
// initialisation.
_tag_PositionInfo Position(const char* executed, const char* id, const char* side,
                           const char* orderable, const char* price) {
    _tag_PositionInfo row{};
    PutRssText(row.executionDateTime, executed);
    PutRssText(row.contractId, id);
    PutRssText(row.contractSubNo, "1");
    PutRssText(row.version, "4");
    PutRssText(row.currencyPair, "USD/JPY");
    PutRssText(row.buySellType, side);
    PutRssText(row.possibleOrderAmount, orderable);
    PutRssText(row.executionPrice, price);
    return row;
}

// Offsets used with it: 0 the contract id, 50 the amount to close, 66 the execution time, 86 the
// execution price.
std::string RowText(const RssCloseConditionRow& row, std::size_t offset) {
    return TextAt(reinterpret_cast<const unsigned char*>(&row), offset);
}

TEST_F(OrderBlocksTest, CloseConditionsFromARangeOrOldestFirst) {
    // Sell positions a closing buy closes (listed newest first), and a buy one it does not.
    const std::vector<_tag_PositionInfo> positions = {
        Position("2026/01/03 09:00:00", "300", "1", "2000", "151.000"),
        Position("2026/01/02 09:00:00", "200", "1", "1500", "150.500"),
        Position("2026/01/01 09:00:00", "100", "1", "1000", "150.000"),
        Position("2025/12/31 09:00:00", "050", "3", "9000", "149.000"),
    };
    // A closing market buy in which just the amount and the range vary; an empty range leaves the
    // choice of positions to the fill function.
    const auto close = [&](const char* amount, rss::TextTable range) {
        return rss::FillOneOrder(
            master, positions,
            {"USD/JPY", "買", "決済", "成行", "", "", "", "", "", "", amount, std::move(range)},
            false);
    };

    // Automatic: oldest first, the last one closes only the rest.
    const rss::OrderRequest automatic = close("3000", {});
    // 3000 is met by 1000 of position 100, 1500 of position 200 and 500 of the 2000 in position
    // 300. Stopping here on a shortfall, and on the row count next, keeps the indexing below in
    // bounds.
    ASSERT_FALSE(automatic.shortfall);
    ASSERT_EQ(automatic.rows.size(), 3u);
    EXPECT_EQ(automatic.block.closeConditionCount, 3u);
    const char* ids[] = {"100", "200", "300"};
    const char* amounts[] = {"1000", "1500", "500"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RowText(automatic.rows[i], 0), ids[i]);
        EXPECT_EQ(RowText(automatic.rows[i], 50), amounts[i]);
    }
    EXPECT_EQ(RowText(automatic.rows[0], 66), "2026/01/01 09:00:00");
    EXPECT_EQ(RowText(automatic.rows[0], 86), "150.000");
    // Reading the request back proves that the count in the block and the rows behind it agree;
    // the amount returns as the number 500.
    CLinkRegisterOrderInfo read;
    ReadBack(automatic, read);
    ASSERT_EQ(read.closeConditions.size(), 3u);
    EXPECT_EQ(read.closeConditions[2]->contractId, "300");
    EXPECT_EQ(read.closeConditions[2]->closeQty, 500);
    EXPECT_EQ(read.closeConditions[1]->version, "4");
    // The sell positions add up to 1000 + 1500 + 2000 = 4500, so one more is too many. The 9000 of
    // the buy position does not help.
    EXPECT_TRUE(close("4501", {}).shortfall);

    // A range: rows with a positive amount in range order; the ids may arrive as numbers.
    const rss::TextTable range = {
        {"300.0", "1", "4", "2000"}, {"999", "1", "4", "0"}, {"100", "1", "4", "1000"}};
    // "300.0" is matched as id 300, and row 999 is passed over for its amount of 0 although no
    // such position exists. The remaining 2000 + 1000 equal the order's amount. The range holds no
    // execution price, so 151.000 has to come from the position list.
    const rss::OrderRequest given = close("3000", range);
    ASSERT_FALSE(given.shortfall);
    ASSERT_EQ(given.rows.size(), 2u);
    EXPECT_EQ(RowText(given.rows[0], 0), "300");
    EXPECT_EQ(RowText(given.rows[0], 50), "2000");
    EXPECT_EQ(RowText(given.rows[0], 86), "151.000");
    EXPECT_EQ(RowText(given.rows[1], 0), "100");
    EXPECT_TRUE(close("2000", range).shortfall);  // the range's total is 3000
    // A row that names no position of the other side: the buy position 050.
    EXPECT_TRUE(close("1000", {{"050", "1", "4", "1000"}, {"", "", "", ""}}).shortfall);
    // A one-cell CloseCond is no range: positions are chosen.
    EXPECT_EQ(close("1000", {{"300"}}).rows.size(), 1u);

    // A quick order always chooses; an auto-netting account makes no rows.
    EXPECT_EQ(rss::FillQuickOrder(master, positions, {"USD/JPY", "買", "決済", "2500"}, false)
                  .rows.size(),
              2u);
    // The same order gives two rows, 1000 and 1500, when auto-netting is off.
    EXPECT_TRUE(rss::FillQuickOrder(master, positions, {"USD/JPY", "買", "決済", "2500"}, true)
                    .rows.empty());
}

}  // namespace
