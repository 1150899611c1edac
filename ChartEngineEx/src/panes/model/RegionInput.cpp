// What a pane answers the chart window's input besides the hit tests of CRegionCanvas.cpp: the
// signal marks under the pointer and the re-fit of a stored regression or division tool.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

// Returns the mark's own non-zero code from the object that was hit, unchanged, or 0 when no
// visible object has a mark under pt.
int32_t CRegionCanvas::IsSignalSeletedDrawObject(platform::ui::Point pt) {
    const platform::ui::Rect rect = GetCalcuRegionRect();
    // The key table's walk, as the series hit test: the lowest key with a mark under pt wins.
    CMapIntToOb::Position position = m_mapDrawObject.GetStartPosition();
    while (position) {
        int32_t key = 0;
        void* entry = nullptr;
        m_mapDrawObject.GetNextAssoc(position, key, entry);
        auto* object = static_cast<CDrawObject*>(entry);
        if (object == nullptr || object->m_bShow == 0) {
            continue;
        }
        const int32_t hit = object->IsSignalSeletedDrawObject(rect, pt);
        if (hit != 0) {
            return hit;
        }
    }
    return 0;
}

// Reads the pane's prices for a tool of kind 17 to 22 between two bars. A return of 0 leaves
// prices untouched. On 1, prices[0] and prices[1] are filled, and prices[2] is written just for
// kinds 18 to 20, so a caller must not expect a new third price from the others.
int32_t CRegionCanvas::UpdateTransJapanPoint2(int32_t kind, int32_t bar1, int32_t bar2,
                                              std::array<int32_t, 3>& prices) const {
    if (kind < 17 || kind > 22) {
        return 0;
    }
    CDrawObject* candle = GetCandleDrawObject();
    CDataCell* cell = candle != nullptr ? candle->GetDataCell() : nullptr;
    if (cell == nullptr || m_fDrawXScale <= 0.0f || m_nDrawCount < 1 || bar1 < 0 || bar2 < 0) {
        return 0;
    }
    if (m_pProperties != nullptr && m_pProperties->m_bEquiVolume != 0) {
        return 0;
    }
    const int32_t n =
        m_pMainTimeData != nullptr ? m_pMainTimeData->GetDataCnt() : cell->GetDataCnt();
    const int32_t newest = std::max(bar1, bar2);
    const int32_t span = std::abs(bar1 - bar2);
    // Bars count from the oldest and cell positions from the newest, so the range is turned round.
    // With n 100 and bars 80 and 90, s is 9 and c is 11. An end beyond the data is cut off: bars
    // 95 and 105 give s 0 and c 5, which is bars 95 to 99.
    int32_t s = std::max(n - 1 - newest, 0);
    int32_t c = n - 1 - newest > 0 ? span + 1 : span + n - newest;
    const int32_t blanks = m_pMainTimeData != nullptr ? m_pMainTimeData->GetFeedBlankCnt() : 0;
    // Feed blanks fill the first positions and hold no values, so the range starts behind them: s
    // 0, c 11 and 3 blanks become s 3, c 8.
    if (blanks > 0 && s < blanks) {
        c -= blanks - s;
        s = blanks;
    }
    const CLocationUtil util(GetRealRegionRect());
    const int32_t max = GetMax();
    const int32_t min = GetMin();
    // A mask of 0 counts as 1, which also keeps the division below from failing. Pane mask 100
    // over series mask 10 turns a value of 25 into 250.
    const int32_t paneMask = GetMask() != 0 ? GetMask() : 1;
    const int32_t seriesMask = candle->GetMask() != 0 ? candle->GetMask() : 1;
    const double factor = static_cast<double>(paneMask) / seriesMask;
    const float yScale = GetYScale();
    const int32_t log = GetLogFlag();
    const int32_t reverse = GetReverseUse();
    // A value as the pane shows it: onto its row and back to the right scale's price.
    auto shown = [&](int32_t value) {
        const int32_t y =
            util.ValueToY(static_cast<int32_t>(value * factor), max, min, yScale, log, reverse);
        return util.YToValue(y, max, min, yScale, log, reverse);
    };
    if (kind >= 21) {
        prices[0] = shown(cell->GetMax(1, c, s));
        prices[1] = shown(cell->GetMin(1, c, s));
        return 1;
    }
    int32_t older = 0;
    int32_t newer = 0;
    const int32_t outer = cell->GetLRTBound(c, s, older, newer, kind - 17);
    // prices[0] belongs to bar1 and prices[1] to bar2, whichever was drawn first. The lower bar
    // number is the earlier end, so the two results are swapped when bar1 is the later one.
    prices[bar1 <= bar2 ? 0 : 1] = shown(older);
    prices[bar1 <= bar2 ? 1 : 0] = shown(newer);
    if (kind >= 18) {
        prices[2] = shown(outer);
    }
    return 1;
}

void CRegionCanvas::GetSearchInfo(int32_t position, platform::ui::Point /*pt*/,
                                  CSearchDataList* rows) {
    if (rows == nullptr) {
        return;
    }
    // Follows the order list instead of the key table's walk, so the rows come in that order.
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        const CDrawObject* object = GetDrawObject(key);
        if (object != nullptr && object->m_bShow != 0) {
            object->GetSearchInfo(position, rows);
        }
    }
}

void CRegionCanvas::GetSearchInfoList(CSearchDataList* columns) {
    if (columns == nullptr) {
        return;
    }
    // Same order and same visibility test as GetSearchInfo. The two must stay alike, or columns
    // and row records would no longer line up.
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        const CDrawObject* object = GetDrawObject(key);
        if (object != nullptr && object->m_bShow != 0) {
            object->GetSearchInfoList(columns);
        }
    }
}
