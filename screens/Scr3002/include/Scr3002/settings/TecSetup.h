// The technical settings dialog's rules that need no window: which series each of its two
// selector pages lists, the display name of a kind, and how the marks of the two pages become
// the list of series shown on the chart.
//
// Qt-free; no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Scr3002/settings/ChartSettings.h"

namespace scr3002 {

// "インジケータ１": the price chart, the moving average and the indicators drawn over the price.
inline constexpr std::array<int32_t, 12> kIndicator1Kinds = {0,  2,  21, 13, 31, 14,
                                                             29, 17, 8,  73, 74, 75};
// "インジケータ2": the indicators drawn in panes of their own.
inline constexpr std::array<int32_t, 30> kIndicator2Kinds = {
    36, 41, 38, 19, 20, 12, 11, 10, 32, 52, 28, 15, 30, 26, 18,
    34, 35, 50, 39, 24, 16, 40, 27, 33, 25, 1,  56, 57, 60, 72};

// Whether a kind is drawn over the price series (the chart marks it in the price pane).
bool IsOverlayKind(int32_t kind);

// The display name of a kind: the price chart's name for 0, the moving-average name for 2,
// otherwise the name of the first of the loaded indicator records with that kind; empty when none.
std::string GetJipyoName(const ChartSettings& loaded, int32_t kind);

// The kind a display name names (the inverse of GetJipyoName, first match); -1 when none.
int32_t KindOfJipyoName(const ChartSettings& loaded, const std::string& name);

// The shown list after the dialog's OK or apply. `marked1` are the marked kinds of the first page
// in list order (the price chart among them); `marked2` those of the second page, or nothing when
// that page was never opened. The first page's kinds lead in list order; of the second page's
// kinds, an unmarked one leaves the list, a marked one that was shown keeps its place and a newly
// marked one goes to the end. Kinds neither page lists stay where they were.
std::vector<int32_t> MergeShownMarks(const std::vector<int32_t>& shown,
                                     const std::vector<int32_t>& marked1,
                                     const std::optional<std::vector<int32_t>>& marked2);

}  // namespace scr3002
