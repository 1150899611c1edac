#pragma once
// The arithmetic behind the order forms' spin buttons and choice lists, apart from the
// controls so it can be tested without a screen (OrderFormHelpers.h wires it to the controls).
//
// Quantities are whole lots from kMinOrderQty to kMaxOrderQty; every step result is held in
// that range. Prices step by the product's tick.
//
// Layer: model. Qt-free, built into KXBizManager-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KXBizManager/master/MasterInfo.h"

#pragma GCC visibility push(default)

inline constexpr int32_t kMinOrderQty = 1;
inline constexpr int32_t kMaxOrderQty = 99999;

// 1 for v <= 0, 99999 for v >= 100000, else v.
int32_t ClampOrderQty(int64_t value);

// The price one step up (delta >= 0) or down (delta < 0) from the text's number:
// - product given: step = its tickPriceValue, shown with its priceDecimals;
// - no product: the text's own decimals d (characters after the first '.'), step = 10^-d; a
//   result longer than maxLength gives the text unchanged.
// A value of 0 or less does not step down.
std::string StepPriceText(const std::string& text, const tagMASTER_INFO* product, int32_t delta,
                          int32_t maxLength);

// The order quantity one step from value:
// - mode <= 0: plus step values[index] (up: value + s; down: value - s, 1 when value <= 0);
// - mode 1: multiply factors[index] (up: value * f; down: value / f, 1 when value <= 0, the
//   value unchanged when f is 0);
// - any other mode, or an index outside the chosen list: the value unchanged.
// The result is always clamped (ClampOrderQty).
int32_t StepOrderQty(int64_t value, int32_t delta, int32_t mode, int32_t index,
                     const std::vector<int32_t>& plusValues,
                     const std::vector<int32_t>& multiplyValues);

// One entry of the screen-choice file: "label:value". None without a ':'; the value is the
// leading integer of the part after the first ':'.
struct ScreenChoice {
    std::string label;
    int32_t value = 0;
};
std::optional<ScreenChoice> ParseScreenChoice(std::string_view entry);

// The expiry date code "%d%02d%02d".
std::string DateCodeText(int32_t year, int32_t month, int32_t day);

#pragma GCC visibility pop
