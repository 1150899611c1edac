#pragma once
// The texts of one working order in its two grid rows of the working-order list, and which of
// its buttons the row offers, apart from the grid so they are worked out (and checked) without
// a screen. Plain logic; the code texts come from the master data lookup.

#include <array>
#include <cstdint>
#include <string>

#include "KXBizManager/records/COrderInfo.h"

// The columns of the list (26 columns, two rows per order).
namespace workingorder {
inline constexpr int32_t kColumns = 26;
inline constexpr int32_t kColChange = 3;
inline constexpr int32_t kColCancel = 4;
inline constexpr int32_t kColState = 5;  // sub-row 2: the order method
inline constexpr int32_t kColFlag = 6;
inline constexpr int32_t kColPair = 7;
inline constexpr int32_t kColSide = 8;
inline constexpr int32_t kColNewSettle = 9;
inline constexpr int32_t kColCondition = 10;
inline constexpr int32_t kColPrice = 11;  // sub-row 2: the ordered trading units
inline constexpr int32_t kColTrail = 12;  // trail start price / trail width
inline constexpr int32_t kColTrigger = 13;
inline constexpr int32_t kColExpiry = 14;
inline constexpr int32_t kColExecuted = 15;
inline constexpr int32_t kColOrderTime = 16;
inline constexpr int32_t kColOrderNo = 17;
inline constexpr int32_t kColCounterpart = 18;
inline constexpr int32_t kColHistory = 19;
inline constexpr int32_t kColCounterpartFlag = 21;
inline constexpr int32_t kColCancelFlag = 22;
inline constexpr int32_t kColRelay = 23;
inline constexpr int32_t kColRelayFlag = 24;
inline constexpr int32_t kColHistoryFlag = 25;
}  // namespace workingorder

struct WorkingOrderRow {
    std::array<std::string, workingorder::kColumns> first;   // sub-row 1
    std::array<std::string, workingorder::kColumns> second;  // sub-row 2
    // Buttons the row offers; a button cell without one becomes a plain cell.
    bool changeButton = true;
    bool cancelButton = true;
    bool counterpartButton = true;
    bool historyButton = true;
    bool relayButton = true;
};

// A copy from the order manager made ready for the list: a market order (orderType "1") has no
// price (empty text, number 0), and the acceptance time keeps its first 14 digits.
void PrepareWorkingOrder(COrderInfo& order);

// The order's two rows. groupHead: the order heads its group (the counterpart button shows only
// on a settling group head).
WorkingOrderRow MakeWorkingOrderRow(const COrderInfo& order, bool groupHead);
