#pragma once
// How a price button shows a live price: the price text split into a small head, two big digits
// and a small tail, the direction of the last change, and the layout kind of a currency pair.
// Plain text arithmetic; CKXButton (CKXButton.h) draws the result.
//
// Layer: model. Qt-free, built into KXCommonLib-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <string>
#include <string_view>

#pragma GCC visibility push(default)

struct PriceParts {
    std::string head;  // drawn small, before the big digits
    std::string big;   // the two digits that change most, drawn large
    std::string tail;  // drawn small after them
    friend bool operator==(const PriceParts&, const PriceParts&) = default;
};

// 1 for the yen pairs whose price ends in one pip digit ("USD/JPY", "EUR/JPY", "AUD/JPY",
// "USK/JPY", "EUK/JPY", "AUK/JPY", "GBK/JPY", "CNH/JPY", trimmed), 0 for every other text.
int32_t PriceLayoutKind(std::string_view currencyPair);

// +1 when newText reads greater than oldText, -1 when smaller, 0 when equal or when either is
// empty. Thousands separators are ignored; a text that does not read as a number counts as 0.
int32_t PriceDirection(std::string_view oldText, std::string_view newText);

// Splits a price text (already with thousands separators) into its parts. A text without "."
// gives three empty parts. Layout kind 1: the tail is the last character and tailLength becomes
// 1. Layout kind 0: the tail is the last tailLength characters, or stays as it was when
// tailLength is 0. The big part is the two characters before the tail and the head the rest.
// A text shorter than that gives its characters to the tail first, then to the big part; no
// part is ever given more characters than the text has.
void SplitPriceText(std::string_view text, int32_t layoutKind, int32_t& tailLength,
                    PriceParts& parts);

#pragma GCC visibility pop
