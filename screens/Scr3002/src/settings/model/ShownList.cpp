// The shown list's lookups and the bookkeeping of a series deleted on the chart.

#include "Scr3002/settings/ShownList.h"

#include <algorithm>

namespace scr3002 {

int32_t FindJipyo(const std::vector<int32_t>& shown, int32_t kind) {
    const auto at = std::find(shown.begin(), shown.end(), kind);
    return at == shown.end() ? -1 : static_cast<int32_t>(at - shown.begin());
}

bool IsJipyoInList(const std::vector<int32_t>& shown, int32_t kind) {
    return FindJipyo(shown, kind) >= 0;
}

void RemoveJipyo(std::vector<int32_t>& shown, int32_t kind) {
    const int32_t at = FindJipyo(shown, kind);
    if (at >= 0)
        shown.erase(shown.begin() + at);
}

void OnJipyoDeleted(int32_t kind, int64_t detail, std::vector<int32_t>& shown,
                    ChartSettings& settings) {
    // A detail of -1 stands for the whole indicator; other values are the period of one average
    // line.
    if (detail == -1) {
        RemoveJipyo(shown, kind);
        return;
    }
    MaFamily* family = nullptr;
    size_t first = 0;
    if (kind == 70) {
        family = &settings.ma;
    } else if (kind == 71) {
        family = &settings.ma;
        // Price and volume averages share one array: slots 0 to 5 belong to kind 70, slots 6 to 11
        // to kind 71.
        first = 6;
    } else if (kind == 73) {
        family = &settings.ema;
    }
    if (family == nullptr)
        return;
    // Switches off the first slot whose period matches and keeps the period itself. With kind 71
    // and detail 25, slots 6 to 11 are compared with 25.
    for (size_t i = first; i < first + 6; ++i) {
        if (family->period[i] == detail) {
            family->used[i] = 0;
            return;
        }
    }
}

}  // namespace scr3002
