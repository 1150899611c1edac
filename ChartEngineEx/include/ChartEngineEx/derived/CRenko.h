#pragma once
// CRenko: the Renko chart (derived style 1012) that replaces the main pane's time chart by a row
// of equal bricks. It owns its derived series (CDataCell::MakeRenko), draws its frame, price
// scales, bricks, time strip, title and time labels through a DrawingContext, and answers the
// data window with the date and close of the brick column under the cursor.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <string>

#include "ChartEngineEx/derived/CDerivedChart.h"

#pragma GCC visibility push(default)

class CRenko final : public CDerivedChart {
public:
    CRenko();
    ~CRenko() override;

    // Rebuilds the bricks from the source (a real-time update).
    void ChangeData() override;
    // Draws the whole chart into rc: 1 when bricks were drawn, else 0.
    int32_t DrawChart(platform::ui::Rect rc, platform::ui::DrawingContext* dc) override;
    // Appends the date and close rows of the brick column under pt; always 0.
    int32_t GetSearchInfo(CSearchDataList* rows, platform::ui::Point pt,
                          platform::ui::Rect rc) override;
    // The brick size and colours through the dialog kRenkoSet; after OK the bricks are rebuilt
    // with the new size.
    int32_t DoDlgProp() override;

    // The title written above the bricks ("Renkoチャート ( 値幅: " and P1).
    std::string Title() const;

private:
    struct Layout;
    bool MakeLayout(platform::ui::Rect rc, Layout& layout) const;
};

#pragma GCC visibility pop
