#pragma once
// The records through which the chart screen hands the chart window its working orders and open
// positions (CChartOrderInfo, CChartContractInfo), and the mark the chart window draws for them
// (CPositionInfo): one order, or one or more positions gathered at one side and price.
//
// Prices are int32 fixed-point values: the price times 10 to the power (decimal places of the
// currency pair + 2), the unit of the main pane's scale. Texts are UTF-8.
//
// Keys: an order is identified by (order number, composite type code), a position by (position
// number, sub-number). The chart window copies every field of every record it is given; the
// lists stay the caller's.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#pragma GCC visibility push(default)

// One working order, as the chart screen builds it.
struct CChartOrderInfo {
    std::string m_strOrderNo;         // order number
    std::string m_strOrderStatus;     // "0" waiting, "1" working
    std::string m_strCompositeType;   // not "0" for a leg of linked orders
    std::string m_strBuySell;         // "3" buy, anything else sell
    std::string m_strNewSettle;       // "0" new, "1" settle
    std::string m_strOrderType;       // "0", "1" (trigger) or "12" (trigger with limit)
    std::string m_strLimitPriceText;  // limit price as text
    int32_t m_lLimitPrice = 0;
    std::string m_strOrderQty;  // order quantity (text of an integer)
    std::string m_strExecQty;   // executed quantity
    int32_t m_lTrailStartPrice = 0;
    std::string m_strTrailDistance;
    std::string m_strOrderDateTime;  // "yyyy/mm/dd hh:mm:ss"
    std::string m_strParentOrderNo;
    std::string m_strOcoOrderNo;
    std::string m_strRelayOrderNo;
    int32_t m_lTriggerPrice = 0;
    std::string m_strTrailStatus;  // "2" while trailing
    std::string m_strChangeable;   // "1" when the order may be changed
    std::string m_strCancelable;   // "1" when the order may be cancelled
    std::string m_strStatusName;
    std::string m_strOrderMethodName;
    std::string m_strBuySellName;
    std::string m_strNewSettleName;
    std::string m_strExecCondName;
    std::string m_strExpiryName;
};

// One open position, as the chart screen builds it.
struct CChartContractInfo {
    std::string m_strPositionNo;
    std::string m_strSubNo;
    std::string m_strExecDateTime;  // "yyyy/mm/dd hh:mm:ss"
    std::string m_strBuySell;       // "3" buy, anything else sell
    int32_t m_nQuantity = 0;
    int32_t m_nPossibleQuantity = 0;  // settleable quantity
    int32_t m_lExecPrice = 0;
    std::string m_strExecPriceText;
    int64_t m_llHyokaSoneki = 0;  // valuation profit or loss in yen
    int64_t m_llSwap = 0;         // swap in yen
    std::string m_strBuySellName;
    std::string m_strReserved;  // left empty by the chart screen
};

// One mark of the chart: an order (kind 1) or a group of positions (kind 0). The mark owns its
// copies; the icon placement (m_nIconX, m_bAutoIconX) survives list updates that keep its key.
class CPositionInfo {
public:
    static constexpr int32_t kPosition = 0;
    static constexpr int32_t kOrder = 1;

    int32_t m_nKind = -1;
    int32_t m_nIconY = -1;     // icon centre y (pane drawing coordinates), written every paint
    int32_t m_nIconX = -1;     // icon centre x; -1 not placed yet
    int32_t m_bAutoIconX = 1;  // 1: x computed again every paint; 0: placed by the user
    int32_t m_nState = -1;     // 2 found by the last recording hit test
    std::unique_ptr<CChartOrderInfo> m_pOrderInfo;
    std::vector<std::unique_ptr<CChartContractInfo>> m_arrContractInfo;

    bool IsOrder() const { return m_nKind == kOrder; }
    const CChartContractInfo* FirstContract() const {
        return m_arrContractInfo.empty() ? nullptr : m_arrContractInfo.front().get();
    }
    // The side code, side text, new/settle code and text of the order or of the first position
    // (empty texts when there is none; a position has no new/settle code).
    const std::string& GetBuySell() const {
        if (IsOrder()) {
            return m_pOrderInfo ? m_pOrderInfo->m_strBuySell : Empty();
        }
        const CChartContractInfo* c = FirstContract();
        return c != nullptr ? c->m_strBuySell : Empty();
    }
    const std::string& GetBuySellName() const {
        if (IsOrder()) {
            return m_pOrderInfo ? m_pOrderInfo->m_strBuySellName : Empty();
        }
        const CChartContractInfo* c = FirstContract();
        return c != nullptr ? c->m_strBuySellName : Empty();
    }
    const std::string& GetNewSettle() const {
        return IsOrder() && m_pOrderInfo ? m_pOrderInfo->m_strNewSettle : Empty();
    }
    const std::string& GetNewSettleName() const {
        return IsOrder() && m_pOrderInfo ? m_pOrderInfo->m_strNewSettleName : Empty();
    }
    // The price the mark is drawn at: an order's limit price, for a trigger order ("1") its
    // trigger price or, while it trails (status "0", trail status "2"), its trail start price; a
    // position mark's first execution price; 0 without a record.
    int32_t GetPrice() const {
        if (IsOrder()) {
            if (!m_pOrderInfo) {
                return 0;
            }
            const CChartOrderInfo& o = *m_pOrderInfo;
            if (o.m_strOrderType != "1") {
                return o.m_lLimitPrice;
            }
            if (o.m_strOrderStatus == "0" && o.m_strTrailStatus == "2") {
                return o.m_lTrailStartPrice;
            }
            return o.m_lTriggerPrice;
        }
        const CChartContractInfo* c = FirstContract();
        return c != nullptr ? c->m_lExecPrice : 0;
    }
    int64_t GetHyokaSoneki() const {
        int64_t sum = 0;
        if (!IsOrder()) {
            for (const auto& c : m_arrContractInfo) {
                sum += c->m_llHyokaSoneki;
            }
        }
        return sum;
    }
    int64_t GetSwap() const {
        int64_t sum = 0;
        if (!IsOrder()) {
            for (const auto& c : m_arrContractInfo) {
                sum += c->m_llSwap;
            }
        }
        return sum;
    }
    int32_t GetQuantity() const {
        if (IsOrder()) {
            return m_pOrderInfo ? std::atoi(m_pOrderInfo->m_strOrderQty.c_str()) : 0;
        }
        int32_t sum = 0;
        for (const auto& c : m_arrContractInfo) {
            sum += c->m_nQuantity;
        }
        return sum;
    }
    int32_t GetPossibleQuantity() const {
        int32_t sum = 0;
        if (!IsOrder()) {
            for (const auto& c : m_arrContractInfo) {
                sum += c->m_nPossibleQuantity;
            }
        }
        return sum;
    }
    // The order's date and time, or the first position's.
    const std::string& GetDateTime() const {
        if (IsOrder()) {
            return m_pOrderInfo ? m_pOrderInfo->m_strOrderDateTime : Empty();
        }
        const CChartContractInfo* c = FirstContract();
        return c != nullptr ? c->m_strExecDateTime : Empty();
    }
    // "0" for a position or a single order.
    const std::string& GetCompositeType() const {
        static const std::string kSingle = "0";
        return IsOrder() && m_pOrderInfo ? m_pOrderInfo->m_strCompositeType : kSingle;
    }

private:
    static const std::string& Empty() {
        static const std::string kEmpty;
        return kEmpty;
    }
};

// The chart's marks in insertion (and drawing) order; the chart window owns it, the panes that
// show marks point to it.
//
// revision changes with every change of the marks made by the chartmarks functions (marks added,
// removed or their records' fields replaced) and takes a value no array of the process had
// before, so a reader that keeps something derived from the records (pointers to them, their
// prices) knows by it whether that still holds; 0 is an array those functions never changed.
struct CPositionArray {
    std::vector<std::unique_ptr<CPositionInfo>> items;
    uint64_t revision = 0;
    std::size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    CPositionInfo* at(std::size_t i) const { return items[i].get(); }
};

#pragma GCC visibility pop
