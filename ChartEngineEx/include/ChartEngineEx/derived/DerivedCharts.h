#pragma once
// The Kagi and swing chart (1010, 1011), the zigzag chart (1009), the point-and-figure chart
// (1007) and the three-line-break chart (1008): each draws its own frame, price scales, marks,
// time strip and title (DerivedFrame.h) from its derived series and answers the data window from
// the same walk it draws.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <string>

#include "ChartEngineEx/derived/CDerivedChart.h"

#pragma GCC visibility push(default)

// Kagi (1010) and swing (1011): turning points joined by steps, each step as wide as the
// others. The Kagi line changes colour where a move passes the extreme two points back and marks
// the middle of every stroke; the swing line is drawn in the up colour alone.
class CKakiSwing final : public CDerivedChart {
public:
    void ChangeData() override;
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the first turning point at or right of pt.x; always 0.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    int32_t DoDlgProp() override;
    bool IsSwing() const;
    // "KAKIチャート ( 値幅: P1 )" or "SWINGチャート ( 値幅: P1 )".
    std::string Title() const;
};

// Zigzag (1009): a line through the turning points, each leg as wide as its share of the path's
// price length.
class CZigZag final : public CDerivedChart {
public:
    void ChangeData() override;
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the turning point nearest pt.x; always 0.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    int32_t DoDlgProp() override;
    // "ジグザグ ( 転換率 : 5.00% )".
    std::string Title() const;
};

// Point and figure (1007): columns of X (rising) and O (falling) boxes worked out from the
// source's closes at every drawing (derived::PointFigureColumns); it ignores real-time data.
class CPf final : public CDerivedChart {
public:
    void SetPfInfo(int32_t reversal, int32_t boxSize);
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the column under pt; the column's newest slot, -1 when none, 0 without data.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    // Sets P1 to the reversal and P2 to 0 (automatic box) before copying.
    DALLPROPNPARAM GetAllPropNParam() override;
    int32_t DoDlgProp() override;

    int32_t m_nBox = 0;         // the box size of the last drawing
    int32_t m_nColumnCnt = 50;  // the column widths of the last drawing (at least 50)
    int32_t m_nBoxSize = 0;     // the setting; 0 = automatic
    int32_t m_nReversal = 3;
};

// Three-line break (1008): rising lines framed and falling lines filled, one line per slot of
// a fixed count of slots (derived::ThreeLineBreak); it ignores real-time data.
class CSamsun final : public CDerivedChart {
public:
    // Draws the lines; always 0 (as the holder ignores it).
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Rows of the line under pt: the slot that completed it, -1 when none.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    int32_t DoDlgProp() override;

    int32_t m_nLineSlots = 120;
    int32_t m_nSlotWidth = 0;
};

#pragma GCC visibility pop
