#pragma once
// The layout of the working-order list (screen "3003"): two header rows, 26 columns and two grid
// rows per order, with the change, cancel, counterpart, history and relay-order buttons shown
// while their linked cell holds the text that calls for them. The list screen and the display
// settings page's preview ("注文一覧") both set their grid up from here, so the preview always
// shows the list as it is. UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <string>

#include "KXBizManager/ordergroups/OrderGroups.h"

class CKXGrid;

#pragma GCC visibility push(default)

// The columns of the list.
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

// Sets the grid's header, style (initRows empty records at first, no sort of its own) and body
// to the list's layout. The grid must have been initialised; its rows are not filled.
void SetWorkingOrderListLayout(CKXGrid& grid, int32_t initRows);

// The sort key of a header cell (header row, column after its covered range is resolved); false
// for a column the list does not sort by.
bool WorkingOrderSortKey(int32_t headerRow, int32_t col, OrderSortKey& key);

// The header cell a click lands on: the first row and column of its covered range.
void ResolveWorkingOrderHeaderCell(int32_t& headerRow, int32_t& col);

// The header text of the cell without a sort marker; empty outside the columns.
std::string WorkingOrderHeaderText(int32_t headerRow, int32_t col);

#pragma GCC visibility pop
