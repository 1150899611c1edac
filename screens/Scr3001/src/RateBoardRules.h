#pragma once
// The rate board's plain rules, without windows: which products the board shows, the texts it
// derives for its grid cells and the arithmetic of the panel display's layout.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/master/MasterInfo.h"

namespace rateboard {

// The pairs the board never shows, in any display.
bool IsExcludedPair(std::string_view currencyPair);

// The board products: the user's products in display order without the excluded pairs and
// without null entries. A null list gives none.
std::vector<const tagMASTER_INFO*> BoardProducts(const MasterInfoList* userProducts);

// The previous-day swap point shown for a product: the master record's swap text cut two
// characters after its "." (cut, not rounded); "-" without a record or with an empty text.
std::string SwapText(const tagMASTER_INFO* product);

// The change of a price against the text the cell held before: new - old printed with "%f"
// when the old text reads as a non-zero number, otherwise "0" (an empty or non-numeric old
// text, so a first price shows no arrow).
std::string PriceChange(std::string_view oldText, std::string_view newText);

// The tick arrow of a change: "↑" above 0, "↓" below 0, else empty.
std::string TickArrow(std::string_view change);

// The panel display's grid: panels placed left to right, `perRow` to a row.
struct PanelGrid {
    int32_t columnsUsed = 0;  // perRow when there are at least perRow panels, else the count
    int32_t rowsUsed = 0;     // full rows plus one for a remainder
};
// perRow below 1 counts as 1.
PanelGrid PanelGridOf(int32_t panelCount, int32_t perRow);

// Row and column of panel k.
struct PanelCell {
    int32_t row = 0;
    int32_t column = 0;
};
inline PanelCell PanelCellOf(int32_t index, int32_t perRow) {
    const int32_t c = perRow < 1 ? 1 : perRow;
    return {index / c, index % c};
}

}  // namespace rateboard
