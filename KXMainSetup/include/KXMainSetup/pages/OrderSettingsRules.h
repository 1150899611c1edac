#pragma once
// The order settings page's rules that need no window: the maximum quantity of a split order,
// the settlement designation's combo index and account value, and the quantity-button rows.
//
// Layer: model. Qt-free, built into KXMainSetup-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma GCC visibility push(default)

inline constexpr int32_t kMassOrderMinQty = 1;
inline constexpr int32_t kMassOrderMaxQty = 99999;

// The quantity text as C's atoi reads it (leading digits; 0 without any).
int32_t QuantityValue(std::string_view text);

// True when the maximum quantity may be saved: at least 1 while split orders are used, and
// never above 99999 (checked or not).
bool IsMassOrderQtyAccepted(bool splitOrdersUsed, std::string_view quantityText);

// The settlement combo: index 0 "不可(オートネッティング)" is the account value "1" (automatic
// netting), index 1 "可能(建玉指定決済)" the value "0".
std::string SettlementValueOfIndex(int32_t index);
int32_t SettlementIndexOfFifo(std::string_view isFifo);

// One row of the quantity-button grid read back: the use check (a non-zero number) and one value
// per existing button (each cell's leading number).
struct QtyButtonRow {
    bool used = false;
    std::vector<int32_t> values;
};
QtyButtonRow ReadQtyButtonRow(std::string_view useCell, const std::vector<std::string>& cells);

#pragma GCC visibility pop
