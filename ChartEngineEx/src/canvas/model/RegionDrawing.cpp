/*
 * Paints a chart pane into a work context and copies the finished picture to the window.
 * DrawCharts runs the whole pass in a fixed order of layers, from background and scales through
 * series, titles and marks to the close button, each layer covering what lies below it. The title
 * functions share a text cursor that is carried from one series to the next, so the names flow on
 * and wrap. They also collect the title rectangles in the pane, which have to be there before the
 * marks are drawn. ActivateToggle works apart from that pass and draws one object's selection
 * directly.
 */
#include "ChartEngineEx/canvas/RegionDrawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ChartEngineEx/canvas/CurrentPricePart.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CIndex.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/MulDiv.h"

using platform::ui::DrawingContext;
using platform::ui::Rect;

namespace regiondraw {

namespace {

// The automatic trend lines' data kind.
constexpr int32_t kAutoTrendKind = 74;

// Strips only ASCII blanks; tabs and full-width blanks stay. "  MA5 " has its first other
// character at 2 and its last at 4, so three characters from 2 are kept.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text made only of blanks, or empty text, has no first character; without this exit substr
    // would be given npos and throw.
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Font and background mode for the scope of one text operation.
class TitleScope {
public:
    // selectFont and setBackgroundMode hand back what was set before, and that is what the members
    // keep. The text colour is only read here, since the drawing functions set it for each text.
    TitleScope(DrawingContext& dc, int32_t points)
        : dc_(dc),
          font_(dc.selectFont(TitleFont(points))),
          mode_(dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent)),
          colour_(dc.textColor()) {}
    ~TitleScope() {
        dc_.selectFont(font_);
        dc_.setBackgroundMode(mode_);
        dc_.setTextColor(colour_);
    }
    // A copy would restore the context a second time, possibly after someone else had changed it.
    TitleScope(const TitleScope&) = delete;
    TitleScope& operator=(const TitleScope&) = delete;

private:
    DrawingContext& dc_;
    platform::ui::LogicalFont font_;
    platform::ui::BackgroundMode mode_;
    COLORREF colour_;
};

// Nine points is the size for a pane without properties.
int32_t FontPoints(const CRegionCanvas& pane) {
    return pane.m_pProperties != nullptr ? pane.m_pProperties->m_nFontSize : 9;
}

// One named line along the cursor: the colour mark and the text, wrapping at d0's right.
void DrawNamedLine(DrawingContext& dc, const Rect& d0, const DLINEPROP& line, int32_t& x,
                   int32_t& y, COLORREF ground, std::vector<Rect>* boxes) {
    const std::string text = Trimmed(line.m_strName);
    // An x of 0 means that nothing has been written yet, so the cursor goes to the top left of d0.
    // Later names keep 20 pixels from the text before them.
    if (x == 0) {
        x = d0.left + 1;
        y = d0.top + 5;
    } else {
        x += 20;
    }
    const platform::ui::Size extent = dc.textExtent(text);
    // The mark is 14 pixels wide and 5 more separate it from the name.
    int32_t tx = x + 19;
    // Mark and name wrap together. With d0.right 300, x 250 and a name 60 wide, the text would end
    // at 329, so both move to the left edge one line down. A name wider than d0 is still drawn,
    // past the right edge.
    if (tx + extent.cx > d0.right) {
        x = d0.left + 1;
        tx = x + 19;
        y += extent.cy + 5;
    }
    // A bar 4 pixels high at the middle of the text line: with a text height of 12 it runs from y
    // + 4 to y + 8.
    dc.fillRect({x, y + extent.cy / 2 - 2, x + 14, y + extent.cy / 2 + 2}, line.m_crLine);
    // The mark keeps the line's true colour; only the name may change colour to stay readable on
    // the ground.
    dc.setTextColor(TitleTextColor(line.m_crLine, ground));
    dc.textOut({tx, y}, text);
    if (boxes != nullptr)
        boxes->push_back({x, y, tx + extent.cx, y + extent.cy});
    // The cursor stops right at the end of the name, so that a parameter list can follow without a
    // gap.
    x = tx + extent.cx;
}

// A text at the cursor in a colour, wrapping like a title.
void DrawCursorText(DrawingContext& dc, const Rect& d0, const std::string& text, COLORREF colour,
                    int32_t& x, int32_t& y, std::vector<Rect>* boxes) {
    // Adds no gap and does not set up a cursor of 0; the caller has to place it first.
    const platform::ui::Size extent = dc.textExtent(text);
    if (x + extent.cx > d0.right) {
        x = d0.left + 1;
        y += extent.cy + 5;
    }
    dc.setTextColor(colour);
    dc.textOut({x, y}, text);
    // Empty text gets no box, so the marks have no empty rectangle to avoid.
    if (boxes != nullptr && extent.cx > 0)
        boxes->push_back({x, y, x + extent.cx, y + extent.cy});
    x += extent.cx;
}

}  // namespace

// Gives the line's colour as long as it stands out from the ground, else the ground's complement.
// kNoTitleGround switches the test off.
COLORREF TitleTextColor(COLORREF line, COLORREF ground) {
    if (ground == kNoTitleGround)
        return line;
    // A COLORREF holds red in its lowest byte, hence the weight 299 on the unshifted byte. The
    // cast to a signed type matters because the two results are subtracted below and the
    // difference may be negative.
    const auto luminance = [](COLORREF c) {
        return static_cast<int32_t>(
            (299 * (c & 0xFF) + 587 * (c >> 8 & 0xFF) + 114 * (c >> 16 & 0xFF)) / 1000);
    };
    // A line of 0x00202020 has luminance 32; on a black ground the difference is below 64, so the
    // name becomes white.
    return std::abs(luminance(line) - luminance(ground)) < 64 ? (ground ^ 0x00FFFFFFu) : line;
}

platform::ui::LogicalFont TitleFont(int32_t points) {
    platform::ui::LogicalFont font;
    // Points to pixels at 96 dpi: 9 points give 12. The negative sign asks for the character
    // height instead of the cell height.
    font.height = -platform::ui::MulDiv(points, 96, 72);
    font.weight = platform::ui::kWeightNormal;
    font.charSet = platform::ui::kCharSetDefault;
    font.pitchAndFamily = 0x20;
    font.face = "VIVadi";
    return font;
}

// Writes the names of the lines in use at the cursor and leaves x and y behind the last one, ready
// for the next series. A null context or null lines leaves the cursor as it was.
void DrawTitle(const CRegionCanvas& pane, const Rect& d0, DrawingContext* dc,
               const DLINEPROPS* lines, int32_t& x, int32_t& y, bool reverse, COLORREF ground,
               std::vector<Rect>* boxes) {
    if (dc == nullptr || lines == nullptr) {
        return;
    }
    TitleScope scope(*dc, FontPoints(pane));
    // The count comes from the record, and the clamp keeps a bad one from indexing past m_Line.
    const int32_t count = std::clamp(lines->m_nLineCnt, 0, DLINEPROPS::kMaxLines);
    for (int32_t step = 0; step < count; ++step) {
        int32_t index = step;
        if (reverse) {
            // From the last line down; the steps after the first take lines 2, 1, 0, ... as the
            // reverse order of the Fibonacci levels asks, and a step that would fall outside the
            // lines in use takes its own position instead.
            const int32_t i = count - 1 - step;
            index = i == count - 1 ? i : 2 - i;
            if (index < 0 || index >= count) {
                index = i;
            }
        }
        const DLINEPROP& line = lines->m_Line[static_cast<size_t>(index)];
        // An unnamed line takes no room: skipping it here avoids a lone colour mark and an extra
        // gap.
        if (line.m_strName.empty()) {
            continue;
        }
        DrawNamedLine(*dc, d0, line, x, y, ground, boxes);
    }
}

// Has two layouts. A series of several lines gets a header with its name and parameters, followed
// by the line names. A series of one line gets that line's name with the parameters behind it, and
// the name argument is not used.
void DrawParameter(const CRegionCanvas& pane, const Rect& d0, DrawingContext* dc,
                   const DJIPYOPARAM* param, const std::string& name, const DLINEPROPS* lines,
                   int32_t& x, int32_t& y, COLORREF ground, std::vector<Rect>* boxes) {
    if (dc == nullptr || lines == nullptr || param == nullptr) {
        return;
    }
    TitleScope scope(*dc, FontPoints(pane));
    const int32_t count = std::clamp(lines->m_nLineCnt, 0, DLINEPROPS::kMaxLines);
    // Limits the count to the slots that m_nValue holds, as both loops below index it directly.
    const int32_t params = std::clamp(param->m_nCount, 0, DJIPYOPARAM::kSlots);
    // Header and parameter list take the first line's colour, adapted to the ground.
    const COLORREF colour = TitleTextColor(lines->m_Line[0].m_crLine, ground);
    if (count > 1) {
        // The same cursor start and gap as in DrawNamedLine, repeated because DrawCursorText does
        // neither.
        if (x == 0) {
            x = d0.left + 1;
            y = d0.top + 5;
        } else {
            x += 20;
        }
        std::string header = name;
        // The automatic trend lines go by their bare name, even when they have parameters.
        if (name != "自動トレンドライン" && params > 0) {
            header += " (";
            for (int32_t i = 0; i < params; ++i) {
                const int32_t v = param->m_nValue[static_cast<size_t>(i)];
                // The header leaves out values of zero or less: 5, 0, 20 is written as (5, 20).
                if (v > 0) {
                    if (i > 0) {
                        header += ", ";
                    }
                    header += std::to_string(v);
                }
            }
            header += ")";
        }
        DrawCursorText(*dc, d0, header, colour, x, y, boxes);
    }
    for (int32_t i = 0; i < count; ++i) {
        const DLINEPROP& line = lines->m_Line[static_cast<size_t>(i)];
        if (!line.m_strName.empty()) {
            DrawNamedLine(*dc, d0, line, x, y, ground, boxes);
        }
    }
    // The list follows the name directly. Here zeros are written too, so 5, 0, 20 becomes (5, 0,
    // 20). Without parameters the text stays empty and no box is added.
    if (count <= 1) {
        std::string text;
        if (params > 0) {
            text = " (";
            for (int32_t i = 0; i < params; ++i) {
                if (i > 0) {
                    text += ", ";
                }
                text += std::to_string(param->m_nValue[static_cast<size_t>(i)]);
            }
            text += ")";
        }
        DrawCursorText(*dc, d0, text, colour, x, y, boxes);
    }
}

// Works in two coordinate systems: the button is painted in those of the work surface, while the
// rectangle kept in the pane is in those of the chart window.
void DrawCloseBtn(CRegionCanvas& pane, const Rect& d1, DrawingContext* dc) {
    if (dc != nullptr) {
        const Rect box{d1.right + 1, 8, d1.right + 9, 16};
        dc->fillRect(box, platform::ui::Rgb(0, 0, 0));
        platform::ui::ScopedPen pen(*dc,
                                    platform::ui::Pen::solid(platform::ui::Rgb(255, 255, 255)));
        // The lines move the context's current position, so it is saved here and put back after
        // the cross.
        const platform::ui::Point saved = dc->currentPosition();
        dc->moveTo({box.left, box.top});
        dc->lineTo({box.right, box.bottom});
        // A line leaves out its end point. Starting at right - 1 and aiming at left - 1 therefore
        // covers the same eight columns as the first diagonal.
        dc->moveTo({box.right - 1, box.top});
        dc->lineTo({box.left - 1, box.bottom});
        dc->moveTo(saved);
    }
    // Done without a context as well, so the rectangle can be updated without painting.
    const Rect& r = pane.m_rcRegion;
    pane.m_rcCloseBtn = {r.right - 1, r.top + 8, r.right + 7, r.top + 16};
}

// Flags the object with this key as active, draws its selection if there is a context, and returns
// its properties. A key without an object gives null before anything is changed or drawn.
DALLPROP* ActivateToggle(CRegionCanvas& pane, DrawingContext* dc, int32_t key) {
    CDrawObject* object = pane.GetDrawObject(key);
    if (object == nullptr) {
        return nullptr;
    }
    object->SetActiveFlag();
    if (dc != nullptr) {
        const Rect rect = pane.GetCalcuRegionRect();
        // Fibonacci levels are selected through the pane and automatic trend lines by a method of
        // their own, matching how DrawCharts draws the two; other kinds use the general Activate.
        if (object->GetDataKind() == CDataCell::kFibonacci) {
            pane.ActivateFibonacci(*dc, rect);
        } else if (object->GetDataKind() == kAutoTrendKind) {
            object->DrawActivateAutoTrendLine(rect, dc);
        } else {
            object->Activate(dc, rect);
        }
    }
    return object->GetAllProp();
}

// Everything up to the last step is drawn in work coordinates, whose origin is the top left of the
// left index area. A null work context ends the call at once. The second context is optional and
// receives the same picture without the news strip.
void DrawCharts(CRegionCanvas& pane, DrawingContext* target, DrawingContext* work,
                platform::ui::MemorySurface* workSurface, COLORREF back,
                std::vector<uint32_t>& timeGridX, DrawingContext* second, int32_t drawScales) {
    if (work == nullptr) {
        return;
    }
    CProperties* options = pane.m_pProperties;
    // The values after the colons serve a pane without properties.
    const int32_t gL = options != nullptr ? options->m_nLeftIndexGap : 10;
    const int32_t gR = options != nullptr ? options->m_nRightIndexGap : 10;
    const COLORREF indexBack = options != nullptr ? options->m_crIndexBack : 0x00252525;
    const COLORREF frame = options != nullptr ? options->m_crIndexFrame : 0x00828080;
    const int32_t B = options != nullptr ? options->m_nBottomMargin : 3;
    const int32_t L = pane.m_rcLIndex.width();
    const int32_t W = pane.m_rcRegion.width();
    const int32_t Rw = pane.m_rcRIndex.width();
    const int32_t H = pane.m_rcRegion.height();
    const Rect d0 = pane.GetDrawRegionRect(0);
    const Rect d1 = pane.GetDrawRegionRect(1);
    const Rect lIndex = pane.GetDrawLIndexRect();
    const Rect rIndex = pane.GetDrawRIndexRect();
    platform::ui::ScopedDrawingState state(*work);
    // An inherited clip would leave remains of the last picture outside it, since the whole
    // surface is painted anew.
    work->setClip(std::nullopt);

    // 1-2: background.
    pane.m_bGridDrawn = 0;
    const bool highlight = pane.m_bCurPricePart != 0 && pane.m_bCurPriceHighLight != 0;
    // The plot's colour reaches into both index areas by the gaps. With L 50, W 400, Rw 60 and
    // gaps of 10, the plot fills 40 to 460, the left index 0 to 40 and the right one 460 to 510.
    work->fillRect({L - gL, 0, L + W + gR, H}, highlight ? platform::ui::Rgb(233, 233, 233) : back);
    work->fillRect({0, 0, L - gL, H}, indexBack);
    work->fillRect({L + W + gR, 0, L + W + Rw, H}, indexBack);

    // 3: the first two draw objects.
    const std::vector<int32_t>& order = pane.GetDrawObjectMap().GetOrder();
    // Gives null past the end of the order as well as for a key without an object, so each use has
    // to test the result.
    auto objectAt = [&](size_t i) -> CDrawObject* {
        return i < order.size() ? pane.GetDrawObject(order[i]) : nullptr;
    };
    // The kinds of the first two objects label the right and left scales; -1 means there is no
    // such object.
    const int32_t firstKind = objectAt(0) != nullptr ? objectAt(0)->GetDataKind() : -1;
    const int32_t secondKind = objectAt(1) != nullptr ? objectAt(1)->GetDataKind() : -1;
    bool usesLeft = false;
    bool hasRci = false;
    for (size_t i = 0; i < order.size(); ++i) {
        // Hidden objects count here too. usesLeft decides on the left frame line further down,
        // hasRci on the decimals of the right scale.
        if (const CDrawObject* o = objectAt(i)) {
            usesLeft = usesLeft || o->m_nScaleMode == 2 || o->m_nScaleMode == 3;
            hasRci = hasRci || o->GetDataKind() == CDataCell::kRci;
        }
    }
    const bool displayOpt = options != nullptr && options->m_nIndexDisplayOpt != 0;

    // 4: the price scales.
    if (drawScales > 0) {
        CIndex index;
        index.m_nDataKind = firstKind;
        // The current-price line's switch and colour are the chart window's
        // (SetCurPriceLineColor), kept in the options record.
        if (options != nullptr) {
            index.m_bCurPriceLine = options->m_bCurPriceLine;
            index.m_crCurPrice = options->m_crCurPriceLine;
        }
        // A mask of zero or less becomes 1; cast directly, a negative one would turn into a huge
        // unsigned number.
        const auto unit = [](int32_t mask) { return static_cast<uint32_t>(mask <= 0 ? 1 : mask); };
        // The right side shows the right scale if there is one. Otherwise it repeats the left
        // scale, provided the display option is on.
        if (pane.m_bScaleSetR != 0) {
            index.DrawIndex(work, rIndex, d0, options, pane.m_fYScaleR, pane.m_lMaxR, pane.m_lMinR,
                            pane.m_bLogR, pane.m_clrIndicator1, pane.m_clrIndicator2,
                            unit(pane.m_nMaskR), pane.m_strUnitR, hasRci ? 0 : pane.m_nValidPointR,
                            pane.m_nIndicatorOpt, &timeGridX, pane.m_bIndicatorDisp,
                            &pane.m_bGridDrawn, pane.m_bShowCurValue, pane.m_bReverseR);
        } else if (pane.m_bScaleSetL != 0 && displayOpt) {
            // Same call with the left scale's values; the 0 near the end stands where the right
            // scale passes m_bShowCurValue.
            index.DrawIndex(work, rIndex, d0, options, pane.m_fYScaleL, pane.m_lMaxL, pane.m_lMinL,
                            pane.m_bLogL, pane.m_clrIndicator1, pane.m_clrIndicator2,
                            unit(pane.m_nMaskL), pane.m_strUnitL, pane.m_nValidPointL,
                            pane.m_nIndicatorOpt, &timeGridX, pane.m_bIndicatorDisp,
                            &pane.m_bGridDrawn, 0, pane.m_bReverseL);
        }
        // With only one object, the left scale keeps the first object's kind.
        if (secondKind >= 0) {
            index.m_nDataKind = secondKind;
        }
        // The mirror image for the left side: its own scale first, else the right one repeated
        // under the same option. Both sides share m_bGridDrawn, which was cleared at the start of
        // the paint.
        if (pane.m_bScaleSetL != 0) {
            index.DrawSubIndex(work, lIndex, d0, options, pane.m_fYScaleL, pane.m_lMaxL,
                               pane.m_lMinL, pane.m_bLogL, pane.m_clrIndicator1,
                               pane.m_clrIndicator2, unit(pane.m_nMaskL), pane.m_strUnitL,
                               pane.m_nValidPointL, pane.m_nIndicatorOpt, &timeGridX,
                               pane.m_bIndicatorDisp, &pane.m_bGridDrawn, 0, pane.m_bReverseL);
        } else if (pane.m_bScaleSetR != 0 && displayOpt) {
            index.DrawSubIndex(work, lIndex, d0, options, pane.m_fYScaleR, pane.m_lMaxR,
                               pane.m_lMinR, pane.m_bLogR, pane.m_clrIndicator1,
                               pane.m_clrIndicator2, unit(pane.m_nMaskR), pane.m_strUnitR,
                               pane.m_nValidPointR, pane.m_nIndicatorOpt, &timeGridX,
                               pane.m_bIndicatorDisp, &pane.m_bGridDrawn, 0, pane.m_bReverseR);
        }
    }

    // 5: the news strip.
    if (pane.m_bNewsArea != 0) {
        // The strip lies below the plot across both index areas and is kept in the pane. It has to
        // be filled before the series, which are told about it through m_bNewsArea.
        pane.m_rcNews = {lIndex.left, d1.bottom, rIndex.right, d1.bottom + B + 15};
        work->fillRect(pane.m_rcNews, indexBack);
    }

    auto draw = [&](CDrawObject& o) {
        o.DrawChart(d1, work, pane.m_nMinMaxOptR, pane.m_nMinMaxOptL, back, pane.m_bNewsArea);
    };
    // 7: the series drawn behind the others, and the fills of the lines.
    for (size_t i = 0; i < order.size(); ++i) {
        CDrawObject* o = objectAt(i);
        if (o == nullptr) {
            continue;
        }
        const int32_t kind = o->GetDataKind();
        // A pass of its own puts these bands below the Ichimoku and weave fills, whatever the
        // order of the objects.
        if (kind == CDataCell::kVolumeByPrice) {
            draw(*o);
        }
    }
    for (size_t i = 0; i < order.size(); ++i) {
        CDrawObject* o = objectAt(i);
        if (o == nullptr) {
            continue;
        }
        const int32_t kind = o->GetDataKind();
        if (kind == CDataCell::kIchimoku || kind == CDataCell::kMaWeave) {
            draw(*o);
        }
    }
    // 8: the ordinary series; candles in front are held back.
    CDrawObject* heldCandle = nullptr;
    // Decides whether candles are drawn in their turn or kept for step 13.
    const bool candlesInFront = options != nullptr && options->m_nFontBong != 0;
    for (size_t i = 0; i < order.size(); ++i) {
        CDrawObject* o = objectAt(i);
        if (o == nullptr || o->m_bShow == 0) {
            continue;
        }
        const int32_t kind = o->GetDataKind();
        // These were drawn in the two passes above; a second time here would put their fills over
        // series already drawn.
        if (kind == CDataCell::kIchimoku || kind == CDataCell::kMaWeave ||
            kind == CDataCell::kVolumeByPrice) {
            continue;
        }
        // The pane draws these itself. It takes the first and last visible bar, both included:
        // start 100 and count 50 give 100 to 149.
        if (kind == CDataCell::kFibonacci) {
            pane.DrawFibonacci(*work, pane.m_nDrawStart, pane.m_nDrawStart + pane.m_nDrawCount - 1,
                               pane.m_fDrawXScale, back, *o);
            if (o->m_bActive != 0) {
                pane.ActivateFibonacci(*work, d1);
            }
            continue;
        }
        // Needs the price series as well, which comes from the options and is null without them.
        if (kind == kAutoTrendKind) {
            o->DrawAutoTrendLine(d1, work, options != nullptr ? options->m_pPriceDataCell : nullptr,
                                 pane.m_nMinMaxOptR, pane.m_nMinMaxOptL);
            if (o->m_bActive != 0) {
                o->DrawActivateAutoTrendLine(d1, work);
            }
            continue;
        }
        // Only a price series with four data arrays is held back; one with another number of
        // arrays is drawn in its turn.
        if (candlesInFront && kind == CDataCell::kPrice && o->GetDataArrCnt() == 4) {
            heldCandle = o;
            continue;
        }
        draw(*o);
    }
    // 9: nothing drawn above the plot of a price pane stays under the titles.
    if (firstKind == CDataCell::kPrice) {
        // Comes after the series and before the titles: earlier it would not cover what the series
        // left above the plot, later it would wipe out the titles.
        work->fillRect({d0.left, 0, d0.right, d1.top - 1}, back);
    }
    // 10: titles.
    // Where each title went, for the marks to keep clear of.
    pane.m_arrTitleBoxes.clear();
    std::vector<Rect>* titles = &pane.m_arrTitleBoxes;
    // The boxes were cleared before this test, so with titles switched off the marks do not avoid
    // places from an earlier paint.
    if (pane.m_bDisplayTitle != 0) {
        // Both start at 0, the sign for the title functions that no title has been written, and
        // are then carried through the whole loop.
        int32_t x = 0;
        int32_t y = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            CDrawObject* o = objectAt(i);
            if (o == nullptr || o->m_bShow == 0) {
                continue;
            }
            const int32_t kind = o->GetDataKind();
            CDataCell* cell = o->GetDataCell();
            DLINEPROPS* lines = o->GetLineProps();
            // Kinds 10 to 76 are titled with their parameters; the others, or those without a data
            // cell, show line names only.
            if (kind >= 10 && kind <= 76 && cell != nullptr) {
                // The series' short name, else its long one: an indicator without a title of
                // its own (the automatic trend lines, the volume-by-price bands) is named by its
                // first line label, so its header is never a bare parameter list.
                const std::string& name =
                    cell->m_strTitle.empty() ? cell->m_strLabel[0] : cell->m_strTitle;
                DrawParameter(pane, d0, work, cell->GetParam(), name, lines, x, y, back, titles);
            } else if (o->GetChartStyle() == 0) {
                if (lines->m_nLineCnt >= 1) {
                    DrawTitle(pane, d0, work, lines, x, y, kind == CDataCell::kFibonacci, back,
                              titles);
                }
            } else if (kind == CDataCell::kPrice || kind == CDataCell::kVolumeLike) {
                if (lines->m_nLineCnt >= 1) {
                    // Colours are changed in a local copy, so the object's own line properties
                    // stay as the user set them.
                    DLINEPROPS copy = *lines;
                    // Style 3 without the oscillator flag takes its title colour from the bar
                    // properties.
                    if (o->GetChartStyle() == 3 && o->GetOscFlag() == 0) {
                        copy.m_Line[0].m_crLine = o->GetAllProp()->m_BarProp.m_crBar;
                    }
                    DrawTitle(pane, d0, work, &copy, x, y, false, back, titles);
                }
            } else if (kind == CDataCell::kVolume) {
                // Volume is titled as a single line, made up from the name and colour of its bars.
                DLINEPROPS copy = *lines;
                copy.m_nLineCnt = 1;
                copy.m_Line[0].m_crLine = o->GetAllProp()->m_BarProp.m_crBar;
                copy.m_Line[0].m_strName = o->GetAllProp()->m_BarProp.m_strName[0];
                DrawTitle(pane, d0, work, &copy, x, y, false, back, titles);
            }
        }
    }
    // 11: the frame.
    {
        platform::ui::ScopedPen pen(*work, platform::ui::Pen::solid(frame));
        const int32_t T = d1.top;
        const int32_t fx = rIndex.left + gR;
        work->moveTo({fx, rIndex.top - T});
        work->lineTo({fx, rIndex.bottom + B});
        // The left and top lines are drawn only if no object uses the left scale and no scale is
        // repeated there; the right line is drawn in either case.
        if (!displayOpt && !usesLeft) {
            work->moveTo({lIndex.left, rIndex.top - T});
            work->lineTo({lIndex.left, rIndex.bottom + B});
            work->moveTo({lIndex.left, d0.top});
            work->lineTo({fx, d0.top});
        }
    }
    // The quote box an owner gave the pane.
    if (pane.m_bCurPricePart != 0) {
        // Painted after the titles, so its filled box covers any that reach into its place.
        curpricepart::DrawCurrentPricePart(pane, *work, d0);
    }
    // 12: the order and position marks over the series.
    panemarks::DrawPosition(pane, *work, pane.m_nDrawStart,
                            pane.m_nDrawStart + pane.m_nDrawCount - 1, pane.m_fDrawXScale, back);
    // 12 (end): the pane's drawing tools.
    pane.DrawTrend(*work, pane.m_nDrawStart, pane.m_nDrawStart + pane.m_nDrawCount - 1,
                   pane.m_fDrawXScale, back, nullptr);
    // 13: candles in front.
    if (heldCandle != nullptr) {
        // Drawn over the marks and drawing tools as well, since it comes after both.
        draw(*heldCandle);
    }
    // 14: the close button.
    if (pane.m_bShowCloseBtn != 0) {
        DrawCloseBtn(pane, d1, work);
    }
    // 15: copy out.
    const int32_t width = pane.m_rcRIndex.right - pane.m_rcLIndex.left;
    const int32_t height = pane.m_rcRIndex.height();
    // The surface's origin belongs at this point of the chart window.
    const platform::ui::Point at{pane.m_rcLIndex.left, pane.m_rcRegion.top};
    // Without a surface the picture stays in the work context and nothing is copied.
    if (workSurface != nullptr) {
        if (target != nullptr) {
            // The news strip reaches below the index areas, so this copy is 15 rows taller.
            if (pane.m_bNewsArea != 0) {
                target->bitBlt(Rect::fromPointSize(at, {width, height + 15}), workSurface, {0, 0},
                               platform::ui::BlitOp::Copy);
            }
            target->bitBlt(Rect::fromPointSize(at, {width, height}), workSurface, {0, 0},
                           platform::ui::BlitOp::Copy);
        }
        if (second != nullptr) {
            second->bitBlt(Rect::fromPointSize(at, {width, height}), workSurface, {0, 0},
                           platform::ui::BlitOp::Copy);
        }
    }
}

}  // namespace regiondraw
