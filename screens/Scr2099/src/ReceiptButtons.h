#pragma once
// Which two list screens an order receipt leads to, by the opener's ORDER_RECEPTYON_BTN_TYPE:
//   "1"  "約定照会へ" (3006) alone (an all-settlement)
//   "2"  "約定照会へ" (3006) and "建玉一覧へ" (3004) (streaming and quick orders, netting)
//   "3"  "注文一覧へ" (3003) and "注文履歴へ" (3005) (cancels)
//   any other value, also none: "注文一覧へ" (3003) and "建玉一覧へ" (3004).
// Plain logic, any thread.

#include <array>
#include <cstdint>
#include <string>

struct ReceiptButton {
    std::string text;
    int32_t target = -1;  // the screen number the opener brings forward; -1: none
    bool shown = true;
};

std::array<ReceiptButton, 2> ReceiptButtonsFor(const std::string& buttonType);
