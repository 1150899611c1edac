// A pane's quote box (CurrentPricePart.h).

#include "ChartEngineEx/canvas/CurrentPricePart.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawingContext.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace curpricepart {

namespace {

// Blanks in front up to width, the width counted in CP932 bytes as the box's columns are.
std::string PadLeft(const std::string& text, std::size_t width) {
    // The text is UTF-8, where a Japanese character usually takes three bytes, but two in CP932,
    // which matches its two columns. "12.5" padded to 7 gets three blanks. Text that is already
    // wide enough comes back uncut, and the test also keeps the unsigned subtraction from
    // wrapping.
    const std::size_t bytes = platform::Utf8ToCp932Lossy(text).size();
    return bytes >= width ? text : std::string(width - bytes, ' ') + text;
}

}  // namespace

// Works back from the price and the change to the base price, and gives the change as a percentage
// of it. In the falling states the change is added, so it counts as a magnitude: price 950, state
// 5 and change 50 give base 1000 and 5.0, without a minus sign. Price 1050 in state 1 gives the
// same.
float QuoteBoxPercent(int32_t price, int32_t state, int32_t change) {
    int64_t base = 0;
    switch (state) {
        case 0:
        case 3:
            return 0.0f;
        case 1:
        case 2:
        case 6:
        case 7:
            // Widened to 64 bits first, so that extreme prices cannot overflow the subtraction.
            base = static_cast<int64_t>(price) - change;
            break;
        default:
            base = static_cast<int64_t>(price) + change;
            break;
    }
    // No base, no percentage: this keeps the division below from dividing by zero.
    if (base == 0) {
        return 0.0f;
    }
    return static_cast<float>(static_cast<double>(change) / static_cast<double>(base) * 100.0);
}

void DrawCurrentPricePart(const CRegionCanvas& pane, platform::ui::DrawingContext& dc,
                          const Rect& rect) {
    // Stands in for a pane without properties, so the code below needs no further null tests.
    static const CProperties kDefaults;
    const CProperties& o = pane.m_pProperties != nullptr ? *pane.m_pProperties : kDefaults;
    const int32_t state = pane.m_nCurState;
    // The states are grouped as in QuoteBoxPercent; a state moved there has to move here as well,
    // or colour and percentage disagree.
    const platform::ui::ColorRef ground =
        state == 1 || state == 2 || state == 6 || state == 7 ? platform::ui::Rgb(204, 0, 0)
        : state == 0 || state == 3                           ? platform::ui::Rgb(45, 146, 55)
                                                             : platform::ui::Rgb(71, 111, 202);
    // The font, colours, pen and brush set below are not put back by hand; that is left to this
    // scope object.
    platform::ui::ScopedDrawingState saved(dc);
    platform::ui::LogicalFont font = platform::ui::LogicalFont::fromPoints("굴림", o.m_nFontSize);
    font.pitchAndFamily = 0x01;  // fixed pitch
    dc.selectFont(font);
    const int32_t height = o.m_nFontSize + 6 + 6;
    const Rect box{rect.left, rect.top + 2, rect.right, rect.top + 2 + height};
    dc.fillRect(box, ground);
    dc.drawEdge(box, platform::ui::Edge::Raised, platform::ui::EdgeSides::All);
    dc.setTextColor(platform::ui::Rgb(255, 255, 255));
    dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);

    // The columns are made with blanks, which line up only in a fixed-pitch font.
    const std::string first = "  " + pane.m_strKey + PadLeft(pane.m_strCurPriceText2, 13) +
                              PadLeft(chartmarks::PriceText(pane.m_lCurPrice, o), 9);
    dc.textOut({box.left + 2, box.top + 2}, first);
    // The symbol's reference x. The text starts 2 pixels inside the box, so this lies 7 pixels
    // past its end: left 10 and width 150 give 169, the text ending at 162.
    const int32_t x0 = box.left + dc.textExtent(first).cx + 9;
    const int32_t t = box.top;
    std::vector<Point> symbol;
    // States 1 and 6 get an arrow up, 2 and 7 a triangle up, 4 and 8 an arrow down, 5 and 9 a
    // triangle down.
    if (state == 1 || state == 6) {
        symbol = {{x0 - 2, t + 12}, {x0 - 2, t + 7}, {x0 - 5, t + 7},  {x0, t + 1},
                  {x0 + 6, t + 7},  {x0 + 3, t + 7}, {x0 + 3, t + 12}, {x0 - 2, t + 12}};
    } else if (state == 2 || state == 7) {
        symbol = {{x0 - 4, t + 11}, {x0, t + 1}, {x0 + 5, t + 11}, {x0 - 6, t + 11}};
    } else if (state == 4 || state == 8) {
        symbol = {{x0 - 2, t + 3}, {x0 - 2, t + 7}, {x0 - 4, t + 7}, {x0, t + 12},
                  {x0 + 5, t + 7}, {x0 + 3, t + 7}, {x0 + 3, t + 3}, {x0 - 3, t + 3}};
    } else if (state == 5 || state == 9) {
        symbol = {{x0 - 3, t + 3}, {x0, t + 12}, {x0 + 5, t + 3}, {x0 - 4, t + 3}};
    }
    // Other states have no symbol, but the second text still starts at x0 + 17, so the gap stays.
    if (!symbol.empty()) {
        dc.selectPen(platform::ui::Pen::none());
        dc.selectBrush(platform::ui::Brush::solid(platform::ui::Rgb(255, 255, 255)));
        dc.polygon(symbol.data(), symbol.size());
    }
    char percent[64];
    std::snprintf(percent, sizeof percent, " (%.2f%%)",
                  static_cast<double>(QuoteBoxPercent(pane.m_lCurPrice, state, pane.m_lCurChange)));
    std::string text = PadLeft(chartmarks::PriceText(pane.m_lCurChange, o), 7) + percent +
                       PadLeft(chartmarks::AddComma(std::to_string(pane.m_lCurVolume)), 11) + "株";
    // A reference of 0 would divide by zero, and 99999999 is likewise treated as no reference.
    // Volume 500 against 20000 shows 2.50%.
    if (pane.m_lCurReference != 0 && pane.m_lCurReference != 99999999) {
        char share[64];
        std::snprintf(share, sizeof share, " (%.2f%%)",
                      static_cast<double>(pane.m_lCurVolume) / pane.m_lCurReference * 100.0);
        text += share;
    }
    dc.textOut({x0 + 17, box.top + 2}, text);
}

}  // namespace curpricepart
