#pragma once
// CBar: the bar style of a series (chart style id 3): volume bars plain or coloured by a
// rise/fall condition against the price series, oscillator bars about a zero line, and three
// values side by side per slot (bar style 2); with selection squares and a hit test.
//
// Rules:
// - Layouts by pane width W over n slots: narrow up to 4 pixels a slot (coloured bars become
//   1-pixel lines), wide above; above 20 pixels a slot every bar is 20 wide and centred.
// - Plain bars merge the slots of one pixel column into one fill, the tallest of them.
// - Colouring conditions (the line count of the line records): 1 close, 2 high, 3 volume
//   against the previous bar, 4 close against the same bar's open; equal values take the flat
//   colour only when line record 0's thickness is not 1.
// - 3D faces: the front face is 4/5 of the bar, the faces half the depth high, 1 to 10 pixels,
//   in the colour halved (grey 127 when that is black).
//
// Layer: model. Qt-free, built into ChartEngineEx-base; draws only through DrawingContext.

#include <cstdint>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CDrawObject;

class CBar {
public:
    CBar() = default;
    virtual ~CBar() = default;

    void SetBarInit(CDrawObject* owner) { m_pDrawObject = owner; }
    CDrawObject* GetDrawObject() const { return m_pDrawObject; }

    void DrawBar(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc);
    void DrawBarStyle0(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc);
    void DrawBarStyle3(const platform::ui::Rect& pane, platform::ui::DrawingContext* dc);
    static void Draw3DBar(platform::ui::DrawingContext* dc, int32_t l, int32_t t, int32_t r,
                          int32_t b, uint32_t colour, int32_t threeD);
    static void Draw3DBarForFast(platform::ui::DrawingContext* dc, int32_t l, int32_t t, int32_t r,
                                 int32_t b, uint32_t colour, int32_t threeD);
    void ActivateBar(platform::ui::DrawingContext* dc, const platform::ui::Rect& pane);
    int32_t IsSelectedBar(const platform::ui::Rect& pane, platform::ui::Point pt);
    static int32_t PtIn3DBar(int32_t l, int32_t y, int32_t r, int32_t yb, platform::ui::Point pt);

    // The shade of the 3D faces.
    static uint32_t ShadeOf(uint32_t colour);

private:
    CDrawObject* m_pDrawObject = nullptr;
};

#pragma GCC visibility pop
