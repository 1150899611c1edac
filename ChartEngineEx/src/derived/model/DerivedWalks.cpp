// The Renko, Kagi/swing, zigzag and three-line-break walks over a close array (newest first).
#include "ChartEngineEx/derived/DerivedWalks.h"

#include <algorithm>
#include <cstdlib>

namespace derived {

namespace {

// The oldest priced slot at or below `from` and at or above start, or -1.
int32_t OldestPricedSlot(const int32_t* src, int32_t from, int32_t start) {
    for (int32_t i = from; i >= start; --i) {
        if (!IsGap(src[i])) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// The value 99999999 and both int32 limits mark a slot without a price, so none of them can stand
// for a real close. The low limit is spelled -2147483647 - 1 because 2147483648 does not fit an
// int literal.
bool IsGap(int32_t value) {
    return value == 99999999 || value == 2147483647 || value == -2147483647 - 1;
}

// Widening before the subtraction keeps extreme inputs from overflowing. A range of 690 gives 690
// / 23 = 30, while a range below 23 gives 0, which RenkoBricks rejects as a brick size.
int32_t RangeStep(int32_t hi, int32_t lo) {
    const int64_t range = static_cast<int64_t>(hi) - lo;
    return range > 0 ? static_cast<int32_t>(range / 23) : 0;
}

// Divides by ten once per decimal and never returns less than 1: a multiplier of 1000 with 2
// decimals gives 10, and 5 with 1 decimal falls to 0 and is raised to 1.
int32_t PriceStep(int32_t multiplier, int32_t decimals) {
    int64_t step = multiplier;
    for (int32_t d = 0; d < decimals && step > 1; ++d) {
        step /= 10;
    }
    return step < 1 ? 1 : static_cast<int32_t>(step);
}

// Returns the first ladder value strictly above the given one: 1 leads to 2, 2 to 5, 20 to 25, 30
// to 50 and 99 to 100.
int32_t NextLadderStep(int32_t value) {
    if (value < 1) {
        return 1;
    }
    int64_t decade = 1;
    while (decade * 10 <= value) {
        decade *= 10;
    }
    // 2.5 only from 25 on, where it is a whole number.
    const int64_t quarter = decade >= 10 ? decade * 5 / 2 : decade * 5;
    for (const int64_t candidate : {decade * 2, quarter, decade * 5, decade * 10, decade * 20}) {
        if (candidate > value) {
            // Handing back the input when the next rung exceeds int32 tells ReadableStep that the
            // ladder has ended.
            return candidate > 2147483647 ? value : static_cast<int32_t>(candidate);
        }
    }
    return value;
}

// Climbs the ladder until the callback reports no more than kReadableColumns columns. The callback
// runs once for each step tried, so its cost is multiplied by the rungs climbed.
int32_t ReadableStep(int32_t least, const std::function<int64_t(int32_t)>& columns) {
    int32_t step = std::max(least, 1);
    while (columns(step) > kReadableColumns) {
        const int32_t next = NextLadderStep(step);
        // An unchanged step means there is no higher rung; without this test the loop would never
        // end. The step returned may then still give too many columns.
        if (next == step) {
            break;
        }
        step = next;
    }
    return step;
}

// Writes the number of bricks a close adds, positive for rises and falls alike, and leaves the
// other slots of out untouched. The result counts slots written, not bricks.
int32_t RenkoBricks(const int32_t* src, int32_t count, int32_t start, int32_t brick, int32_t* out) {
    if (src == nullptr || out == nullptr || brick <= 0 || start < 0 || count - 2 < start) {
        return 0;
    }
    const int32_t oldest = OldestPricedSlot(src, count - 1, start);
    if (oldest < 0) {
        return 0;
    }
    // Top and bottom start together on the oldest priced close, so the first brick needs one
    // brick's move either way. From then on they lie one brick apart.
    int64_t top = src[oldest];
    int64_t bottom = top;
    int32_t written = 0;
    for (int32_t i = oldest - 1; i >= start; --i) {
        const int64_t v = src[i];
        if (IsGap(src[i])) {
            continue;
        }
        if (v >= top + brick) {
            // Only whole bricks move the edges, and the remainder is dropped. With brick 10 and a
            // first close of 100, a close of 125 gives n = 2, top 120 and bottom 110. A fall then
            // needs 100 or lower, two bricks below the top.
            const int64_t n = (v - top) / brick;
            out[i] = static_cast<int32_t>(n);
            top += n * brick;
            bottom = top - brick;
            ++written;
        } else if (v <= bottom - brick) {
            const int64_t n = std::llabs((v - bottom) / brick);
            out[i] = static_cast<int32_t>(n);
            bottom -= n * brick;
            top = bottom + brick;
            ++written;
        }
    }
    return written;
}

// Writes the price at each confirmed turn, plus the oldest and newest priced closes. The caller
// must fill out with 2147483647 beforehand, because the count takes that value to mean a slot not
// yet written.
int32_t KagiTurns(const int32_t* src, int32_t count, int32_t start, int32_t reversal,
                  int32_t* out) {
    if (src == nullptr || out == nullptr || start < 0 || count - 1 < start) {
        return 0;
    }
    const int32_t oldest = OldestPricedSlot(src, count - 1, start);
    if (oldest < 0) {
        return 0;
    }
    int32_t newest = start;
    // Needs no bound of its own: a priced slot is known to exist at or above start, so the scan
    // stops there at the latest.
    while (IsGap(src[newest])) {
        ++newest;
    }
    out[oldest] = src[oldest];
    out[newest] = src[newest];
    int32_t written = oldest == newest ? 1 : 2;
    enum class Way { Undecided, Up, Down } way = Way::Undecided;
    int64_t cur = src[oldest];
    const int64_t first = cur;
    int32_t last = oldest;
    for (int32_t i = oldest - 1; i >= start; --i) {
        if (IsGap(src[i])) {
            continue;
        }
        const int64_t v = src[i];
        switch (way) {
            case Way::Undecided:
                // The first close after the oldest sets the direction whatever the size of its
                // move, and an equal close counts as up. The reversal amount matters only from
                // then on.
                if (v < first) {
                    way = Way::Down;
                    cur = v;
                    last = i;
                } else {
                    way = Way::Up;
                    if (v > first) {
                        cur = v;
                        last = i;
                    }
                }
                break;
            case Way::Up:
                if (v > cur) {
                    cur = v;
                    // Writes the extreme, not the close that confirms it. With reversal 10 and
                    // closes 100, 120, 115, 109, the 115 changes nothing, and 109 is at or below
                    // 110, so 120 is written in its own slot.
                    last = i;
                } else if (v <= cur - reversal) {
                    // The turn may fall on an end slot that is already filled, and such a slot
                    // must not be counted twice.
                    written += out[last] == 2147483647 ? 1 : 0;
                    out[last] = static_cast<int32_t>(cur);
                    way = Way::Down;
                    cur = v;
                    last = i;
                }
                break;
            case Way::Down:
                if (v < cur) {
                    cur = v;
                    last = i;
                } else if (v >= cur + reversal) {
                    written += out[last] == 2147483647 ? 1 : 0;
                    out[last] = static_cast<int32_t>(cur);
                    way = Way::Up;
                    cur = v;
                    last = i;
                }
                break;
        }
    }
    // An extreme still waiting for its reversal is not written: closes 100, 120, 115 with reversal
    // 10 leave only 100 and 115.
    return written;
}

// Works like KagiTurns, including the need for out to be filled with 2147483647, but the reversal
// is a share of the last extreme and the first direction also needs a move of that size.
int32_t ZigZagTurns(const int32_t* src, int32_t count, int32_t start, int32_t percent,
                    int32_t* out) {
    if (src == nullptr || out == nullptr || start < 0 || count - 1 < start) {
        return 0;
    }
    const int32_t oldest = OldestPricedSlot(src, count - 1, start);
    if (oldest < 0) {
        return 0;
    }
    int32_t newest = start;
    while (IsGap(src[newest])) {
        ++newest;
    }
    out[oldest] = src[oldest];
    out[newest] = src[newest];
    int32_t written = oldest == newest ? 1 : 2;
    // The setting is in hundredths of a percent: 500 gives r = 0.05, so from 100 a rise to 106 or
    // a fall to 94 passes.
    const float r = static_cast<float>(percent) / 10000.0f;
    const auto upBy = [r](int32_t v, int32_t ref) {
        return static_cast<float>(v) >= static_cast<float>(ref) * (1.0f + r);
    };
    const auto downBy = [r](int32_t v, int32_t ref) {
        return static_cast<float>(ref) * (1.0f - r) >= static_cast<float>(v);
    };
    enum class Way { Undecided, Up, Down } way = Way::Undecided;
    int32_t ref = src[oldest];
    int32_t hi = -2147483647 - 1;
    int32_t lo = 2147483647;
    int32_t pos = oldest;
    const auto confirm = [&](int32_t at, int32_t value) {
        written += out[at] == 2147483647 ? 1 : 0;
        out[at] = value;
    };
    // Starts on the oldest close itself, which makes it the first high before any comparison with
    // a later close.
    for (int32_t i = oldest; i >= start; --i) {
        const int32_t v = src[i];
        if (IsGap(v)) {
            continue;
        }
        switch (way) {
            case Way::Undecided:
                if (v > hi) {
                    hi = v;
                    pos = i;
                } else if (v < lo) {
                    lo = v;
                    pos = i;
                }
                // Both tests measure from the oldest close until a direction is found. The close
                // that passes is itself the new high or low, so ref and pos then describe the same
                // slot. Smaller swings before it leave no turn: at 5 percent, 100, 97, 106 simply
                // starts upward.
                if (upBy(v, ref)) {
                    ref = hi;
                    way = Way::Up;
                } else if (downBy(v, ref)) {
                    ref = lo;
                    way = Way::Down;
                }
                break;
            case Way::Up:
                if (v > ref) {
                    ref = v;
                    // In a rising leg ref and pos follow the highest close. At 5 percent a high of
                    // 120 is confirmed by a close of 113, since 120 * 0.95 = 114 is not below it.
                    pos = i;
                } else if (downBy(v, ref)) {
                    confirm(pos, ref);
                    way = Way::Down;
                    pos = i;
                    ref = v;
                }
                break;
            case Way::Down:
                if (v < ref) {
                    ref = v;
                    pos = i;
                } else if (upBy(v, ref)) {
                    confirm(pos, ref);
                    way = Way::Up;
                    pos = i;
                    ref = v;
                }
                break;
        }
    }
    return written;
}

// A positive setting is taken as it is. Otherwise the box is a 54th of the range, at least 1: a
// range of 5400 gives 100. Multiplying by ten first is done in 64 bits, so it cannot overflow.
int32_t PointFigureBox(int32_t hi, int32_t lo, int32_t setting) {
    if (setting > 0) {
        return setting;
    }
    const int64_t box = (static_cast<int64_t>(hi) - lo) * 10 / 540;
    return box < 1 ? 1 : static_cast<int32_t>(std::min<int64_t>(box, 2147483647));
}

int32_t PointFigureReadableBox(const int32_t* src, int32_t count, int32_t start, int32_t hi,
                               int32_t lo, int32_t reversal, int32_t priceStep) {
    int32_t least = std::max(PointFigureBox(hi, lo, 0), std::max(priceStep, 1));
    // On the ladder (1, 2, 2.5 or 5 times a power of ten), so the information block shows it
    // whole.
    least = std::max(least, NextLadderStep(least - 1));
    // Each box tried repeats the whole column walk just to count its columns.
    return ReadableStep(least, [&](int32_t box) {
        return static_cast<int64_t>(PointFigureColumns(src, count, start, box, reversal).size());
    });
}

// Builds columns from old to new, where r is the last close that extended or opened a column. Slot
// count - 1 is not read. The first column can stay without marks, its low one box above its high,
// if the first move that counts is a reversal.
std::vector<PointFigureColumn> PointFigureColumns(const int32_t* src, int32_t count, int32_t start,
                                                  int32_t box, int32_t reversal) {
    std::vector<PointFigureColumn> columns;
    if (src == nullptr || box < 1 || start < 0 || count - 2 < start) {
        return columns;
    }
    // The lower edge of the box a value lies in.
    const auto floorBox = [box](int64_t v) { return static_cast<int32_t>(v - v % box); };
    // A reversal is measured between closes, not between box edges: box 10 and reversal 3 need a
    // move of 30.
    const int64_t turn = static_cast<int64_t>(reversal) * box;
    int64_t r = 0;
    for (int32_t i = count - 2; i >= start; --i) {
        const int32_t v = src[i];
        // Zero and negative closes are skipped too, because floorBox relies on positive values: %
        // rounds toward zero, so -5 with box 10 would land on 0.
        if (v <= 0 || IsGap(v)) {
            continue;
        }
        if (columns.empty()) {
            // The reference opens a rising column that has no marks yet (low above high).
            r = v;
            columns.push_back({true, i, i, floorBox(r), floorBox(r) - box});
            continue;
        }
        const bool up = v > r;
        PointFigureColumn& column = columns.back();
        if (up == column.rising) {
            // With box 10, a first close of 105 gives low 100 and high 90; a close of 128 then
            // sets high to 120. A falling column that goes on takes its low one box below the box
            // of the close.
            if (up) {
                column.low = std::min(column.low, floorBox(r));
                column.high = std::max(column.high, floorBox(v));
            } else if (v < r) {
                column.high = std::max(column.high, floorBox(r) - box);
                column.low = std::min(column.low, floorBox(v) - box);
            } else {
                continue;
            }
            column.lastSlot = i;
            // The reference moves with every close in the column's direction, even one that adds
            // no box, so the next reversal is measured from the furthest close.
            r = v;
        } else if (std::llabs(static_cast<int64_t>(v) - r) >= turn) {
            // A new column starts one box away from the reference's box and ends, rising, one
            // box below the new close's box, falling, with it.
            PointFigureColumn next{up, i, i, 0, 0};
            // Continuing from 128 with turn 30, a close of 97 opens a falling column from 110 down
            // to 90. A later 130 opens a rising one from 90 up to 120.
            if (up) {
                next.low = floorBox(r);
                next.high = std::max(next.low, floorBox(v) - box);
            } else {
                next.high = floorBox(r) - box;
                next.low = std::min(next.high, floorBox(v));
            }
            // The push may move the vector's storage, so the reference named column must not be
            // used after it.
            columns.push_back(next);
            r = v;
        }
    }
    return columns;
}

int32_t PointFigureWidths(int32_t columns) {
    // Never below 50: 12 columns give 50, and 80 give 80.
    return std::max(columns, 50);
}

int32_t ThreeLineSlots(int32_t /*count*/) {
    // The same fixed number of slots applies however many closes there are.
    return kReadableColumns;
}

std::vector<BreakLine> NewestBreakLines(const int32_t* src, int32_t count, int32_t start,
                                        int32_t lineSlots) {
    // A close makes at most one line, so count slots hold the whole walk.
    std::vector<BreakLine> lines = ThreeLineBreak(src, count, start, std::max(count, 1));
    if (lineSlots <= 0) {
        return {};
    }
    if (lines.size() > static_cast<size_t>(lineSlots)) {
        // Lines are stored oldest first, so cutting the front keeps the newest. ThreeLineBreak
        // given the smaller limit directly would stop early and keep the oldest instead.
        lines.erase(lines.begin(), lines.end() - lineSlots);
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        // Indexes must start at 0 again after the cut; the slots and prices of the lines stay as
        // they were.
        lines[k].index = static_cast<int32_t>(k);
    }
    return lines;
}

// The two oldest priced closes make the first line, so fewer than two give an empty result. The
// walk then goes toward newer slots and stops once lineSlots lines exist.
std::vector<BreakLine> ThreeLineBreak(const int32_t* src, int32_t count, int32_t start,
                                      int32_t lineSlots) {
    std::vector<BreakLine> lines;
    if (src == nullptr || lineSlots <= 0 || start < 0 || count - 2 < start) {
        return lines;
    }
    const int32_t oldest = OldestPricedSlot(src, count - 1, start);
    const int32_t second = oldest > start ? OldestPricedSlot(src, oldest - 1, start) : -1;
    if (oldest < 0 || second < 0) {
        return lines;
    }
    const int32_t a = src[oldest];
    const int32_t b = src[second];
    bool rising = !(a > b);
    int32_t up = rising ? 1 : 0;
    int32_t down = rising ? 0 : 1;
    // The close of the latest line is ends[0], and each higher index is one line older. All six
    // start at the first line's close, so threshold can read any of them before six lines exist.
    int32_t ends[6] = {b, b, b, b, b, b};
    lines.push_back({0, second, a, b, rising});
    // Threshold a close must pass to turn against a run of `run` lines when the other
    // direction's latest run has `other` lines.
    const auto threshold = [&ends](int32_t run, int32_t other) {
        switch (run) {
            case 1:
                return ends[1];
            case 2:
                return ends[2];
            case 3:
                return other > 1 ? ends[4] : other == 1 ? ends[5] : ends[2];
            default:
                // For closes 100, 110, 120, 130, 140 the run is four and ends[3] is 110, where the
                // third line from the end began. A close of 109 turns; 110 does not.
                return ends[3];
        }
    };
    for (int32_t i = second - 1; i >= start && static_cast<int32_t>(lines.size()) < lineSlots;
         --i) {
        if (IsGap(src[i])) {
            continue;
        }
        const int32_t v = src[i];
        const BreakLine& lastLine = lines.back();
        BreakLine line{static_cast<int32_t>(lines.size()), i, 0, v, rising};
        // An equal close adds nothing; in a falling run it would otherwise pass the test below as
        // a continuation of zero height.
        if (v == ends[0]) {
            continue;
        }
        if (rising == (v > ends[0])) {
            line.from = lastLine.to;  // continuation
            if (rising) {
                // Capped at 4 because threshold treats all runs beyond three alike.
                up = std::min(up + 1, 4);
            } else {
                down = std::min(down + 1, 4);
            }
        } else {
            const int32_t t = rising ? threshold(up, down) : threshold(down, up);
            if (rising ? !(v < t) : !(v > t)) {
                continue;
            }
            line.from = lastLine.from;  // reversal from the start of the last line
            // Only the new direction's run restarts at 1. The old one keeps its length, which
            // threshold later reads as the other run.
            rising = !rising;
            line.rising = rising;
            if (rising) {
                up = 1;
            } else {
                down = 1;
            }
        }
        // Moves the ends one place older before the new close takes index 0. Copying from the back
        // is needed because the ranges overlap.
        std::copy_backward(ends, ends + 5, ends + 6);
        ends[0] = v;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace derived
