#pragma once

#include <cstdint>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// Which of a currency pair's two chart request codes is meant: kind 0 is the pair's first
// request code (trade prices), kind 1 its second (quote prices).
enum PriceKindEnum : int32_t {
    PRICE_KIND_TRADE = 0,
    PRICE_KIND_QUOTE = 1,
};

}  // namespace kxl

#pragma GCC visibility pop
