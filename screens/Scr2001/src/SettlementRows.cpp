/*
 * Turns positions into the close conditions of an order record, and shows handed-over positions in
 * a grid where the user sets how much of each to settle. Filling writes each position as one row;
 * building the order reads those quantities back by the same row index, so grid rows and position
 * list must keep the same order. Without handed-over positions, a settling order looks its
 * positions up and spreads the order quantity over them. Both paths append to the record's close
 * conditions without clearing them first.
 */
#include "SettlementRows.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "KXBizManager/lists/BizGridLayouts.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr2001Form.h"
#include "platform/grid/GridCore.h"
#include "platform/ui/Color.h"

// The contract id, sub number and version come straight from the position. The execution price is
// carried twice, as text and as a number, and only the quantity is the caller's choice.
std::unique_ptr<CCloseCondition> NewCloseCondition(const CPositionData& position,
                                                   int32_t quantity) {
    auto condition = std::make_unique<CCloseCondition>();
    condition->contractId = position.cContractId;
    condition->contractIdSubNo = position.cSubNo;
    condition->version = position.version;
    condition->conditionText4 = position.executionDateTime;
    condition->conditionText5 = position.buySellType;
    condition->conditionText6 = position.executionPrice;
    condition->conditionPrice = position.executionPriceValue;
    condition->closeQty = quantity;
    return condition;
}

std::string CloseConditionsFromRows(const std::vector<CPositionData*>& positions,
                                    const std::vector<int32_t>& quantities,
                                    CLinkRegisterOrderInfo& record) {
    // Summed in 64 bits, so many large rows cannot overflow the totals.
    int64_t settleSum = 0;
    int64_t settlableSum = 0;
    for (size_t row = 0; row < positions.size(); ++row) {
        const CPositionData& position = *positions[row];
        // A row without a quantity counts as 0 and so ends in "8000", instead of reading past the
        // end of the vector.
        const int32_t quantity = row < quantities.size() ? quantities[row] : 0;
        if (quantity < 1)
            return "8000";
        // Each row against its own position: settling more of a position than it holds is
        // refused even when another row leaves room in the totals.
        if (quantity > position.possibleOrderAmount)
            return "5020";
        settleSum += quantity;
        settlableSum += position.possibleOrderAmount;
        // Appended as soon as the row passes. With two positions of 5 lots and quantities 4 and 6,
        // the first condition is already in the record when the second row returns "5020".
        record.closeConditions.push_back(NewCloseCondition(position, quantity));
    }
    return settlableSum < settleSum ? "5020" : std::string();
}

void CloseConditionsFromLookedUp(const std::vector<CPositionData*>& positions, int32_t total,
                                 CLinkRegisterOrderInfo& record) {
    int32_t sum = 0;
    for (const CPositionData* position : positions) {
        // The smaller of what the position can settle and what is still open. For positions of 3,
        // 5 and 4 lots and a total of 6, it takes 3, then 3 of the 5, then finds 0 left and stops
        // before the third.
        const int32_t take = std::min(position->possibleOrderAmount, total - sum);
        if (take <= 0)
            break;
        record.closeConditions.push_back(NewCloseCondition(*position, take));
        sum += take;
    }
}

void InitSettlementGrid(CKXGrid& grid) {
    // The columns leave room for the vertical scroll bar the list takes past three positions:
    // under it the execution price read cut (149.966 as "149.96"). The date and time fit whole
    // in the substituted UI face.
    static constexpr std::array<int32_t, 4> kWidths = {140, 80, 80, 90};
    SetGridBizType(grid, kBizGridSettlePositions, kWidths,
                   static_cast<int32_t>(kSettlementMinRows));
}

int32_t WriteSettlementRows(CKXGrid& grid, const std::vector<CPositionData*>& positions) {
    const auto count = static_cast<uint32_t>(positions.size());
    // The grid never has fewer than kSettlementMinRows rows: one position still gives three, five
    // positions give five.
    grid.SetDataCount(std::max(count, kSettlementMinRows), false, true);
    int32_t sum = 0;
    for (uint32_t row = 0; row < count; ++row) {
        const CPositionData& position = *positions[row];
        grid.SetCellValue(row, 0, position.executionDateTime);
        grid.SetCellValue(row, 1, std::to_string(position.possibleOrderAmount));
        // The quantity to settle starts out equal to the settlable quantity in column 1, so an
        // unedited list settles every position in full.
        grid.SetCellValue(row, 2, std::to_string(position.possibleOrderAmount));
        grid.SetCellValue(row, 3, position.executionPrice);
        sum += position.possibleOrderAmount;
    }
    // Only rows without a position lose their editable quantity cell. With one position these are
    // rows 1 and 2; with three or more the loop does not run.
    for (uint32_t row = count; row < kSettlementMinRows; ++row)
        grid.SetCellControl(static_cast<int>(row), 2, platform::grid::kControlStatic);
    return sum;
}

int32_t FillSettlementRows(CKXGrid& grid, const std::vector<CPositionData*>& positions) {
    const int32_t sum = WriteSettlementRows(grid, positions);
    // Takes the number of positions, not of grid rows, so the filler rows keep the grid's own
    // colours.
    PaintSettleQuantityCells(grid, positions.size());
    return sum;
}

void PaintSettleQuantityCells(CKXGrid& grid, size_t rows) {
    // Without this return, rows - 1 would wrap round to a huge unsigned row number.
    if (rows == 0)
        return;
    const auto last = static_cast<uint32_t>(rows - 1);
    grid.SetCellBackColor(0, 2, last, 2, platform::ui::Rgb(255, 255, 255));
    grid.SetCellTextColor(0, 2, last, 2, platform::ui::Rgb(0, 0, 0));
}

std::vector<int32_t> ReadSettleQuantities(const CKXGrid& grid, size_t rows) {
    std::vector<int32_t> quantities;
    quantities.reserve(rows);
    // atoi gives 0 for a blank or non-numeric cell, which CloseConditionsFromRows then refuses
    // with "8000".
    for (size_t row = 0; row < rows; ++row)
        quantities.push_back(std::atoi(grid.GetCellValue(static_cast<uint32_t>(row), 2).c_str()));
    return quantities;
}

int32_t SumSettleQuantities(const CKXGrid& grid, size_t rows) {
    int64_t sum = 0;
    for (int32_t quantity : ReadSettleQuantities(grid, rows))
        sum += quantity;
    // Clamped because the 64-bit sum may not fit the result: two rows of 2000000000 give
    // 2147483647 instead of a wrapped negative number.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::string BuildOrderSettlement(Scr2001Form& host, const CKXGrid& grid) {
    CLinkRegisterOrderInfo& record = host.OrderRecord();
    const std::vector<CPositionData*> handed = host.HandedOverPositions().View();
    // Handed-over positions take precedence: when there are any, nothing is looked up and
    // isCloseOrder is not consulted.
    if (!handed.empty()) {
        const std::string code =
            CloseConditionsFromRows(handed, ReadSettleQuantities(grid, handed.size()), record);
        // This code is handled apart because its message also needs the name of the field at
        // fault.
        if (code == "8000")
            return MasterManager()->GetErrorMessage("8000", "[決済相手情報] 数量");
        if (!code.empty())
            return MasterManager()->GetErrorMessage(code);
        return std::string();
    }
    // A new order, or one with neither choice made, closes nothing, so it goes on without close
    // conditions.
    if (record.isCloseOrder != "1")
        return std::string();
    CLinkPositionInfo& looked = host.LookedUpPositions();
    // Cleared before the lookup, so a failed one leaves an empty list and not the positions of an
    // earlier order.
    looked.ClearAll();
    const int32_t total = std::atoi(record.orderQty.c_str());
    // The manager hands out its own records; the screen's list owns copies of them.
    std::vector<CPositionData*> found;
    if (!PositionManager()->GetPositionData(record.currencyPair, record.buySellType, total, &found))
        return MasterManager()->GetErrorMessage("4053");
    for (const CPositionData* position : found) {
        auto copy = std::make_unique<CPositionData>();
        copy->DataCopy(*position);
        looked.positions.push_back(std::move(copy));
    }
    // Works on the screen's copies, in the order the manager returned them, which decides which
    // positions are closed first.
    CloseConditionsFromLookedUp(looked.View(), total, record);
    return std::string();
}
