#pragma once
// The look of every button of the confirmation, receipt and list screens: the pictures 100
// (normal) and 101 (under the pointer), no border, and theme colour 23 for the text under the
// pointer. UI thread only.
//
// Layer: Qt. Built into KXCommonLib over Qt Widgets; model code never includes it.

#include "KXCommonLib/controls/CKXButton.h"

#pragma GCC visibility push(default)

inline constexpr int32_t kDialogButtonImage = 100;
inline constexpr int32_t kDialogButtonHotImage = 101;
inline constexpr int16_t kDialogButtonHotTextColor = 23;

void ApplyDialogButtonLook(CKXButton& button);

#pragma GCC visibility pop
