#pragma once
// What the order change screen decides without its widgets: the rows of the settlement-partner
// list, whether the partner section shows, the partner quantity rules, and the fields of the
// change request. Plain functions over the records, any thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CLinkOrderInfo;
class CLinkModifyOrderInfo;

namespace orderchange {

// The text without blanks, tabs and line breaks at either end.
std::string Trimmed(const std::string& text);

// One row of the settlement-partner list.
struct PartnerRow {
    std::string executed;   // the position's execution date-time, for display
    int32_t remainder = 0;  // "残数": what the order may take of the position
    int32_t quantity = 0;   // "決済数量": what it takes now
    std::string price;      // the execution price
};

// A row per partner of the order. The remainder is the position's orderable units plus the
// order's own units (the order holds them now, so a change may take them again), without the
// order's units when the opener set the partner-quantity flag (an order with a parent holds
// none yet). The quantity starts at the order's units.
std::vector<PartnerRow> PartnerRows(const CLinkOrderInfo& order);

// The partner section shows for a closing order whose first partner names a real position: a
// contract key that is neither empty nor "DUMMY-0".
bool ShowsPartners(const CLinkOrderInfo& order);

// The first partner rule that refuses the typed quantities, checked row by row: "5020" when a
// row takes more than its remainder; with more than one partner, "7081" when a row takes less
// than the partner's current units (current[i]). Empty when every row passes.
std::string PartnerQuantityError(const std::vector<int32_t>& remainders,
                                 const std::vector<int32_t>& quantities,
                                 const std::vector<int32_t>& current);

// The fields of "order/change/ChangeOrder", in order, from the change block: the price of the
// order's condition (the new one, else the current one; none for a condition without a price),
// the amount of the new units (else the current ones), the expiry code (new, else current) and,
// for code "3", the date and time that go with it.
std::vector<std::pair<std::string, std::string>> ChangeRequestFields(
    const CLinkModifyOrderInfo& change);

// Which rows of the order table take one more pixel when the table is drawn at a font rate:
// the fraction of the scaled row height (in thousandths) added up row by row, a row taking the
// pixel each time the sum reaches 1000.
std::vector<bool> RowsTakingExtraPixel(double fontRate, int32_t rowHeight, int32_t rows);

}  // namespace orderchange
