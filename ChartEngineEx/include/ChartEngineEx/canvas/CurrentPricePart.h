#pragma once
// A pane's quote box: a coloured strip at the top of the pane with the pane's quote texts, the
// price, an up or down symbol, the change with its percent and the volume in shares ("株"), drawn
// when an owner gave the pane its quote (CCanvasBase::SetCurrentPricePart). Its face, 굴림,
// reaches a font through the face-substitution table like every face the data files name.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#include "platform/ui/Geometry.h"

namespace platform::ui {
class DrawingContext;
}

class CRegionCanvas;

#pragma GCC visibility push(default)

namespace curpricepart {

// The box's change percent: change / (price - change) x 100 for the rising states 1, 2, 6 and
// 7, change / (price + change) x 100 for the falling ones, 0 for 0 and 3 and whenever the
// divisor is 0.
float QuoteBoxPercent(int32_t price, int32_t state, int32_t change);

// Draws the pane's quote box across the top of rect (pane drawing coordinates).
void DrawCurrentPricePart(const CRegionCanvas& pane, platform::ui::DrawingContext& dc,
                          const platform::ui::Rect& rect);

}  // namespace curpricepart

#pragma GCC visibility pop
