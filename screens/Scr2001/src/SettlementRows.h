#pragma once
// The positions a settling order of the order forms closes, and the settlement list (a
// business grid of type 0: execution date-time, settlable quantity, quantity to settle, execution
// price) that shows the positions handed over to the screen.
//
// Two sources of positions:
// - handed over (LINK_POSITION_INFO, one grid row per position): each row's quantity to settle
//   must be at least 1 ("8000") and no more than its own position's settlable quantity ("5020"),
//   and the totals must allow it ("5020"); a row is never allowed to borrow room from another;
// - looked up for a settling order without handed-over positions: the product's positions of the
//   other side, oldest first, until the order quantity is covered ("4053" when it is not); the
//   last one settles only the rest.
// UI thread only (the grid and the managers).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/records/CPositionData.h"

class CKXGrid;
class Scr2001Form;

// Grid rows shown without positions (rows past the positions get a read-only quantity cell).
inline constexpr uint32_t kSettlementMinRows = 3;

// The close condition of a position for `quantity` lots.
std::unique_ptr<CCloseCondition> NewCloseCondition(const CPositionData& position, int32_t quantity);

// Appends one close condition per handed-over position with its row's quantity to settle. The
// result is the failing error code: "8000" (a quantity below 1), "5020" (a row above its own
// position, or the total above the total settlable), or empty. On failure the record keeps the
// conditions appended so far (the record is filled again before any retry).
std::string CloseConditionsFromRows(const std::vector<CPositionData*>& positions,
                                    const std::vector<int32_t>& quantities,
                                    CLinkRegisterOrderInfo& record);

// Appends close conditions for the looked-up positions (oldest first): each settles what it can
// until `total` lots are covered.
void CloseConditionsFromLookedUp(const std::vector<CPositionData*>& positions, int32_t total,
                                 CLinkRegisterOrderInfo& record);

// Sets up the grid as a settlement list (business type 0, widths 138, 90, 90, 90).
void InitSettlementGrid(CKXGrid& grid);
// Writes one row per position (at least kSettlementMinRows rows; the rest get a read-only quantity
// cell) and returns the sum of the settlable quantities. The cells keep the grid's colours.
int32_t WriteSettlementRows(CKXGrid& grid, const std::vector<CPositionData*>& positions);
// WriteSettlementRows, then the quantity-to-settle cells painted (PaintSettleQuantityCells).
int32_t FillSettlementRows(CKXGrid& grid, const std::vector<CPositionData*>& positions);
// The quantity-to-settle cells of the first `rows` rows in white with black text, the editable
// look that stays the same in every theme.
void PaintSettleQuantityCells(CKXGrid& grid, size_t rows);
// The quantities to settle of the first `rows` rows (column 2, read as integers).
std::vector<int32_t> ReadSettleQuantities(const CKXGrid& grid, size_t rows);
int32_t SumSettleQuantities(const CKXGrid& grid, size_t rows);

// The positions the host's order record settles, for a form with a settlement grid: from the
// handed-over positions and the grid, or looked up for a settling order ("1" in text 29) into
// the host's looked-up list. The confirmation is handed the list used while it opens
// (Scr2001Form::SettledPositions). Returns the error text to show (empty when the order may go
// on).
std::string BuildOrderSettlement(Scr2001Form& host, const CKXGrid& grid);
