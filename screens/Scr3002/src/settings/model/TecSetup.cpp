// The technical settings dialog's window-free rules.

#include "Scr3002/settings/TecSetup.h"

#include <algorithm>

namespace scr3002 {

namespace {

template <typename List>
bool Contains(const List& list, int32_t kind) {
    return std::find(std::begin(list), std::end(list), kind) != std::end(list);
}

}  // namespace

bool IsOverlayKind(int32_t kind) {
    static constexpr int32_t kOverlays[] = {2, 8, 13, 14, 17, 21, 29, 31, 73, 74, 75};
    return Contains(kOverlays, kind);
}

std::string GetJipyoName(const ChartSettings& loaded, int32_t kind) {
    if (kind == 0)
        return loaded.chartName.empty() ? "価格チャート" : loaded.chartName;
    if (kind == 2)
        return loaded.maName.empty() ? "移動平均" : loaded.maName;
    for (const DJIPYOPROP& record : loaded.jipyo) {
        if (record.m_nTag == kind)
            return record.m_strName;
    }
    return {};
}

// Looks names up as GetJipyoName gives them, built-in fallbacks included, so a name shown from
// there leads back to its kind. The chart and the averages win over a record with the same name.
int32_t KindOfJipyoName(const ChartSettings& loaded, const std::string& name) {
    if (name == GetJipyoName(loaded, 0))
        return 0;
    if (name == GetJipyoName(loaded, 2))
        return 2;
    for (const DJIPYOPROP& record : loaded.jipyo) {
        if (record.m_strName == name)
            return record.m_nTag;
    }
    return -1;
}

// Puts marked1 in front, then the surviving shown kinds in their old order, then new kinds from
// marked2. With A in the first set and B in the second, shown {A1, X, B1, B2}, marked1 {A2} and
// marked2 {B2, B3} give {A2, X, B2, B3}.
std::vector<int32_t> MergeShownMarks(const std::vector<int32_t>& shown,
                                     const std::vector<int32_t>& marked1,
                                     const std::optional<std::vector<int32_t>>& marked2) {
    std::vector<int32_t> rest;
    for (int32_t kind : shown) {
        if (Contains(kIndicator1Kinds, kind))
            continue;
        // A missing marked2 leaves the second set as shown, while an empty one removes it.
        if (marked2 && Contains(kIndicator2Kinds, kind) && !Contains(*marked2, kind))
            continue;
        rest.push_back(kind);
    }
    std::vector<int32_t> merged = marked1;
    merged.insert(merged.end(), rest.begin(), rest.end());
    if (marked2) {
        for (int32_t kind : *marked2) {
            if (!Contains(rest, kind))
                merged.push_back(kind);
        }
    }
    return merged;
}

}  // namespace scr3002
