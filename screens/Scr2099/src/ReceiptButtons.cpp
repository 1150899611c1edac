/*
 * Maps the button type to two buttons by exact text match; the result always has two entries, so a
 * lone button is paired with a hidden one.
 */
#include "ReceiptButtons.h"

std::array<ReceiptButton, 2> ReceiptButtonsFor(const std::string& buttonType) {
    if (buttonType == "1")
        return {ReceiptButton{"約定照会へ", 3006, true}, ReceiptButton{"", -1, false}};
    if (buttonType == "2")
        return {ReceiptButton{"約定照会へ", 3006, true}, ReceiptButton{"建玉一覧へ", 3004, true}};
    if (buttonType == "3")
        return {ReceiptButton{"注文一覧へ", 3003, true}, ReceiptButton{"注文履歴へ", 3005, true}};
    return {ReceiptButton{"注文一覧へ", 3003, true}, ReceiptButton{"建玉一覧へ", 3004, true}};
}
