#pragma once
// Which entries of the menu definition the settings dialog lists, and which one it selects.
//
// The settings commands are the menu records numbered 6000 to 7000 (inclusive); of those, the
// records of kind "M" become entries of the page list, in file order. The leverage entry 6012 is
// left out for an account of the corporate margin group "MARGIN01". The entry whose number is
// the page the dialog was opened with is selected (the last one when the number repeats); none
// when no entry has it.
//
// Layer: model. Qt-free, built into KXMainSetup-base and tested under the sanitizer build; it
// includes no Qt header and no header of the Qt layer.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "KXCommonLib/menus/MenuRecord.h"

#pragma GCC visibility push(default)

inline constexpr int32_t kFirstSetupMenuId = 6000;
inline constexpr int32_t kLastSetupMenuId = 7000;
inline constexpr int32_t kLeverageSetupMenuId = 6012;
inline constexpr std::string_view kCorporateMarginGroup = "MARGIN01";

struct SetupPageList {
    std::vector<const tagMENU_INFO*> entries;  // in file order
    int32_t selected = -1;                     // index into entries; -1 none
};

SetupPageList ChooseSetupPages(const std::vector<std::unique_ptr<tagMENU_INFO>>& records,
                               std::string_view marginGroupId, int32_t currentPageId);

#pragma GCC visibility pop
