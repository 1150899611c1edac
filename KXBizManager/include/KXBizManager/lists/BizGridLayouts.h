#pragma once
// The small order lists several order screens share, set up on a CKXGrid by business type:
//   kBizGridSettlePositions  0  positions an order settles, with a quantity input column
//   kBizGridSettledPositions 1  settled positions
//   kBizGridCancelOrders     2  orders to be cancelled, with a button for the counterpart
//                               execution of settling orders
//   kBizGridCancelMultiLeg   3  orders of up to three legs to be cancelled
//   kBizGridRelayOrders      4  the relay legs of an order
// The screens fill the rows themselves; SetRelayOrderDataToGridRow writes one relay order into
// the two rows of its record in a type-4 grid. UI thread only.
//
// Layer: Qt. Built into KXBizManager over Qt Widgets; model code never includes it.

#include <cstdint>
#include <span>
#include <string>

#include "KXBizManager/records/COrderInfo.h"

class CKXGrid;

#pragma GCC visibility push(default)

inline constexpr int32_t kBizGridSettlePositions = 0;
inline constexpr int32_t kBizGridSettledPositions = 1;
inline constexpr int32_t kBizGridCancelOrders = 2;
inline constexpr int32_t kBizGridCancelMultiLeg = 3;
inline constexpr int32_t kBizGridRelayOrders = 4;

// Describes and applies the header, style and body of the business type on the grid.
// widths: one width per data column (reference pixels); a column past its end keeps the
// description's default width. initRows: the empty body records made at first for types 0 and 1
// (0 means 3); the other types always make 10. visible: one flag per data column for types 0 to
// 3 (empty: the type's defaults; a column past its end takes its default); type 4 shows every
// column. A type outside 0 to 4 leaves the grid untouched.
void SetGridBizType(CKXGrid& grid, int32_t type, std::span<const int32_t> widths, int32_t initRows,
                    std::span<const bool> visible = {});

// Writes the relay order into body rows row and row + 1 of a type-4 grid (without highlight).
// The expiry and acceptance time come from the working order of the order information manager
// with the same cOrderId ("-" when there is none). Nothing for a null record.
void SetRelayOrderDataToGridRow(CKXGrid& grid, int32_t row, const CRelayOrderInfo* relay,
                                const std::string& unused = {});

#pragma GCC visibility pop
