#pragma once
// The texts of one working order in its two grid rows of the working-order list, and which of
// its buttons the row offers, apart from the grid so they are worked out (and checked) without
// a screen. Plain logic; the code texts come from the master data lookup.

#include <array>
#include <cstdint>
#include <string>

#include "KXBizManager/lists/WorkingOrderListLayout.h"
#include "KXBizManager/records/COrderInfo.h"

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

// A copy from the order manager made ready for the list: a market order (IsMarketOrder) has no
// price (empty text, number 0), and the acceptance time keeps its first 14 digits.
void PrepareWorkingOrder(COrderInfo& order);

// The order's two rows. groupHead: the order heads its group (the counterpart button shows only
// on a settling group head).
WorkingOrderRow MakeWorkingOrderRow(const COrderInfo& order, bool groupHead);
