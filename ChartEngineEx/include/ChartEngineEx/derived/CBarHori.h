#pragma once
// CBarHori: chart style 7 of a series object, the volume-by-price series (indicator kind 21:
// upper bound, lower bound, share in hundredths of a percent and volume per band) drawn as
// horizontal bars from the left edge of a price pane, on that pane's price scale (linear or
// logarithmic, upright or reversed), with the band lookup and the five data-window rows of the
// band under the cursor.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <cstdint>

#include "ChartEngineEx/seams/CSearchData.h"
#include "platform/ui/DrawingContext.h"

#pragma GCC visibility push(default)

class CDrawObject;

class CBarHori {
public:
    // Draws the bars of owner's band series into rc: nothing with fewer than 5 bands; a band of
    // share 0 draws neither bar nor label.
    static void DrawHBar(const CDrawObject& owner, platform::ui::Rect rc,
                         platform::ui::DrawingContext& dc);
    // The band under pt.y: its index, P1 when none holds it, 0 when P1 is 0 or less, -1 when the
    // logarithmic range is empty.
    static int32_t GetSearchIndexMeamul(const CDrawObject& owner, platform::ui::Point pt,
                                        platform::ui::Rect rc);
    // Appends the five rows of the band under pt.y ("価格帯別出来高", "高価格", "低価格",
    // "出来高比率", "出来高量").
    static void GetSearchInfoMeamul(const CDrawObject& owner, platform::ui::Point pt,
                                    platform::ui::Rect rc, CSearchDataList* rows);
};

#pragma GCC visibility pop
