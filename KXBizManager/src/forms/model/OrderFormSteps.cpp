/*
 * Steps an order form's price or quantity, splits a labelled choice and writes a date code. The
 * functions keep no state between calls, and both directions of a quantity step end in
 * ClampOrderQty or in kMinOrderQty.
 */
#include "KXBizManager/forms/OrderFormSteps.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "format/model/NumberText.h"
#include "platform/core/Text.h"

// The limits are compared in 64 bits before the cast, so a large value stops at kMaxOrderQty
// instead of wrapping; zero and below give kMinOrderQty.
int32_t ClampOrderQty(int64_t value) {
    if (value <= 0) {
        return kMinOrderQty;
    }
    if (value >= int64_t{kMaxOrderQty} + 1) {
        return kMaxOrderQty;
    }
    return static_cast<int32_t>(value);
}

std::string StepPriceText(const std::string& text, const tagMASTER_INFO* product, int32_t delta,
                          int32_t maxLength) {
    double value = std::strtod(text.c_str(), nullptr);
    double step = 0;
    int32_t decimals = 0;
    if (product != nullptr) {
        step = product->tickPriceValue;
        decimals = product->priceDecimals;
    } else {
        // Without a product the typed decimals set the step: "1.25" has two, so it moves by 0.01,
        // and text without a dot moves by 1.
        const std::size_t dot = text.find('.');
        decimals = dot == std::string::npos ? 0 : static_cast<int32_t>(text.size() - dot - 1);
        step = std::pow(10.0, -decimals);
    }
    if (delta >= 0) {
        value += step;
    } else if (value > 0) {
        value -= step;
    }
    std::string result = bizfmt::FormatFixed(value, decimals);
    // With maxLength 4, "9.99" stepped up to "10.00" no longer fits, so the old text is kept.
    if (product == nullptr && maxLength >= 0 &&
        result.size() > static_cast<std::size_t>(maxLength)) {
        return text;
    }
    return result;
}

int32_t StepOrderQty(int64_t value, int32_t delta, int32_t mode, int32_t index,
                     const std::vector<int32_t>& plusValues,
                     const std::vector<int32_t>& multiplyValues) {
    // value is held well inside 64 bits so the sums and products below cannot overflow.
    constexpr int64_t kLimit = int64_t{1} << 40;
    value = value > kLimit ? kLimit : (value < -kLimit ? -kLimit : value);
    const std::vector<int32_t>* list =
        mode <= 0 ? &plusValues : (mode == 1 ? &multiplyValues : nullptr);
    // A mode above 1 or an index outside the list makes no step; the quantity is only clamped.
    if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
        return ClampOrderQty(value);
    }
    const int64_t s = (*list)[static_cast<std::size_t>(index)];
    if (mode <= 0) {
        if (delta >= 0) {
            return ClampOrderQty(value + s);
        }
        return value > 0 ? ClampOrderQty(value - s) : kMinOrderQty;
    }
    if (delta >= 0) {
        return ClampOrderQty(value * s);
    }
    if (value <= 0) {
        return kMinOrderQty;
    }
    // Integer division drops the remainder, so 25 with a step of 10 gives 2; a zero step must not
    // reach the division.
    return s == 0 ? ClampOrderQty(value) : ClampOrderQty(value / s);
}

std::optional<ScreenChoice> ParseScreenChoice(std::string_view entry) {
    // The first colon splits label from number, so a label cannot hold one; an entry without a
    // colon gives no choice.
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const int64_t value = platform::LeadingInt64(entry.substr(colon + 1));
    ScreenChoice choice;
    choice.label = std::string(entry.substr(0, colon));
    choice.value = value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                   : value < std::numeric_limits<int32_t>::min()
                       ? std::numeric_limits<int32_t>::min()
                       : static_cast<int32_t>(value);
    return choice;
}

std::string DateCodeText(int32_t year, int32_t month, int32_t day) {
    char buffer[48];
    // The year is not padded, month and day are: 2024, 3, 7 gives "20240307".
    std::snprintf(buffer, sizeof buffer, "%d%02d%02d", year, month, day);
    return buffer;
}
