#pragma once
// The walks behind the derived charts that replace the main pane's time chart: Renko bricks,
// Kagi, swing and zigzag turning points and the three-line-break lines. Each reads a close array in
// the engine's value convention (newest first, the newest bar at slot start, the oldest at count -
// 1) and either writes counts or turning points into an output array the caller filled with
// 2147483647, or lists what it found.
//
// Slots holding a gap marker (99999999, 2147483647, -2147483648) are passed over: a gap inside
// the data never counts as a price. A source with no priced slot between start and count - 1
// gives nothing and writes nothing.
//
// Layer: model. Qt-free, built into ChartEngineEx-base.

#include <cstdint>
#include <functional>
#include <vector>

#pragma GCC visibility push(default)

namespace derived {

// True for the values that mark a slot without a price.
bool IsGap(int32_t value);

// The brick size or reversal amount made from a source's whole range: (hi - lo) / 23,
// truncated towards zero (0 for a range under 23 units, and for a source without a range).
int32_t RangeStep(int32_t hi, int32_t lo);

// The most columns (bricks, turning points, point-and-figure columns) a derived chart made with
// its automatic step shows: the whole history shares the plot, and more would leave a column
// only a few pixels on a usual chart window.
inline constexpr int32_t kReadableColumns = 120;

// The smallest price step of a series: its multiplier over 10^decimals (100 for prices held
// with two more digits than their decimals), at least 1.
int32_t PriceStep(int32_t multiplier, int32_t decimals);

// The next value of the ladder 1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, ... above `value` (1
// for a value below 1); `value` itself when no ladder value above it fits in an int32.
int32_t NextLadderStep(int32_t value);

// An automatic step: `least` (at least 1) when `columns` counts at most kReadableColumns with
// it, else the first value of the ladder above it that does (the ladder's last int32
// value when none does). `columns` counts what the chart would show with a step.
int32_t ReadableStep(int32_t least, const std::function<int64_t(int32_t)>& columns);

// Renko: out[i] = the number of bricks the close at slot i completes (direction is not kept);
// slots where no brick forms keep what the caller put there. A brick size of 0 or less writes
// nothing. Returns the number of slots written.
int32_t RenkoBricks(const int32_t* src, int32_t count, int32_t start, int32_t brick, int32_t* out);

// Kagi and swing: out receives the oldest and the newest priced value and every confirmed
// extreme at the slot where it occurred; a reversal needs a move of at least reversal against
// the current swing's extreme. Returns the number of slots written.
int32_t KagiTurns(const int32_t* src, int32_t count, int32_t start, int32_t reversal, int32_t* out);

// Zigzag: out receives the oldest and the newest priced value and every confirmed extreme; a
// turn needs a move of percent hundredths of a percent (500 = 5 %) against the current
// extreme, compared in single precision. Returns the number of slots written.
int32_t ZigZagTurns(const int32_t* src, int32_t count, int32_t start, int32_t percent,
                    int32_t* out);

// Point and figure: the box size for a box setting (0: automatic, the whole range / 54, at
// least 1).
int32_t PointFigureBox(int32_t hi, int32_t lo, int32_t setting);

// The automatic point-and-figure box: the whole range / 54, no finer than the price step and
// rounded up to the ladder (so the box reads exactly in the pair's decimals), raised on
// the ladder until the closes make at most kReadableColumns columns with the reversal.
int32_t PointFigureReadableBox(const int32_t* src, int32_t count, int32_t start, int32_t hi,
                               int32_t lo, int32_t reversal, int32_t priceStep);

// One column of a point-and-figure chart: X marks (rising) or O marks (falling) filling the
// boxes whose lower edges run from `low` to `high` in steps of the box size (none when low is
// above high: the first column before any move). `firstSlot` is the source slot that started
// the column, `lastSlot` the newest slot that added to it.
struct PointFigureColumn {
    bool rising = true;
    int32_t firstSlot = 0;
    int32_t lastSlot = 0;
    int32_t low = 0;
    int32_t high = 0;
};

// The columns of a point-and-figure chart, oldest first. The oldest bar only opens the walk;
// the first usable close after it is the reference (closes of 0 or less and gaps are skipped).
// A close beyond the reference in the column's direction extends the column; one against it by
// at least reversal boxes starts a new column. The drawing and the data window both use it.
std::vector<PointFigureColumn> PointFigureColumns(const int32_t* src, int32_t count, int32_t start,
                                                  int32_t box, int32_t reversal);

// The number of column widths the plot is divided into: the columns, at least 50.
int32_t PointFigureWidths(int32_t columns);

// Three-line break: the number of line slots of a chart over a source of count slots:
// kReadableColumns whatever the count (count / 3 for 400 slots and more left a line a pixel wide
// or less on a usual chart window).
int32_t ThreeLineSlots(int32_t count);

// One line of a three-line-break chart: it spans from one price to the other in slot `index`
// of the chart's line slots, and was completed by the close at source slot `slot`.
struct BreakLine {
    int32_t index = 0;
    int32_t slot = 0;
    int32_t from = 0;
    int32_t to = 0;
    bool rising = false;
};

// The lines of a three-line-break chart, oldest first. The first line joins the two oldest
// priced closes; a new line continues the last one when the close passes its end, and turns
// against it only when the close passes the end of the line one, two or three back (the rule
// depends on the lengths of the latest runs). The walk stops at start or when lineSlots lines
// are made. The drawing and the data window both use this list.
std::vector<BreakLine> ThreeLineBreak(const int32_t* src, int32_t count, int32_t start,
                                      int32_t lineSlots);

// The newest lines of the whole walk that fill lineSlots slots, numbered again from slot 0 at the
// left, so the chart ends at the newest close however long the history (ThreeLineBreak alone
// keeps the oldest lineSlots lines). The drawing and the data window both use this list.
std::vector<BreakLine> NewestBreakLines(const int32_t* src, int32_t count, int32_t start,
                                        int32_t lineSlots);

}  // namespace derived

#pragma GCC visibility pop
