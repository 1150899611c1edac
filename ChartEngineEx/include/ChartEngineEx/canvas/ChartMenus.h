#pragma once
// The chart window's menus as tables: the chart menu (5039), the derived charts' menus
// (5041-5047), the tooltip-and-cross menu of display style 2 (5049), the order mark's menu
// (8016) and the position mark's menu (8017). LoadChartMenu builds a fresh menu model from a
// table each time; the context menu then checks, enables, renames and removes items in it.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#include "platform/ui/MenuModel.h"

#pragma GCC visibility push(default)

namespace chartmenus {

inline constexpr int32_t kChartMenu = 5039;
inline constexpr int32_t kDisplayStyle2Menu = 5049;
inline constexpr int32_t kOrderMarkMenu = 8016;
inline constexpr int32_t kPositionMarkMenu = 8017;

// The menu of the resource id, its items as one pop-up's items (empty for an unknown id).
platform::ui::MenuModel LoadChartMenu(int32_t id);
// The derived chart's menu id by its style id (1005-1012); 0 for another style.
int32_t DerivedChartMenu(int32_t style);

}  // namespace chartmenus

#pragma GCC visibility pop
