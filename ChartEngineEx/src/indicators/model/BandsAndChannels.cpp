// The lines drawn around or ahead of the price: Bollinger bands with %B and band width, the
// envelope, the high/low band, the price channel, the Ichimoku lines, the pivot levels and the
// DeMark projection.
#include <algorithm>
#include <cmath>
#include <vector>

#include "IndicatorMath.h"

using indicator_math::F;
using indicator_math::HalfUp;
using indicator_math::IsMarker;
using indicator_math::kNoValue;
using indicator_math::RoundAway;
using indicator_math::Trunc;

namespace bands_and_channels {

// The sums of a window of p walking from the oldest slot it may read toward start. Visit(i,
// mean, sd) is called for each complete window; a variance below 0 from rounding counts as 0.
template <typename Visit>
void DeviationWindows(const int32_t* source, int32_t end, int32_t period, int32_t start,
                      Visit visit) {
    double sum = 0;
    double squares = 0;
    // Slot 0 is the newest bar, and the window of slot i covers i to i + period - 1. Walking from
    // the oldest slot lets each step add one value and drop one, rather than sum the whole window
    // again.
    for (int32_t i = end - 1; i >= start; --i) {
        const double x = source[i];
        sum += x;
        squares += x * x;
        if (i <= end - period) {
            const double mean = sum / period;
            // The mean of the squares less the square of the mean, over period and not period - 1.
            // The values 1 and 3 give sum 4 and squares 10, so the variance is (10 - 16 / 2) / 2 =
            // 1.
            const double variance = std::max((squares - sum * sum / period) / period, 0.0);
            visit(i, mean, std::sqrt(variance));
            // The oldest value leaves only after the visit; the sums then hold period - 1 values,
            // ready for the next slot's own.
            const double leaving = source[i + period - 1];
            sum -= leaving;
            squares -= leaving * leaving;
        }
    }
}

// The middle of the window's range, its missing bars skipped; not a number when the window
// holds missing bars only.
double Midpoint(const int32_t* high, const int32_t* low, int32_t i, int32_t n) {
    const int32_t lowest = CCalculater::DibMin(low + i, n, 0, 0);
    const int32_t highest = CCalculater::DibMax(high + i, n, 0, 0);
    if (IsMarker(lowest) || IsMarker(highest)) {
        // Not a number stands for "no value" here because every int32 could be a real price;
        // callers test it with isnan before they round.
        return std::nan("");
    }
    // Added as doubles, since two large prices can exceed int32.
    return (static_cast<double>(lowest) + highest) * 0.5;
}

int32_t Divisor(int32_t unit) {
    // A unit of 0 would divide by zero in the pivot and DeMark formulas, so it counts as 1.
    return unit == 0 ? 1 : unit;
}

}  // namespace bands_and_channels

// Draws a centre line and up to three pairs of bands, each at its own multiple of the standard
// deviation. Slots without a complete window are not written and keep what the caller put there.
void CCalculater::GetBollingerBand4VQ(const int32_t* source, int32_t count, int32_t leadIn,
                                      int32_t period, const double* widths, int32_t start,
                                      int32_t* centre, int32_t* upper1, int32_t* upper2,
                                      int32_t* upper3, int32_t* lower1, int32_t* lower2,
                                      int32_t* lower3) {
    // The callback runs this method again on a stretch of n bars at offset o, with all arrays
    // moved by o and start at 0. When the split reports true, the work was done there and the
    // undivided pass must not run.
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetBollingerBand4VQ(source + o, n, l, period, widths, 0, centre + o, upper1 + o,
                                    upper2 + o, upper3 + o, lower1 + o, lower2 + o, lower3 + o);
            })) {
        return;
    }
    if (source == nullptr || widths == nullptr || centre == nullptr || period < 1 || start < 0 ||
        count < period) {
        return;
    }
    // Reads at most period - 1 lead-in slots past count, as many as the oldest bar's window needs.
    // With 100 bars, period 20 and a lead-in of 30, end is 119 and even slot 99 has a full window;
    // without lead-in end is 100 and slot 80 is the first.
    const int32_t end = std::min(period - 1 + count, count + leadIn);
    if (end - 1 < start) {
        return;
    }
    int32_t* uppers[3] = {upper1, upper2, upper3};
    int32_t* lowers[3] = {lower1, lower2, lower3};
    bands_and_channels::DeviationWindows(
        source, end, period, start, [&](int32_t i, double mean, double sd) {
            if (i >= count) {
                return;
            }
            centre[i] = HalfUp(mean);
            for (int k = 0; k < 3; ++k) {
                const double w = widths[k];
                // A width of 0 or less switches a pair off, and a pair is drawn only when both of
                // its arrays are given.
                if (w <= 0 || uppers[k] == nullptr || lowers[k] == nullptr) {
                    continue;
                }
                uppers[k][i] = HalfUp(w * sd + mean);
                lowers[k][i] = HalfUp(mean - sd * w);
            }
        });
}

// Bands around the average of three series per bar. There is no lead-in here, so with 100 bars and
// period 20 the oldest slot written is 80.
void CCalculater::GetBollingerBand(const int32_t* a, const int32_t* b, const int32_t* c,
                                   int32_t count, int32_t period, double width, int32_t start,
                                   int32_t* centre, int32_t* upper, int32_t* lower) {
    if (indicator_math::SplitAtGaps({a, b, c}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetBollingerBand(a + o, b + o, c + o, n, period, width, 0,
                                                         centre + o, upper + o, lower + o);
                                    })) {
        return;
    }
    if (a == nullptr || b == nullptr || c == nullptr || centre == nullptr || upper == nullptr ||
        lower == nullptr || period < 1 || start < 0 || count < period) {
        return;
    }
    std::vector<double> typical(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The first operand is widened so that the whole sum is done in 64 bits; dividing by 3.0
        // keeps the thirds.
        typical[static_cast<size_t>(i)] = (static_cast<int64_t>(a[i]) + b[i] + c[i]) / 3.0;
    }
    // The same running sums as DeviationWindows(), which takes an int32 source and would lose the
    // fractions of the averages.
    double sum = 0;
    double squares = 0;
    for (int32_t i = count - 1; i >= start; --i) {
        const double x = typical[static_cast<size_t>(i)];
        sum += x;
        squares += x * x;
        if (i <= count - period) {
            const double mean = sum / period;
            const double sd = std::sqrt(std::max((squares - sum * sum / period) / period, 0.0));
            centre[i] = RoundAway(mean);
            upper[i] = RoundAway(mean + sd * width);
            lower[i] = RoundAway(mean - sd * width);
            const double leaving = typical[static_cast<size_t>(i + period - 1)];
            sum -= leaving;
            squares -= leaving * leaving;
        }
    }
}

// Gives the place of the price between the bands in percent, 0 at the lower and 100 at the upper
// one; prices outside the bands fall below 0 or above 100. The width is in hundredths of a
// standard deviation, so 200 means two.
void CCalculater::GetBandB(const int32_t* source, int32_t count, int32_t period, int32_t width,
                           int32_t leadIn, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetBandB(source + o, n, period, width, l, 0, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count < period) {
        return;
    }
    const int32_t end = std::min(period - 1 + count, count + leadIn);
    if (end - 1 < start) {
        return;
    }
    bands_and_channels::DeviationWindows(
        source, end, period, start, [&](int32_t i, double mean, double sd) {
            const double d = sd * width / 100.0;
            const double lower = mean - d;
            const double range = (d + mean) - lower;
            // Equal prices throughout the window, or a width of 0, leave no range to divide by,
            // and the slot stays unwritten.
            if (i < count && range != 0) {
                // With mean 100, deviation 5 and width 200 the bands are 90 and 110, so a price of
                // 105 gives 15 * 100 / 20 = 75. The distance from the lower band is rounded before
                // it is scaled.
                out[i] = Trunc(RoundAway(F(source[i]) - lower) * 100.0 / range);
            }
        });
}

// Gives the distance between the bands as a share of the mean, in ten-thousandths. The width is in
// hundredths of a standard deviation, as in GetBandB().
void CCalculater::GetBandWidth(const int32_t* source, int32_t count, int32_t period, int32_t width,
                               int32_t leadIn, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetBandWidth(source + o, n, period, width, l, 0, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count < period) {
        return;
    }
    const int32_t end = std::min(period - 1 + count, count + leadIn);
    if (end - 1 < start) {
        return;
    }
    bands_and_channels::DeviationWindows(
        source, end, period, start, [&](int32_t i, double mean, double sd) {
            if (i >= count) {
                return;
            }
            const double d = sd * width / 100.0;
            const double spread = (d + mean) - (mean - d);
            // With mean 100, deviation 5 and width 200 the spread is 20 and the result 2000, which
            // is 20 percent. A mean of 0 cannot divide, so the scaled spread itself is stored.
            out[i] = mean == 0 ? RoundAway(spread * 10000.0) : RoundAway(spread * 10000.0 / mean);
        });
}

// Works slot by slot from a finished average, with no window, so a missing value only skips its
// own slot and no split at gaps is needed.
void CCalculater::GetEnvelope(const int32_t* average, int32_t count, int32_t percent, int32_t start,
                              int32_t* upper, int32_t* lower) {
    if (average == nullptr || upper == nullptr || lower == nullptr || start < 0) {
        return;
    }
    for (int32_t i = count - 1; i >= start; --i) {
        if (IsMarker(average[i])) {
            continue;
        }
        const double d = static_cast<double>(percent) * average[i] / 100.0;
        upper[i] = RoundAway(average[i] + d);
        lower[i] = RoundAway(average[i] - d);
    }
}

void CCalculater::GetHLBand(const int32_t* high, const int32_t* low, int32_t count, int32_t period,
                            int32_t start, int32_t* upper, int32_t* lower, int32_t* middle) {
    if (high == nullptr || low == nullptr || upper == nullptr || lower == nullptr ||
        middle == nullptr || period < 1 || start < 0) {
        return;
    }
    // The range covers the period bars before bar i, at i + 1 to i + period, and leaves out bar i
    // itself, so a bar can break through its own band. With 100 bars and period 20 the first slot
    // is 79, which reads 80 to 99. With too few bars the loop does not run.
    for (int32_t i = count - period - 1; i >= start; --i) {
        const int32_t hh = DibMax(high + i + 1, period, 0, 0);
        const int32_t ll = DibMin(low + i + 1, period, 0, 0);
        if (IsMarker(hh) || IsMarker(ll)) {
            continue;  // the bars before are all missing
        }
        upper[i] = hh;
        lower[i] = ll;
        // Summed in 64 bits because two prices near the int32 limit overflow; the division drops a
        // half.
        middle[i] = static_cast<int32_t>((static_cast<int64_t>(hh) + ll) / 2);
    }
}

void CCalculater::GetPriceChannel(const int32_t* high, const int32_t* low, const int32_t* close,
                                  int32_t count, int32_t start, int32_t period, int32_t* upper,
                                  int32_t* lower, int32_t* closeCopy) {
    if (high == nullptr || low == nullptr || close == nullptr || upper == nullptr ||
        lower == nullptr || closeCopy == nullptr || period < 1 || start < 0 || count <= period ||
        count - 1 < start) {
        return;
    }
    // As the high/low band: the range of the bars before skips the missing ones, and a missing
    // bar copies no close.
    for (int32_t i = count - 1; i >= start; --i) {
        // Done before the test for a full range, so the close is copied for the oldest bars too,
        // where the channel has no values yet.
        if (!IsMarker(close[i])) {
            closeCopy[i] = close[i];
        }
        if (i < count - period) {
            const int32_t hh = DibMax(high + i + 1, period, 0, 0);
            const int32_t ll = DibMin(low + i + 1, period, 0, 0);
            // Both ends are written or neither, so the channel never has one side only.
            if (!IsMarker(hh) && !IsMarker(ll)) {
                upper[i] = hh;
                lower[i] = ll;
            }
        }
    }
}

// Computes the five Ichimoku lines in one pass from the oldest slot. The base and conversion lines
// stay at the slot of their window, while the lagging and leading spans are displaced by
// basePeriod - 1 slots. Parts of the leading spans that fall beyond the newest bar go to ahead1
// and ahead2. Missing bars are skipped inside Midpoint(), so the series is not split at gaps.
void CCalculater::GetEqualDividedChart4VQ(const int32_t* high, const int32_t* low,
                                          const int32_t* close, int32_t count, int32_t leadIn,
                                          int32_t basePeriod, int32_t conversionPeriod,
                                          int32_t span2Period, int32_t start, int32_t* baseLine,
                                          int32_t* conversionLine, int32_t* laggingSpan,
                                          int32_t* leadingSpan1, int32_t* leadingSpan2,
                                          int32_t* ahead1, int32_t* ahead2) {
    if (high == nullptr || low == nullptr || close == nullptr || baseLine == nullptr ||
        conversionLine == nullptr || laggingSpan == nullptr || leadingSpan1 == nullptr ||
        leadingSpan2 == nullptr || basePeriod < 1 || conversionPeriod < 1 || span2Period < 1 ||
        start < 0) {
        return;
    }
    const int32_t widest = std::max({basePeriod, span2Period, conversionPeriod});
    // The lead-in is used only as far as the longest window plus the larger of basePeriod and
    // span2Period: periods 26, 9 and 52 cap it at 52 + 52 = 104 slots. A negative lead-in counts
    // as none.
    const int32_t end =
        count + std::min(widest + std::max(basePeriod, span2Period), std::max(leadIn, 0));
    // Too few bars for the second span stops all the lines, also those with shorter periods.
    if (count < span2Period || end - 1 < start) {
        return;
    }
    // The leading span 1 averages the base and conversion lines of one slot, so it starts where
    // both exist (a conversion period longer than the base period starts it later).
    for (int32_t i = end - 1; i >= start; --i) {
        // The displaced slot, basePeriod - 1 bars newer than i. With a base period of 26, slot 30
        // is tied to slot 5.
        const int32_t j = i + 1 - basePeriod;
        // Stays not a number until the window is complete, which keeps the first leading span from
        // using it below.
        double conversion = std::nan("");
        if (i <= end - conversionPeriod) {
            conversion = bands_and_channels::Midpoint(high, low, i, conversionPeriod);
            if (i < count && !std::isnan(conversion)) {
                conversionLine[i] = RoundAway(conversion);
            }
        }
        // The lagging span at i is the close of the newer bar j, so the newest basePeriod - 1
        // slots get none. The test j >= start also keeps close[j] from being read below index 0.
        if (j >= start && i < count && !IsMarker(close[j])) {
            laggingSpan[i] = close[j];
        }
        if (i <= end - basePeriod) {
            const double base = bands_and_channels::Midpoint(high, low, i, basePeriod);
            if (i < count && !std::isnan(base)) {
                baseLine[i] = RoundAway(base);
            }
            // Here i may lie in the lead-in as long as j falls on a bar: the older windows supply
            // the leading span of the oldest bars. The unrounded lines are averaged, so rounding
            // happens once.
            if (j < count && !std::isnan(base) && !std::isnan(conversion)) {
                const int32_t span = RoundAway((base + conversion) * 0.5);
                if (j >= start) {
                    leadingSpan1[j] = span;
                } else if (ahead1 != nullptr) {
                    // Index 0 is the value furthest ahead. With start 0 and a base period of 26, i
                    // = 24 gives j = -1, the first place after the newest bar, in ahead1[24], and
                    // i = 0 gives j = -25 in ahead1[0]. A given array thus needs basePeriod - 1
                    // slots.
                    ahead1[i - start] = span;
                }
            }
        }
        // The second span is taken over span2Period bars but displaced by basePeriod like the
        // first, so both edges of the cloud belong to the same slot.
        const double span2 = i <= end - span2Period && j < count
                                 ? bands_and_channels::Midpoint(high, low, i, span2Period)
                                 : std::nan("");
        if (!std::isnan(span2)) {
            const int32_t span = RoundAway(span2);
            if (j >= start) {
                leadingSpan2[j] = span;
            } else if (ahead2 != nullptr) {
                ahead2[i - start] = span;
            }
        }
    }
}

void CCalculater::GetEqualDividedChart(const int32_t* source, int32_t count, int32_t leadIn,
                                       int32_t basePeriod, int32_t conversionPeriod,
                                       int32_t span2Period, int32_t start, int32_t* baseLine,
                                       int32_t* conversionLine, int32_t* laggingSpan,
                                       int32_t* leadingSpan1, int32_t* leadingSpan2,
                                       int32_t* ahead1, int32_t* ahead2) {
    // One series stands in for high, low and close, so the midpoints are taken between the highest
    // and lowest of its own values.
    GetEqualDividedChart4VQ(source, source, source, count, leadIn, basePeriod, conversionPeriod,
                            span2Period, start, baseLine, conversionLine, laggingSpan, leadingSpan1,
                            leadingSpan2, ahead1, ahead2);
}

// Each bar's prices give the levels for the bar after it, written at i - 1. The oldest slot
// therefore gets none, and the levels that follow from the bar at start are not computed.
void CCalculater::GetPivot(const int32_t* close, const int32_t* high, const int32_t* low,
                           int32_t count, int32_t start, int32_t* pivot, int32_t* support1,
                           int32_t* support2, int32_t* resistance1, int32_t* resistance2,
                           int32_t unit) {
    // Each stretch is worked out by itself, so the first bar after a gap gets no levels from the
    // bar before it.
    if (indicator_math::SplitAtGaps(
            {close, high, low}, nullptr, count, 0, start, [&](int32_t o, int32_t n, int32_t l) {
                GetPivot(close + o, high + o, low + o, n, 0, pivot + o, support1 + o, support2 + o,
                         resistance1 + o, resistance2 + o, unit);
            })) {
        return;
    }
    if (close == nullptr || high == nullptr || low == nullptr || pivot == nullptr ||
        support1 == nullptr || support2 == nullptr || resistance1 == nullptr ||
        resistance2 == nullptr || start < 0) {
        return;
    }
    const int32_t d = bands_and_channels::Divisor(unit);
    for (int32_t i = count - 1; i >= start + 1; --i) {
        // The inner divisions are whole-number ones, so each price is cut to full units before
        // averaging: 105, 119 and 101 with unit 10 give (10 + 11 + 10) / 3 * 10, about 103.3.
        const double levels =
            (static_cast<double>(close[i] / d) + high[i] / d + low[i] / d) / 3.0 * d;
        const int64_t p = HalfUp(F(levels));
        const int32_t next = i - 1;
        // In 64 bits: a bar's range across the ends of int32 is wider than int32 holds.
        const int64_t range = int64_t{high[i]} - low[i];
        pivot[next] = indicator_math::Clamp32(static_cast<double>(p));
        // With a pivot of 100, high 110 and low 90 the supports are 90 and 80 and the resistances
        // 110 and 120. Since p has 64 bits, doubling it cannot overflow, and the clamp brings the
        // result back into int32.
        support1[next] = indicator_math::Clamp32(static_cast<double>(2 * p - high[i]));
        support2[next] = indicator_math::Clamp32(static_cast<double>(p - range));
        resistance1[next] = indicator_math::Clamp32(static_cast<double>(2 * p - low[i]));
        resistance2[next] = indicator_math::Clamp32(static_cast<double>(p + range));
    }
}

// Projects a high and a low from each bar's own four prices and writes them at that bar's slot,
// not at the next one as GetPivot() does.
void CCalculater::GetDMARK(const int32_t* open, const int32_t* high, const int32_t* low,
                           const int32_t* close, int32_t count, int32_t start,
                           int32_t* projectedHigh, int32_t* projectedLow, int32_t unit) {
    if (indicator_math::SplitAtGaps({open, high, low, close}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetDMARK(open + o, high + o, low + o, close + o, n, 0,
                                                 projectedHigh + o, projectedLow + o, unit);
                                    })) {
        return;
    }
    if (open == nullptr || high == nullptr || low == nullptr || close == nullptr ||
        projectedHigh == nullptr || projectedLow == nullptr || start < 0) {
        return;
    }
    // A double on purpose of the formula: the prices keep their fractions of a unit here, whereas
    // GetPivot() cuts them off.
    const double d = bands_and_channels::Divisor(unit);
    for (int32_t i = count - 1; i >= start; --i) {
        const double o = open[i] / d;
        const double h = high[i] / d;
        const double l = low[i] / d;
        const double c = close[i] / d;
        double x = 0;
        // The weight goes to the high after a rise, to the low after a fall and to the close when
        // open and close agree. The comparison for equality is exact, because equal prices divided
        // by the same d give equal doubles.
        if (o < c) {
            x = 2 * h + l + c;
        } else if (o == c) {
            x = h + l + 2 * c;
        } else {
            x = h + 2 * l + c;
        }
        // For open 95, high 110, low 90, close 105 and unit 1, x is 220 + 90 + 105 = 415 and its
        // half 207.5 is cut to 207. Taking off the low gives a projected high of 117, taking off
        // the high a projected low of 97.
        const int64_t projected = Trunc(x * 0.5 * d);
        projectedHigh[i] = indicator_math::Clamp32(static_cast<double>(projected - low[i]));
        projectedLow[i] = indicator_math::Clamp32(static_cast<double>(projected - high[i]));
    }
}
