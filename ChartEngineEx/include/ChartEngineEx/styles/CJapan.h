#pragma once
// CJapan: the candlestick style of a series (chart style ids 1, 5 and 6). One body from open to
// close per time slot in the rising or falling colour with its wicks, the base line with its
// value label, the four news strips under the candles, the labels of the highest and lowest
// price of the range, the equivolume form, the selection squares, the hit test and the magnet
// that moves a drawing tool's point onto the nearest price of a candle.
//
// Rules:
// - Geometry (CalJapanCell): x0 = trunc(k * xs + left), x1 = trunc((k + 1) * xs + left); a price
//   v lands on trunc((double)(y0 - (v * q - min) * ys) + 0.5), single precision up to the final
//   0.5. y0 is the plot's bottom, or its top with a negated scale when drawn upside down.
// - Every candle is as wide as the first one drawn; a body always spans an odd number of columns
//   and the wick stands in its middle. A flat body is drawn 1 pixel high.
// - A slot is skipped outside the data, for the newest bar before its first update, and when any
//   of its four prices is the no-value marker 99999999.
// - The magnet tries the slots within 20 pixels (plus one) of the point; it compares slots, not
//   display offsets, with the data range, and a data index out of range is passed over without
//   dropping a nearer candle already found.
//
// Layer: model. Qt-free, built into ChartEngineEx-base; draws only through DrawingContext.

#include <cstdint>
#include <string>

#include "platform/ui/DrawingContext.h"
#include "platform/ui/Geometry.h"

#pragma GCC visibility push(default)

class CDrawObject;

class CJapan {
    friend class CLog;
    friend class CAvgCandle;

public:
    static constexpr int32_t kNoValue = 99999999;

    CJapan() = default;
    virtual ~CJapan() = default;

    virtual void DrawJapan(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                           int32_t rangeSwitch, int32_t unused, uint32_t unusedColour,
                           int32_t newsSwitch);
    virtual void SetJapanInit(CDrawObject* owner) { m_pDrawObject = owner; }
    virtual void SetScalInfo(int32_t type, int32_t p1, int32_t p2, int32_t multiplier, int32_t p3);
    CDrawObject* GetDrawObject() const { return m_pDrawObject; }

    struct Cell {
        int32_t x0 = 0, x1 = 0, yOpen = 0, yHigh = 0, yLow = 0, yClose = 0;
    };
    static Cell CalJapanCell(int32_t k, float xs, int32_t left, int32_t y0, int32_t min, float q,
                             float ys, int32_t open, int32_t high, int32_t low, int32_t close);

    // Toggles the selection squares (XOR: drawing them twice removes them).
    void ActivateJapan(platform::ui::DrawingContext* dc, const platform::ui::Rect& plot);
    // 0 no hit, 1 the candle, 2 its corporate-action mark.
    int32_t IsSelectedJapan(const platform::ui::Rect& plot, platform::ui::Point pt);
    // The signal mark under the point: 1 the lower arrow, 2 the upper one, 0 none.
    int32_t IsSelectedSignal(const platform::ui::Rect& plot, platform::ui::Point pt);
    static int32_t BeInJapanCell(platform::ui::Point pt, int32_t x0, int32_t x1, int32_t yA,
                                 int32_t yHigh, int32_t yLow, int32_t yB);
    // The point snapped onto the nearest open, high, low or close within 20 pixels.
    platform::ui::Point TransJapanPoint(const platform::ui::Rect& plot, platform::ui::Point pt);
    // The slot number under the point; moves the point onto the candle's centre column and
    // between its high and close.
    int32_t TransJapanPointEx(const platform::ui::Rect& plot, platform::ui::Point& pt);
    static platform::ui::Point TrandPtNearJapanCell(platform::ui::Point pt, const Cell& cell,
                                                    int32_t& distance);

    // One label of the highest or lowest price: "←price(time)" right of x, or "price(time)→"
    // left of it when it would leave the plot.
    static void DisplayMinMax(platform::ui::DrawingContext* dc, const platform::ui::Rect& plot,
                              int32_t x, int32_t y, const std::string& price,
                              const std::string& time, int32_t below, uint32_t colour);

    uint32_t m_crUp = 0x0000FF;
    uint32_t m_crDown = 0xFF0000;
    int32_t m_nLastDirection = -1;
    int32_t m_nScalType = 1;
    int32_t m_nScalParam1 = 0;
    int32_t m_nScalParam2 = 0;
    int32_t m_nScalParam3 = 0;
    int32_t m_lScalMultiplier = 1;

protected:
    // What one draw or hit test reads from the owner and its data cell.
    struct Frame {
        bool valid = false;
        int32_t T = 0, F = 0, B = 0, S = 0, n = 0, C = 0, D0 = 0, D1 = 0;
        int32_t min = 0;
        float xs = 0.0f, ys = 0.0f, q = 0.0f;
        int32_t y0 = 0;
        int32_t reverse = 0;
        bool equi = false;
        bool equiCandle = false;
        const int32_t* equiRight = nullptr;
        const int32_t* equiLeft = nullptr;
        int32_t* const* data = nullptr;
        // The logarithmic scale of the log form: 400 steps from ln(lowest) to ln(highest).
        float logM = 0.0f;
        int32_t logL0m = 0, logRange = 0, height = 0;
        int32_t DataIndex(int32_t slot) const { return C - 1 - (slot - D0); }
    };
    Frame ReadFrame(const platform::ui::Rect& plot) const;
    // The log form (CLog) places prices on a logarithmic scale and leaves out the base line,
    // news strips, equivolume form and colour swap.
    virtual bool LogForm() const { return false; }
    // The averaged form (CAvgCandle): geometry from the bar before and the stored averages.
    virtual bool AvgForm() const { return false; }
    // y of a price on the log scale; a price of 0 or below has no logarithm and lies on the
    // base edge.
    static int32_t LogY(const Frame& f, int32_t v);
    // The candle of data index d at slot number k (edges from the equivolume arrays in that
    // mode).
    Cell CellAt(const Frame& f, const platform::ui::Rect& plot, int32_t k, int32_t d) const;

    void DrawOneDataPoint(platform::ui::DrawingContext* dc, const int32_t* open,
                          const int32_t* close, int32_t d, int32_t C, int32_t upFill,
                          int32_t downFill, const Cell& cell, int32_t reverse, int32_t swap);
    void DrawOneDataVolPoint(platform::ui::DrawingContext* dc, const int32_t* open,
                             const int32_t* close, int32_t d, int32_t C, int32_t upFill,
                             int32_t downFill, const Cell& cell, int32_t reverse, int32_t swap);
    void DrawBaseValue(platform::ui::DrawingContext* dc, const platform::ui::Rect& plot,
                       const Frame& f);
    std::string PriceText(int32_t value) const;
    // The signal and corporate-action marks of data index d.
    void DrawMarks(platform::ui::DrawingContext* dc, int32_t d, int32_t yHigh, int32_t yLow,
                   int32_t xc, int32_t rightY, int32_t rightX);
    // The corporate-action value of data index d (0 without a companion series).
    int32_t RightValue(int32_t d) const;

    CDrawObject* m_pDrawObject = nullptr;
};

// CLog: the candlestick style on a logarithmic price scale (chart style id 4). A price v lands
// on y0 - trunc((trunc(ln(v * q) * m) - L0m) * height / range), m = 400 / (ln hi - ln lo):
// every price is cut to one of about 400 steps first. No base line, news strips, equivolume
// form or colour swap; an unchanged candle is up only above the previous close.
class CLog : public CJapan {
public:
    void DrawLog(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                 int32_t rangeSwitch) {
        DrawJapan(plot, dc, rangeSwitch, 0, 0, 0);
    }
    void ActivateLog(platform::ui::DrawingContext* dc, const platform::ui::Rect& plot) {
        ActivateJapan(dc, plot);
    }
    int32_t IsSelectedLog(const platform::ui::Rect& plot, platform::ui::Point pt) {
        return IsSelectedJapan(plot, pt);
    }

protected:
    bool LogForm() const override { return true; }
};

// CAvgCandle: averaged candles (chart style id 8). A candle opens at the mean of the previous
// averaged open and the previous bar's mean price and closes at its own mean price; high and
// low are the bar's own. The cell's averaged open and close arrays are filled for the whole
// series, from the oldest bar up to the newest one (feed blanks and bars without a price get
// the no-value marker), each stored rounded to the nearest display unit (the two extra digits
// of a price: a multiple of 100, half up), so no rounding bias compounds from bar to bar.
class CAvgCandle : public CJapan {
public:
    void SetAvgCandleInit(CDrawObject* owner) {
        SetJapanInit(owner);
        CalAvgCandleOpenClose();
    }
    void CalAvgCandleOpenClose();
    // The display rounding of a stored average.
    static int32_t RoundToDisplayUnit(double v);
    void DrawAvgCandle(const platform::ui::Rect& plot, platform::ui::DrawingContext* dc,
                       int32_t rangeSwitch) {
        DrawJapan(plot, dc, rangeSwitch, 0, 0, 0);
    }

protected:
    bool LogForm() const override { return false; }
    bool AvgForm() const override { return true; }
};

#pragma GCC visibility pop
