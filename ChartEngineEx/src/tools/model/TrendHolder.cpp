// The tool list of a tool holder (CTrend): appending, removing and finding records.

#include <algorithm>

#include "ChartEngineEx/panes/CRegionCanvas.h"

// Keeps a list of owned drawing-tool records and identifies each one by its raw address. Appending
// takes ownership and hands that address back as the position; finding and removing compare it
// without dereferencing. Removal or clearing drops the list's ownership, so callers must discard
// positions they kept.
CTrend::TrendPos CTrend::AppendTrend(std::unique_ptr<CTrendInfo> info) {
    if (!info)
        return nullptr;
    m_listTrend.push_back(std::move(info));
    return m_listTrend.back().get();
}

int32_t CTrend::RemoveTrend(TrendPos pos) {
    if (pos == nullptr)
        return 0;
    const auto it = std::find_if(m_listTrend.begin(), m_listTrend.end(),
                                 [pos](const auto& record) { return record.get() == pos; });
    if (it == m_listTrend.end())
        return 0;
    m_listTrend.erase(it);
    return 1;
}

void CTrend::RemoveTrendAll() {
    m_listTrend.clear();
}

bool CTrend::HasTrend(TrendPos pos) const {
    if (pos == nullptr)
        return false;
    return std::any_of(m_listTrend.begin(), m_listTrend.end(),
                       [pos](const auto& record) { return record.get() == pos; });
}
