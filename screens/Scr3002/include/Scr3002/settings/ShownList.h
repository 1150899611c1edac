// The list of kinds shown on the chart and what happens to it, and to the moving-average lines,
// when the user deletes an indicator on the chart window.
//
// Qt-free; the form keeps the list and the lines.
#pragma once

#include <cstdint>
#include <vector>

#include "Scr3002/settings/ChartSettings.h"

namespace scr3002 {

// The position of the first entry of a kind, or -1.
int32_t FindJipyo(const std::vector<int32_t>& shown, int32_t kind);
bool IsJipyoInList(const std::vector<int32_t>& shown, int32_t kind);
// Removes the first entry of a kind (a kind listed twice keeps its second entry).
void RemoveJipyo(std::vector<int32_t>& shown, int32_t kind);

// The chart window deleted a series: `detail` -1 takes the kind off the shown list; otherwise
// kind 70 (price average), 71 (volume average) or 73 (exponential average) names the period of
// the deleted line, and the first line of that family with that period is no longer used.
// Unknown kinds and periods change nothing.
void OnJipyoDeleted(int32_t kind, int64_t detail, std::vector<int32_t>& shown,
                    ChartSettings& settings);

}  // namespace scr3002
