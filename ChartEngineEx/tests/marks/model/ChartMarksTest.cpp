// The mark list's reconciling by key, the display rules and the marks' texts.

#include <gtest/gtest.h>

#include <chrono>

#include "ChartEngineEx/canvas/ChartMenus.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/records/CProperties.h"
#include "kxtest/CpuTime.h"

namespace marks_test {

// The tests build small order and position records, hand them as pointer lists to the chartmarks
// functions and check the marks left in a CPositionArray. Orders and positions share that one
// array, and each setter reconciles only its own kind, so indices in the checks depend on orders
// being set first. Other tests build a single CPositionInfo by hand to check its price, its
// display rule and its tip text. The last part turns loaded menus into plain strings and compares
// them with the expected items. The record factories give each price field its own value, so an
// expected number shows which field was read.
CChartOrderInfo Order(const std::string& number, const std::string& type, int32_t limit) {
    CChartOrderInfo o;
    o.m_strOrderNo = number;
    o.m_strCompositeType = "0";
    o.m_strOrderStatus = "1";
    o.m_strBuySell = "3";
    o.m_strNewSettle = "0";
    o.m_strOrderType = type;
    o.m_lLimitPrice = limit;
    o.m_lTriggerPrice = limit + 100;
    o.m_lTrailStartPrice = limit + 200;
    o.m_strOrderQty = "5";
    o.m_strOrderDateTime = "2026/12/30 10:00:00";
    return o;
}

// The sub-number is always "1", so positions in one list are told apart by their number alone. The
// quantity is 3 and the possible quantity 2, which the tip texts show as 3(2) and which make a
// merged pair count 6.
CChartContractInfo Position(const std::string& number, const std::string& side, int32_t price) {
    CChartContractInfo c;
    c.m_strPositionNo = number;
    c.m_strSubNo = "1";
    c.m_strBuySell = side;
    c.m_lExecPrice = price;
    c.m_nQuantity = 3;
    c.m_nPossibleQuantity = 2;
    c.m_strExecDateTime = "2026/12/30 10:00:00";
    return c;
}

// The result points into the vector that was passed in, so that vector must stay alive and must
// not grow while the pointers are in use. A temporary vector is fine as an argument inside the
// setter's own call, because it lives until the end of that full expression.
template <typename T>
std::vector<const T*> Pointers(const std::vector<T>& records) {
    std::vector<const T*> out;
    for (const T& r : records) {
        out.push_back(&r);
    }
    return out;
}

// With these options the tip test expects 15012300 to read 150.123 and 15000000 to read 150.000.
// Changing the values changes every expected price text there.
CProperties PriceOptions() {
    CProperties o;
    o.m_CurValue = {15000000, 0, 0, 100000, 3};
    return o;
}

// The second hand-over must update records inside the existing marks. If marks were rebuilt
// instead, a user's icon placement and the mark's state would be lost on each refresh of the
// lists.
TEST(ChartMarksTest, AnEqualListKeepsEveryMarkObjectWithItsPlacementAndState) {
    CPositionArray marks;
    const std::vector<CChartOrderInfo> orders = {Order("A1", "0", 100), Order("A2", "0", 200)};
    const std::vector<CChartContractInfo> positions = {Position("P1", "3", 150)};
    chartmarks::SetOrderInfoList(marks, Pointers(orders));
    chartmarks::SetContractInfoList(marks, Pointers(positions), false);
    ASSERT_EQ(marks.size(), 3u);
    std::vector<CPositionInfo*> before;
    // The marks get recognisable values and their addresses are remembered. Both are checked
    // later, because a freed and newly allocated object could land on the same address while its
    // fields would not carry these values.
    for (auto& m : marks.items) {
        m->m_nIconX = 77;
        m->m_bAutoIconX = 0;
        m->m_nState = 2;
        before.push_back(m.get());
    }
    std::vector<CChartOrderInfo> changed = orders;
    // Only the quantity of A2 differs from the first list, while its key stays the same. A2 is the
    // second order, so mark 1 must report 9 afterwards while keeping its object.
    changed[1].m_strOrderQty = "9";
    chartmarks::SetOrderInfoList(marks, Pointers(changed));
    chartmarks::SetContractInfoList(marks, Pointers(positions), false);
    ASSERT_EQ(marks.size(), 3u);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks.at(i), before[i]);
        EXPECT_EQ(marks.at(i)->m_nIconX, 77);
        EXPECT_EQ(marks.at(i)->m_bAutoIconX, 0);
        EXPECT_EQ(marks.at(i)->m_nState, 2);
    }
    EXPECT_EQ(marks.at(1)->GetQuantity(), 9);
}

// Once the one order is gone, the two positions move up, so mark 0 must be a position.
TEST(ChartMarksTest, EmptyListsRemoveOnlyTheirOwnKind) {
    CPositionArray marks;
    const std::vector<CChartOrderInfo> orders = {Order("A1", "0", 100)};
    const std::vector<CChartContractInfo> positions = {Position("P1", "3", 150),
                                                       Position("P2", "1", 160)};
    chartmarks::SetOrderInfoList(marks, Pointers(orders));
    chartmarks::SetContractInfoList(marks, Pointers(positions), false);
    chartmarks::SetOrderInfoList(marks, {});
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_FALSE(marks.at(0)->IsOrder());
    chartmarks::SetContractInfoList(marks, {}, false);
    EXPECT_TRUE(marks.empty());
    // Removing from a list that is already empty must be accepted and leave it empty.
    chartmarks::RemoveAllPositionInfo(marks, -1);
    EXPECT_TRUE(marks.empty());
}

// P1 and P2 share side "3" and price 150, while P3 has the same price but side "1". Three records
// therefore give two marks, the first with quantity 3 + 3 = 6.
TEST(ChartMarksTest, MergingGathersSameSideAndPriceOnlyWhenPositionsAreAdded) {
    CPositionArray marks;
    std::vector<CChartContractInfo> positions = {Position("P1", "3", 150), Position("P2", "3", 150),
                                                 Position("P3", "1", 150)};
    chartmarks::SetContractInfoList(marks, Pointers(positions), true);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.at(0)->m_arrContractInfo.size(), 2u);
    EXPECT_EQ(marks.at(0)->GetQuantity(), 6);
    EXPECT_EQ(marks.at(1)->GetBuySell(), "1");
    // Merging off later: the merged mark stays until the positions are set again.
    chartmarks::SetContractInfoList(marks, Pointers(positions), false);
    EXPECT_EQ(marks.at(0)->m_arrContractInfo.size(), 2u);
    // Clearing the positions first makes the next call add them afresh, and only then does the
    // flag count: without merging, three records give three marks.
    chartmarks::RemoveAllPositionInfo(marks, 0);
    chartmarks::SetContractInfoList(marks, Pointers(positions), false);
    EXPECT_EQ(marks.size(), 3u);
    // Deleting merged copies: one keeps the mark, both delete it.
    chartmarks::RemoveAllPositionInfo(marks, 0);
    chartmarks::SetContractInfoList(marks, Pointers(positions), true);
    // The address is kept to show that losing P1 shrinks the merged mark from two records to one
    // without replacing it. When P2 goes as well, that mark disappears and P3 moves to index 0.
    const CPositionInfo* merged = marks.at(0);
    chartmarks::SetContractInfoList(marks, Pointers(std::vector{positions[1], positions[2]}), true);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.at(0), merged);
    EXPECT_EQ(marks.at(0)->m_arrContractInfo.size(), 1u);
    chartmarks::SetContractInfoList(marks, Pointers(std::vector{positions[2]}), true);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.at(0)->GetBuySell(), "1");
}

// Order() gives a limit of 1000, a trigger of 1100 and a trail start of 1200, so the expected
// number names the field used. Types "0" and "12" take the limit. Type "1" takes the trigger,
// except with status "0" and trail status "2", where it takes the trail start; the last two rows
// each change one of those conditions and fall back to 1100.
TEST(ChartMarksTest, ThePriceFollowsTheOrderTypeAndStatus) {
    struct Case {
        const char* type;
        const char* status;
        const char* trail;
        int32_t expected;
    };
    const Case cases[] = {
        {"0", "1", "", 1000},  {"12", "1", "", 1000}, {"1", "0", "2", 1200},
        {"1", "1", "2", 1100}, {"1", "0", "1", 1100},
    };
    for (const Case& c : cases) {
        CPositionInfo mark;
        mark.m_nKind = CPositionInfo::kOrder;
        mark.m_pOrderInfo = std::make_unique<CChartOrderInfo>(Order("A", c.type, 1000));
        mark.m_pOrderInfo->m_strOrderStatus = c.status;
        mark.m_pOrderInfo->m_strTrailStatus = c.trail;
        EXPECT_EQ(mark.GetPrice(), c.expected) << c.type << " " << c.status << " " << c.trail;
    }
}

// The return value is the index where the price went in. 120 goes before 150 at index 0, and the
// second 150 is kept as a duplicate behind the first, at index 2.
TEST(ChartMarksTest, TheMovePriceListStaysAscending) {
    std::vector<uint32_t> list;
    EXPECT_EQ(chartmarks::InsertMovePriceList(list, 150), 0);
    EXPECT_EQ(chartmarks::InsertMovePriceList(list, 120), 0);
    EXPECT_EQ(chartmarks::InsertMovePriceList(list, 150), 2);
    EXPECT_EQ(list, (std::vector<uint32_t>{120, 150, 150}));
}

// Reconciling goes by key: 500 orders and 500 positions, each list handed over again with one
// record changed, cost a few milliseconds, not a search per mark.
TEST(ChartMarksTest, FiveHundredOrdersAndPositionsReconcileByKey) {
    std::vector<CChartOrderInfo> orders;
    std::vector<CChartContractInfo> positions;
    // Every position has its own price, 2000 + i, so no two can merge even though merging is
    // switched on below. That is why the final count is the full 500 + 500.
    for (int32_t i = 0; i < 500; ++i) {
        orders.push_back(Order("O" + std::to_string(i), "0", 1000 + i));
        positions.push_back(Position("P" + std::to_string(i), i % 2 ? "3" : "1", 2000 + i));
    }
    CPositionArray marks;
    // Processor time of this thread, so other work on the machine does not count.
    const auto spent = kxtest::ThreadCpuTimeOf([&] {
        // The first round creates all the marks and the later ones only reconcile them. Building
        // the pointer lists is part of the measured work too.
        for (int32_t round = 0; round < 20; ++round) {
            orders[static_cast<std::size_t>(round)].m_strOrderQty = std::to_string(round);
            chartmarks::SetOrderInfoList(marks, Pointers(orders));
            chartmarks::SetContractInfoList(marks, Pointers(positions), true);
        }
    });
    EXPECT_EQ(marks.size(), 1000u);
#ifndef KX_SANITIZED
    // The bound holds for the optimised library (about 16 ms); unoptimised and instrumented, the
    // same work takes 200-250 ms on an idle machine and past 500 ms with every core busy.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count(), 500);
#else
    (void)spent;
#endif
    // The 500 orders fill marks 0 to 499, so P7 sits at 500 + 7 = 507. The "1" passed is its
    // sub-number; its side is "3", since 7 is odd. Starting index at -1 shows that the call really
    // wrote the 0, the place of the record within its mark.
    int32_t index = -1;
    EXPECT_EQ(chartmarks::IsExistPosition(marks, 0, "P7", "1", index), 507);
    EXPECT_EQ(index, 0);
}

// Several rows are pairs that differ in one thing, to pin down a single condition. Adding 16 shows
// the order with trail status "2", status "3" is hidden where "0" is shown, and an order with
// new/settle "1" needs 256 where "0" goes with 128. The word 414 is 256 + 128 + 16 + 8 + 4 + 2, so
// it lacks bit 0, and 415 is the same word with it.
TEST(ChartMarksTest, DisplayFilterOfOrders) {
    struct Case {
        int32_t bits;
        const char* newSettle;
        const char* status;
        const char* trail;
        bool shown;
    };
    const Case cases[] = {
        {414, "0", "1", "", true},           {414, "0", "1", "", true},
        {415, "0", "1", "", true},           {1, "0", "1", "", false},
        {1 | 128 | 8, "0", "1", "", true},   {1 | 128, "0", "0", "2", false},
        {1 | 128 | 16, "0", "0", "2", true}, {1 | 128 | 4, "0", "0", "", true},
        {1 | 128 | 4, "0", "3", "", false},  {1 | 4, "1", "0", "", false},
        {1 | 4 | 256, "1", "0", "", true},
    };
    for (const Case& c : cases) {
        CPositionInfo mark;
        mark.m_nKind = CPositionInfo::kOrder;
        mark.m_pOrderInfo = std::make_unique<CChartOrderInfo>(Order("A", "0", 1));
        mark.m_pOrderInfo->m_strNewSettle = c.newSettle;
        mark.m_pOrderInfo->m_strOrderStatus = c.status;
        mark.m_pOrderInfo->m_strTrailStatus = c.trail;
        DORDERLINEPROP prop;
        prop.m_nDispOption = c.bits;
        // Bit 0 off hides every order whatever the rest says (default word 414).
        const bool expected = (c.bits & 1) != 0 && c.shown;
        EXPECT_EQ(chartmarks::IsDispalyOrder(mark, prop), expected) << c.bits << " " << c.status;
    }
}

// The signs, the fraction and the outer blanks are the edge cases of the comma text: grouping
// covers only the integer digits, and blanks are dropped.
TEST(ChartMarksTest, NumberAndMoneyTexts) {
    const std::pair<const char*, const char*> commas[] = {
        {"1234567.89", "1,234,567.89"},
        {"-123456", "-123,456"},
        {"+1000", "+1,000"},
        {"999", "999"},
        {"  12  ", "12"},
        {"", ""},
    };
    for (const auto& [in, out] : commas) {
        EXPECT_EQ(chartmarks::GetCommaString(in), out) << in;
    }
    // AddComma drops leading zeros before grouping, so a plain "0" ends up as an empty text.
    EXPECT_EQ(chartmarks::AddComma("0001234"), "1,234");
    EXPECT_EQ(chartmarks::AddComma("0"), "");
    EXPECT_EQ(chartmarks::AddComma("1234567"), "1,234,567");
    // A whole number gains four decimals, a longer fraction is cut and not rounded (12.345678
    // gives 12.3456, not 12.3457), and a shorter one is left unpadded.
    const std::pair<const char*, const char*> money[] = {
        {"12", "12.0000"}, {"12.345678", "12.3456"}, {"12.3", "12.3"}};
    for (const auto& [in, out] : money) {
        EXPECT_EQ(chartmarks::MakeDispMoney(in), out) << in;
    }
    // With 0, 0 the last four digits become the fraction, so 123456 reads 12.3456. Small values
    // are filled with zeros, and -5 keeps its sign although its integer part is 0. With 1, 1
    // below, two digits form the fraction.
    const std::pair<int64_t, const char*> fixed[] = {{0, "0.0000"},         {123, "0.0123"},
                                                     {123456, "12.3456"},   {-5, "-0.0005"},
                                                     {-123456, "-12.3456"}, {1234, "0.1234"}};
    for (const auto& [in, out] : fixed) {
        EXPECT_EQ(chartmarks::ConvertHyokaSonekiKIN_Int64ToString(in, 0, 0), out) << in;
    }
    EXPECT_EQ(chartmarks::ConvertHyokaSonekiKIN_Int64ToString(12345, 1, 1), "123.45");
    // The text is padded on the left up to the length given, and a longer text is returned whole.
    EXPECT_EQ(chartmarks::GetLengthString(5, "ab"), "   ab");
    EXPECT_EQ(chartmarks::GetLengthString(5, "abcdef"), "abcdef");
}

TEST(ChartMarksTest, TipTextsOfPositionsOrdersAndMergedMarks) {
    const CProperties options = PriceOptions();
    CChartContractInfo c = Position("P1", "3", 15012300);
    c.m_strBuySellName = "買";
    c.m_llHyokaSoneki = 12345;
    c.m_llSwap = -20;
    // The first argument says what the pointer refers to: 0 goes with a contract record and 1 with
    // an order record, so the two must agree. Any change to this pairing must be made at both
    // arguments. The value 2 below yields an empty text.
    EXPECT_EQ(chartmarks::GetPositionTooltipString(0, &c, options),
              "2026/12/30 10:00:00 買 3(2)枚 150.123 +12,345円 SP-20円 ");

    CChartOrderInfo o = Order("O1", "0", 15000000);
    o.m_strStatusName = "有効";
    o.m_strOrderMethodName = "通常";
    o.m_strBuySellName = "買";
    o.m_strNewSettleName = "新規";
    o.m_strExecCondName = "指値";
    o.m_strExpiryName = "当日";
    EXPECT_EQ(chartmarks::GetPositionTooltipString(1, &o, options),
              "O1 有効 通常 買 新規 指値 150.000 5枚 当日 ");
    // Type "12" shows two prices, the trigger followed by the limit in brackets.
    o.m_strOrderType = "12";
    o.m_lTriggerPrice = 15010000;
    EXPECT_NE(chartmarks::GetPositionTooltipString(1, &o, options).find("150.100(150.000) "),
              std::string::npos);
    // This is the same combination of type, status and trail status that makes GetPrice take the
    // trail start. Here that price is followed by the trail distance in brackets.
    o.m_strOrderType = "1";
    o.m_strOrderStatus = "0";
    o.m_strTrailStatus = "2";
    o.m_lTrailStartPrice = 15020000;
    o.m_strTrailDistance = "0.5";
    EXPECT_NE(chartmarks::GetPositionTooltipString(1, &o, options).find("150.200(0.5) "),
              std::string::npos);
    EXPECT_EQ(chartmarks::GetPositionTooltipString(2, &o, options), "");

    CPositionInfo merged;
    merged.m_nKind = CPositionInfo::kPosition;
    for (int i = 0; i < 3; ++i) {
        merged.m_arrContractInfo.push_back(std::make_unique<CChartContractInfo>(c));
    }
    CProperties mergeOn = options;
    // This bit switches the merged tip from plain lines to the table with totals. It is set on a
    // copy, so the untouched options can ask for the plain form further down.
    mergeOn.m_ContractLineProp.m_nDispOption |= 16;
    bool summary = false;
    const std::string table = chartmarks::MarkTipText(merged, mergeOn, &summary);
    EXPECT_TRUE(summary);
    // Cells end with two \x16 and rows with two \x14. The literal is split before cells that begin
    // with a digit, because a hex escape swallows every hex digit after it: "\x16" directly
    // followed by 3 would be read as one longer escape.
    const std::string row =
        "2026/12/30 10:00:00\x16\x16買\x16\x16"
        "3(2)枚\x16\x16"
        "150.123\x16\x16"
        "+12,345円\x16\x16SP\x16\x16-20円\x16\x16\x14\x14";
    // The totals add up the three equal records: quantity 3 x 3 = 9, possible quantity 3 x 2 = 6,
    // profit 3 x 12345 = 37,035 and swap 3 x -20 = -60.
    EXPECT_EQ(table, row + row + row +
                         "合計数量\x15\x15：\x16\x16"
                         "9(6)枚\x16\x16\x14\x14" +
                         "合計損益\x15\x15：\x16\x16+37,035円\x16\x16\x14\x14" +
                         "合計ＳＰ\x15\x15：\x16\x16-60円\x16\x16\x14\x14");
    // The flag still holds true from the table call, so the false checked next must have been
    // written by this one. The lines are joined by line breaks, without the trailing blank that
    // the single-record text has.
    const std::string lines = chartmarks::MarkTipText(merged, options, &summary);
    EXPECT_FALSE(summary);
    EXPECT_EQ(lines,
              "2026/12/30 10:00:00 買 3(2)枚 150.123 +12,345円 SP-20円\n"
              "2026/12/30 10:00:00 買 3(2)枚 150.123 +12,345円 SP-20円\n"
              "2026/12/30 10:00:00 買 3(2)枚 150.123 +12,345円 SP-20円");
}

}  // namespace marks_test

namespace marks_test {

// Each item becomes its id and text, and a separator becomes "-", so one vector comparison covers
// order, ids, texts and separators. Submenus are not entered.
std::vector<std::string> MenuTexts(const platform::ui::MenuModel& menu) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < menu.count(); ++i) {
        const platform::ui::MenuItem& item = menu.item(i);
        out.push_back(item.kind == platform::ui::MenuItem::Kind::Separator
                          ? "-"
                          : std::to_string(item.id) + " " + item.text);
    }
    return out;
}

// The derived charts' menus, the display-style-2 menu and the mark menus keep their texts.
TEST(ChartMenusTest, SmallMenusAsTheirTablesGiveThem) {
    struct Case {
        int32_t style;
        std::vector<std::string> items;
    };
    const std::vector<std::string> head = {"2010 データウィンドウ", "-", "32778 Chart設定"};
    // Each call copies the common head and adds a separator and the chart's own settings item,
    // which has the same id, 32816, for every style. Style 1008 has no such item and uses the head
    // alone.
    const auto with = [&](const char* own) {
        std::vector<std::string> items = head;
        items.push_back("-");
        items.push_back(std::string("32816 ") + own);
        return items;
    };
    const Case cases[] = {
        {1006, with("逆ウォッチ設定")},
        {1007, with("P&&F 設定")},
        {1008, head},
        {1005, with("出来高帯 設定")},
        {1009, with("TwistLine設定")},
        {1010, with("KAKI(SWING)設定")},
        {1011, with("KAKI(SWING)設定")},
        {1012, with("Renko設定")},
    };
    for (const Case& c : cases) {
        // The lookup has two steps: the chart style is mapped to a menu number, and that number
        // loads the menu.
        EXPECT_EQ(MenuTexts(chartmenus::LoadChartMenu(chartmenus::DerivedChartMenu(c.style))),
                  c.items)
            << c.style;
    }
    EXPECT_EQ(MenuTexts(chartmenus::LoadChartMenu(5049)),
              (std::vector<std::string>{"2012 Tooltipデータ表示", "2007 CrossLine"}));
    EXPECT_EQ(MenuTexts(chartmenus::LoadChartMenu(8016)),
              (std::vector<std::string>{"32864 注文変更", "32865 注文取消"}));
    EXPECT_EQ(MenuTexts(chartmenus::LoadChartMenu(8017)),
              (std::vector<std::string>{"32866 単一注文で決済", "32867 OCO注文で決済",
                                        "32868 ストリーミングで決済"}));
    // The large menu is checked by its size and a few samples. Separators count as items, so
    // adding or removing one shifts the indices used here.
    const platform::ui::MenuModel chart = chartmenus::LoadChartMenu(5039);
    ASSERT_EQ(chart.count(), 45u);
    EXPECT_EQ(chart.item(17).text, "データウィンドウ");
    EXPECT_EQ(chart.item(31).text, "Chart設定(移動平均)");
    EXPECT_EQ(chart.item(27).submenu->count(), 27u);
}

}  // namespace marks_test
