// Direction and strength of a move, and the size of the range: +DI, -DI and ADX, the parabolic
// stop-and-reverse, the average true range, the vertical horizontal filter, the swing index,
// the automatic peaks and troughs, the mass index and Chaikin's volatility.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "IndicatorMath.h"

using indicator_math::F;
using indicator_math::HalfUp;
using indicator_math::kNoValue;
using indicator_math::RoundAway;

namespace trend_and_volatility {

using indicator_math::Movement;
using indicator_math::MovementAt;

// Wilder-smoothed DI lines; returns the first slot written (count - period - 1).
void DirectionalLines(const int32_t* high, const int32_t* close, const int32_t* low, int32_t count,
                      int32_t period, int32_t start, int32_t* plusDI, int32_t* minusDI) {
    // Slot 0 is the newest bar, so the walk runs from high slots to low ones. It starts at count -
    // 2 because each movement compares bar i with the older bar i + 1. The three totals must be
    // carried through in this order, as each smoothed value depends on the one before it.
    double plus = 0;
    double minus = 0;
    double range = 0;
    for (int32_t i = count - 2; i >= start; --i) {
        const Movement m = MovementAt(high, close, low, i);
        // The oldest period movements are summed plainly as the seed. With count 100 and period 14
        // these are slots 98 down to 85.
        if (i >= count - period - 1) {
            plus += m.plus;
            minus += m.minus;
            range += m.range;
        } else {
            // Past the seed, each total gives up one part in period of itself and takes in the new
            // movement whole. A total of 140 with period 14 and a movement of 24 becomes 140 - 10
            // + 24 = 154.
            plus = plus - plus / period + m.plus;
            minus = minus - minus / period + m.minus;
            range = range - range / period + m.range;
        }
        // The last seeding slot is also the first one written, so the two conditions overlap at
        // count - period - 1. Older slots are left as they were.
        if (i <= count - period - 1) {
            // A run of bars without range would divide by zero; both lines are stored as 0 there,
            // which is a value and not a missing marker.
            if (range == 0) {
                plusDI[i] = 0;
                minusDI[i] = 0;
            } else {
                // The share is stored in hundredths of a percent: plus 30 over range 120 gives
                // 2500, meaning 25.00.
                plusDI[i] = HalfUp(plus / range * 10000.0);
                minusDI[i] = HalfUp(minus / range * 10000.0);
            }
        }
    }
}

}  // namespace trend_and_volatility

// Writes the two directional lines alone; GetADX4VQ computes the same lines through the same
// helper, so a change to the helper alters both methods.
void CCalculater::GetDMI4VQ(const int32_t* high, const int32_t* close, const int32_t* low,
                            int32_t count, int32_t period, int32_t start, int32_t* plusDI,
                            int32_t* minusDI) {
    // The lambda calls this same method on one run of bars. Every pointer moves by the run's
    // offset o and start becomes 0, so the run's oldest bar sits at n - 1 and the smoothing seeds
    // afresh there. A true result means the nested calls have done the work and the outer call
    // must not walk the bars again.
    if (indicator_math::SplitAtGaps(
            {high, close, low}, nullptr, count, 0, start, [&](int32_t o, int32_t n, int32_t l) {
                GetDMI4VQ(high + o, close + o, low + o, n, period, 0, plusDI + o, minusDI + o);
            })) {
        return;
    }
    // At least one slot from start onwards needs an older neighbour, hence count - 2 must reach
    // start.
    if (high == nullptr || close == nullptr || low == nullptr || plusDI == nullptr ||
        minusDI == nullptr || period < 1 || start < 0 || count < 2 || count - 2 < start) {
        return;
    }
    trend_and_volatility::DirectionalLines(high, close, low, count, period, start, plusDI, minusDI);
}

// Works in two passes: the directional lines are written first, then their stored, rounded values
// are read back to form the index. The caller's plusDI and minusDI arrays are therefore input to
// the second pass as well as output.
void CCalculater::GetADX4VQ(const int32_t* high, const int32_t* close, const int32_t* low,
                            int32_t count, int32_t diPeriod, int32_t adxPeriod, int32_t start,
                            int32_t* plusDI, int32_t* minusDI, int32_t* adx) {
    if (indicator_math::SplitAtGaps({high, close, low}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetADX4VQ(high + o, close + o, low + o, n, diPeriod,
                                                  adxPeriod, 0, plusDI + o, minusDI + o, adx + o);
                                    })) {
        return;
    }
    if (high == nullptr || close == nullptr || low == nullptr || plusDI == nullptr ||
        minusDI == nullptr || adx == nullptr || diPeriod < 1 || adxPeriod < 1 || start < 0 ||
        count < 2 || count - 2 < start) {
        return;
    }
    trend_and_volatility::DirectionalLines(high, close, low, count, diPeriod, start, plusDI,
                                           minusDI);
    // The first slot with directional lines, and the slot where adxPeriod of them have been seen.
    // With count 100 and both periods 14, first is 85 and seed is 72, and slots 85 to 72 make up
    // the 14 values. When first falls below start the loop does not run and adx is left untouched.
    const int32_t first = count - diPeriod - 1;
    const int32_t seed = first - adxPeriod + 1;
    // Gives the index as a fraction; the factor of 10000 is applied where it is averaged. Two
    // lines that cancel to a zero sum count as 0, which avoids the division.
    const auto dx = [&](int32_t i) {
        const double sum = static_cast<double>(plusDI[i]) + minusDI[i];
        return sum == 0 ? 0.0
                        : std::fabs(static_cast<double>(plusDI[i]) - minusDI[i]) / std::fabs(sum);
    };
    double sum = 0;
    for (int32_t i = first; i >= start; --i) {
        if (i >= seed) {
            sum += dx(i);
            if (i == seed) {
                adx[i] = HalfUp(sum * 10000.0 / adxPeriod);
            }
            continue;
        }
        // The product is widened to 64 bits before multiplying. It carries on from the stored,
        // rounded adx[i + 1]: with period 14, a previous value of 2500 and a fraction of 0.40,
        // (4000 + 13 * 2500) / 14 is stored as 2607. Carrying an unrounded value instead would
        // change the results.
        const int64_t carried = static_cast<int64_t>(adxPeriod - 1) * adx[i + 1];
        adx[i] = HalfUp((dx(i) * 10000.0 + static_cast<double>(carried)) / adxPeriod);
    }
}

// Finds the first bar whose close differs from the one before, opens a trend there, then moves or
// reverses the stop bar by bar up to the newest.
void CCalculater::GetParabolic4VQ(const int32_t* close, const int32_t* high, const int32_t* low,
                                  int32_t count, int32_t maximum, int32_t step, int32_t start,
                                  int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {close, high, low}, nullptr, count, 0, start, [&](int32_t o, int32_t n, int32_t l) {
                GetParabolic4VQ(close + o, high + o, low + o, n, maximum, step, 0, out + o);
            })) {
        return;
    }
    if (close == nullptr || high == nullptr || low == nullptr || out == nullptr || start < 0 ||
        count < start + 2) {
        return;
    }
    // Both parameters come in hundredths, so a step of 2 means 0.02 and a maximum of 20 means
    // 0.20.
    const double stepValue = F(static_cast<double>(step)) / 100.0;
    const double maximumValue = F(static_cast<double>(maximum)) / 100.0;
    double factor = stepValue;
    bool rising = false;
    double extreme = 0;
    double sar = 0;
    int32_t first = -1;
    // Bars with unchanged closes give no direction and are passed over. The search ends above
    // start, which leaves at least one bar for the second loop; if no close differs, nothing is
    // written.
    for (int32_t i = count - 2; i > start; --i) {
        if (close[i] == close[i + 1]) {
            continue;
        }
        rising = close[i] > close[i + 1];
        extreme = rising ? high[i] : low[i];
        sar = rising ? low[i] : high[i];
        out[i] = static_cast<int32_t>(sar);
        first = i;
        break;
    }
    if (first < 0) {
        return;
    }
    for (int32_t i = first - 1; i >= start; --i) {
        // A bar that goes strictly through the stop reverses the trend; merely touching it does
        // not. The old trend's extreme becomes the new stop, so sar must be taken from extreme
        // before extreme is replaced by this bar's price.
        if (rising && sar > low[i]) {
            sar = extreme;
            factor = stepValue;
            extreme = low[i];
            rising = false;
        } else if (!rising && high[i] > sar) {
            sar = extreme;
            factor = stepValue;
            extreme = high[i];
            rising = true;
        } else {
            // The stop moves with the extreme and factor known before this bar, and the bar
            // updates them afterwards for the next step. From stop 1000, extreme 1100 and factor
            // 0.02 the stop becomes 1002; a high of 1120 then sets the extreme to 1120 and the
            // factor to 0.04.
            sar += (extreme - sar) * factor;
            if (rising && high[i] > extreme) {
                factor += stepValue;
                extreme = high[i];
            } else if (!rising && low[i] < extreme) {
                factor += stepValue;
                extreme = low[i];
            }
            factor = std::min(factor, maximumValue);
        }
        // Rounding applies to the stored value alone; sar itself keeps its fraction, so rounding
        // errors do not build up along the trend.
        out[i] = HalfUp(sar);
    }
}

// Seeds with the plain mean of the oldest period ranges, then smooths from one stored value to the
// next. Values are in hundredths of the price unit.
void CCalculater::GetATR(const int32_t* high, const int32_t* low, const int32_t* close,
                         int32_t count, int32_t start, int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({high, low, close}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetATR(high + o, low + o, close + o, n, 0, period, out + o);
                                    })) {
        return;
    }
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || period < 1 ||
        start < 0 || count < period || count - period < start) {
        return;
    }
    // The range is widened to the previous close when the bar gaps away from it. The oldest bar
    // has no previous close, and reading close[i + 1] there would run past the array, so it uses
    // high minus low.
    const auto range = [&](int32_t i) {
        const double spread = static_cast<double>(high[i]) - low[i];
        if (i == count - 1) {
            return spread;
        }
        const double previous = close[i + 1];
        return std::max({spread, high[i] - previous, previous - low[i]});
    };
    double sum = 0;
    for (int32_t i = count - 1; i >= count - period; --i) {
        sum += range(i);
    }
    // With count 20 and period 5 the seed covers slots 19 to 15 and is written at 15. The check
    // above guarantees that this slot is not below start.
    out[count - period] = RoundAway(sum * 100.0 / period);
    for (int32_t i = count - period - 1; i >= start; --i) {
        // Moves the previous value one part in period towards the new range. A previous 250, a
        // range of 5 and period 10 give (500 - 250) / 10 + 250 = 275. It reads the rounded out[i +
        // 1], so the newest value can be continued from the stored line.
        out[i] = RoundAway((range(i) * 100.0 - out[i + 1]) / period + out[i + 1]);
    }
}

// Divides the spread of the closes in a window by the path travelled through it, as a percentage.
// The unnamed parameter is not read, and the nested call passes 0 for it.
void CCalculater::GetVHF(const int32_t* source, int32_t count, int32_t, int32_t start,
                         int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {source}, nullptr, count, 0, start,
            [&](int32_t o, int32_t n, int32_t) { GetVHF(source + o, n, 0, 0, period, out + o); })) {
        return;
    }
    // A window of period changes needs period + 1 bars, so a count equal to period is refused.
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count <= period) {
        return;
    }
    const auto change = [&](int32_t k) {
        return std::fabs(static_cast<double>(source[k]) - source[k + 1]);
    };
    double sum = 0;
    for (int32_t i = count - 2; i >= start; --i) {
        sum += change(i);
        // The sum now holds the changes at i to i + period - 1, the last of which reads source[i +
        // period]. The spread covers the period values from i. With period 3 and values 13, 11,
        // 12, 10 from the newest, the changes add up to 5, the spread is 13 - 11 = 2, and 40 is
        // stored.
        if (i <= count - period - 1) {
            const double spread =
                static_cast<double>(*std::max_element(source + i, source + i + period)) -
                *std::min_element(source + i, source + i + period);
            // A completely flat window leaves the slot as it was rather than writing 0.
            if (sum != 0) {
                out[i] = RoundAway(spread / sum * 100.0);
            }
            // The oldest change leaves after the output, so that the next bar's change completes
            // the window again.
            sum -= change(i + period - 1);
        }
    }
}

// Wilder's swing index, held to -100 .. 100 (-10000 .. 10000 stored). A bar whose range term or
// limit is zero has no value.
void CCalculater::GetSwingIndex(const int32_t* open, const int32_t* high, const int32_t* low,
                                const int32_t* close, int32_t count, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({open, high, low, close}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetSwingIndex(open + o, high + o, low + o, close + o, n, 0,
                                                      out + o);
                                    })) {
        return;
    }
    if (open == nullptr || high == nullptr || low == nullptr || close == nullptr ||
        out == nullptr || start < 0) {
        return;
    }
    // The oldest bar is skipped since every value needs the previous open and close; with fewer
    // than two bars the loop does nothing.
    for (int32_t i = count - 2; i >= start; --i) {
        const double o = open[i];
        const double h = high[i];
        const double l = low[i];
        const double c = close[i];
        const double op = open[i + 1];
        const double cp = close[i + 1];
        const double a = std::fabs(h - cp);
        const double b = std::fabs(l - cp);
        const double cr = std::fabs(h - l);
        const double d = std::fabs(cp - op);
        double r = 0;
        // The strictly largest of the three distances picks the formula, and a tie falls to the
        // last branch. With a = 6, b = 2, cr = 4 and d = 4 the first applies: 6 - 1 + 1 = 6.
        if (a > b && a > cr) {
            r = a - b / 2 + d / 4;
        } else if (b > a && b > cr) {
            r = b - a / 2 + d / 4;
        } else {
            r = cr + d / 4;
        }
        // The limit is a twentieth of the previous close in integer division, so a close of 1010
        // gives 50 and a stored close below 20 gives 0.
        const int32_t limit = close[i + 1] / 20;
        if (r == 0 || limit == 0) {
            continue;
        }
        // Example: previous open 992 and close 1000, then open 1002, high 1010, low 998, close
        // 1008. The range term is 12 + 8 / 4 = 14, n is (3 + 8 + 2) / 14, k is 10 and the limit
        // 50, so si is about 9.29 and 929 is stored.
        const double n = ((c - o) / 2 + (c - cp) + (cp - op) / 4) / r;
        const double k = std::max(a, b);
        const double si = k / limit * n * 50;
        if (si > 100) {
            out[i] = 10000;
        } else if (si < -100) {
            out[i] = -10000;
        } else {
            out[i] = RoundAway(si * 100);
        }
    }
}

// Needs a period of at least 2: with fewer, every bar would be its own turning point.
void CCalculater::GetAutoTrend(const int32_t* high, const int32_t* low, const int32_t*,
                               int32_t period, int32_t count, int32_t start, int32_t* peaks,
                               int32_t* troughs) {
    // Missing bars are handled inside the loop and not by splitting into runs, so the alternation
    // of peaks and troughs carries on across a gap.
    if (high == nullptr || low == nullptr || peaks == nullptr || troughs == nullptr || period < 2 ||
        start < 0) {
        return;
    }
    enum class Turn { kNone, kPeak, kTrough };
    Turn state = Turn::kNone;
    for (int32_t i = count - 1; i >= start; --i) {
        // Starting from the bar's own prices makes both strict comparisons below fail. A bar with
        // fewer than period - 1 newer bars down to start therefore gets no turning point yet.
        int32_t hh = high[i];
        int32_t ll = low[i];
        if (i > start && i - period + 1 >= start) {
            // The window is the period - 1 bars newer than i: with period 3, slots i - 1 and i -
            // 2. If all of them are missing, these starting values stay, and for prices of zero or
            // more neither test below can hold.
            hh = 0;
            ll = 2147483647;
            for (int32_t k = i - 1; k >= i - period + 1; --k) {
                if (!indicator_math::IsMarker(high[k]) && !indicator_math::IsMarker(low[k])) {
                    hh = std::max(hh, high[k]);  // a missing bar is no part of the range
                    ll = std::min(ll, low[k]);
                }
            }
        }
        // Both slots are cleared before anything is decided, so a turning point from an earlier
        // calculation does not survive when newer bars no longer support it.
        peaks[i] = kNoValue;
        troughs[i] = kNoValue;
        if (indicator_math::IsMarker(high[i]) || indicator_math::IsMarker(low[i])) {
            continue;  // a missing bar is never a turning point
        }
        // Both ends of the bar must lie beyond the whole window: a high above every newer high is
        // not enough for a peak unless the low is also above every newer low.
        const bool peak = high[i] > hh && low[i] > ll;
        const bool trough = low[i] < ll && high[i] < hh;
        // Peaks and troughs alternate. Of several peaks in a row the oldest is kept, because state
        // changes only when a turn is recorded; this depends on walking from the oldest bar.
        if (peak && state != Turn::kPeak) {
            peaks[i] = high[i];
            state = Turn::kPeak;
        } else if (trough && state != Turn::kTrough) {
            troughs[i] = low[i];
            state = Turn::kTrough;
        }
    }
}

// Sums, over sumPeriod bars, the ratio of an exponential average of the bar range to the average
// of that average.
void CCalculater::GetMassIndex(const int32_t* high, const int32_t* low, int32_t count,
                               int32_t start, int32_t emaPeriod, int32_t sumPeriod, int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {high, low}, nullptr, count, 0, start, [&](int32_t o, int32_t n, int32_t l) {
                GetMassIndex(high + o, low + o, n, 0, emaPeriod, sumPeriod, out + o);
            })) {
        return;
    }
    if (high == nullptr || low == nullptr || out == nullptr || emaPeriod < 1 || sumPeriod < 1 ||
        start < 0 || count < 1) {
        return;
    }
    const double alpha = 2.0 / (emaPeriod + 1);
    // Each average waits for emaPeriod inputs before it is used. With count 100, emaPeriod 9 and
    // sumPeriod 25, the second average starts at slot 91, ratios count from 83, and the first sum,
    // of slots 83 to 59, is written at 59.
    const int32_t ratioStart = count - 2 * emaPeriod + 1;
    const int32_t outStart = count - 2 * emaPeriod - sumPeriod + 2;
    // The ratios are kept so that each can be taken out of the running sum once it leaves the
    // window.
    std::vector<double> ratio(static_cast<size_t>(count), 0.0);
    double ema1 = 0;
    double ema2 = 0;
    double sum = 0;
    for (int32_t i = count - 1; i >= start; --i) {
        const double d = static_cast<double>(high[i]) - low[i];
        // The first average is seeded with the oldest bar's range, and the second with the first
        // average's value at its own starting slot.
        ema1 = i == count - 1 ? d : (1 - alpha) * ema1 + alpha * d;
        if (i == count - emaPeriod) {
            ema2 = ema1;
        } else if (i < count - emaPeriod) {
            ema2 = (1 - alpha) * ema2 + alpha * ema1;
        }
        if (i <= ratioStart) {
            // Bars without any range would give zero over zero; such a ratio counts as 0.
            const double r = ema2 == 0 ? 0 : ema1 / ema2;
            ratio[static_cast<size_t>(i)] = r;
            sum += r;
        }
        // The sum is written while it holds sumPeriod ratios, then the oldest is removed.
        // Twenty-five ratios of 1 are stored as 2500.
        if (i <= outStart) {
            out[i] = RoundAway(sum * 100.0);
            sum -= ratio[static_cast<size_t>(i + sumPeriod - 1)];
        }
    }
}

// Compares a simple average of the bar range with an older one and stores the change in hundredths
// of a percent.
void CCalculater::GetCV(const int32_t* high, const int32_t* low, int32_t count, int32_t start,
                        int32_t averagePeriod, int32_t changePeriod, int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {high, low}, nullptr, count, 0, start, [&](int32_t o, int32_t n, int32_t l) {
                GetCV(high + o, low + o, n, 0, averagePeriod, changePeriod, out + o);
            })) {
        return;
    }
    if (high == nullptr || low == nullptr || out == nullptr || averagePeriod < 1 ||
        changePeriod < 1 || start < 0 || count < averagePeriod || count < changePeriod) {
        return;
    }
    std::vector<double> average(static_cast<size_t>(count), 0.0);
    double sum = 0;
    // The first slot where both averages exist. With count 100 and both periods 10, averages start
    // at slot 90 and output at 81, which looks back to 90: the distance is changePeriod - 1 bars,
    // as the period counts both ends.
    const int32_t first = count - averagePeriod - changePeriod + 1;
    for (int32_t i = count - 1; i >= start; --i) {
        sum += static_cast<double>(high[i]) - low[i];
        if (i <= count - averagePeriod) {
            average[static_cast<size_t>(i)] = sum / averagePeriod;
            // Takes out the oldest bar of the window after its average is stored, leaving room for
            // the next bar's range.
            sum -= static_cast<double>(high[i + averagePeriod - 1]) - low[i + averagePeriod - 1];
        }
        if (i <= first) {
            const double previous = average[static_cast<size_t>(i + changePeriod - 1)];
            // An average that rises from 10 to 12 gives 2000. An older average of zero has no
            // relative change, and 0 is stored.
            out[i] =
                previous == 0
                    ? 0
                    : RoundAway((average[static_cast<size_t>(i)] - previous) / previous * 10000.0);
        }
    }
}

// The earlier set: the price moves in hundredths, whole percents, and the ADX carried on from
// its rounded value.
void CCalculater::GetDMI(const int32_t* high, const int32_t* close, const int32_t* low,
                         int32_t count, int32_t period, int32_t adxPeriod, int32_t adxrPeriod,
                         int32_t start, int32_t* plusDI, int32_t* minusDI, int32_t* adx,
                         int32_t* adxr) {
    if (indicator_math::SplitAtGaps(
            {high, close, low}, nullptr, count, 0, start, [&](int32_t o, int32_t n, int32_t) {
                GetDMI(high + o, close + o, low + o, n, period, adxPeriod, adxrPeriod, 0,
                       plusDI + o, minusDI + o, adx + o, adxr + o);
            })) {
        return;
    }
    if (high == nullptr || close == nullptr || low == nullptr || plusDI == nullptr ||
        minusDI == nullptr || adx == nullptr || adxr == nullptr || period < 1 || adxPeriod < 1 ||
        adxrPeriod < 0 || start < 0 || count < 1 || count - 1 < start) {
        return;
    }
    double plus = 0;
    double minus = 0;
    double range = 0;
    double sum = 0;  // the directional indexes before the first ADX
    int32_t previous = 0;
    const int32_t firstAdx = count - period - adxPeriod + 1;
    for (int32_t i = count - 2; i >= start; --i) {
        const double up = (static_cast<double>(high[i]) - high[i + 1]) / 100.0;
        const double down = (static_cast<double>(low[i + 1]) - low[i]) / 100.0;
        const double before = close[i + 1];
        // One side at most counts per bar: the larger move wins, and equal moves give 0 to both.
        const double pdm = up > down && up >= 0 ? up : 0;
        const double mdm = down > up && down >= 0 ? down : 0;
        const double tr =
            std::max({static_cast<double>(high[i]) - low[i], high[i] - before, before - low[i]}) /
            100.0;
        // The oldest period - 1 movements are summed without output. With count 100 and period 14
        // these are slots 98 to 86, and slot 85 is the first smoothed and written.
        if (i >= count - period) {
            plus += pdm;
            minus += mdm;
            range += tr;
            continue;
        }
        // An empty range total is raised to 0.001 before smoothing, so that with a period above 1
        // flat bars still leave a positive divisor.
        if (range <= 0) {
            range = 0.001;
        }
        plus = plus - plus / period + pdm;
        minus = minus - minus / period + mdm;
        range = range - range / period + tr;
        const int32_t p = HalfUp(plus / range * 100.0);
        const int32_t m = HalfUp(minus / range * 100.0);
        plusDI[i] = p;
        minusDI[i] = m;
        const double total = p + m == 0 ? 0.001 : static_cast<double>(p) + m;
        // The directional index in whole percent, rounded half up (adding the half after the
        // truncation would put a one-sided trend's ADX at 101).
        const double dx = HalfUp(std::abs(p - m) / total * 100.0);
        if (i > firstAdx) {
            sum += dx;
            continue;
        }
        const double value = i == firstAdx ? (sum + dx) / adxPeriod
                                           : ((adxPeriod - 1.0) * previous + dx) / adxPeriod;
        // The rounded value is what the next bar continues from: with adxPeriod 14, a previous 30
        // and an index of 44, (13 * 30 + 44) / 14 = 31.
        previous = HalfUp(value);
        adx[i] = previous;
        // The bound keeps adx[i + adxrPeriod] among slots this walk has already written; without
        // it the average would read old contents of the array.
        if (i < count - period - adxPeriod - adxrPeriod) {
            adxr[i] = HalfUp((static_cast<double>(adx[i]) + adx[i + adxrPeriod]) * 0.5);
        }
    }
}

// The earlier stop and reverse: a trend starts after three closes in a row move the same way,
// the acceleration grows by 0.02 on every bar of a trend up to 0.2, and the stop is truncated.
void CCalculater::GetParabolic(const int32_t* close, const int32_t* high, const int32_t* low,
                               int32_t count, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({close, high, low}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t) {
                                        GetParabolic(close + o, high + o, low + o, n, 0, out + o);
                                    })) {
        return;
    }
    if (close == nullptr || high == nullptr || low == nullptr || out == nullptr || start < 0 ||
        count - 2 < start) {
        return;
    }
    constexpr double kStep = 0.02;
    constexpr double kMaximum = 0.2;
    // Equal closes neither extend nor reset a run. A move the other way clears the opposite count
    // and its extreme, so highest and lowest cover the current run.
    int32_t risingRun = 0;
    int32_t fallingRun = 0;
    double highest = 0;
    double lowest = 9999999.0;
    bool rising = false;
    double extreme = 0;
    double sar = 0;
    int32_t first = -1;
    for (int32_t i = count - 2; i >= start && first < 0; --i) {
        if (close[i] > close[i + 1]) {
            fallingRun = 0;
            lowest = 9999999.0;
            highest = std::max(highest, static_cast<double>(high[i]));
            ++risingRun;
        } else if (close[i] < close[i + 1]) {
            risingRun = 0;
            highest = 0;
            lowest = std::min(lowest, static_cast<double>(low[i]));
            ++fallingRun;
        }
        // Three counted moves need four bars, so i is at most count - 4 here and the read at i + 3
        // stays inside the array.
        if (risingRun == 3 || fallingRun == 3) {
            rising = risingRun == 3;
            extreme = rising ? highest : lowest;
            sar = rising ? high[i + 3] : low[i + 3];
            out[i] = indicator_math::Trunc(sar);
            first = i;
        }
    }
    if (first < 0) {
        return;
    }
    // The acceleration a trend starts with, as after a reversal.
    double factor = kStep;
    for (int32_t i = first; i >= start; --i) {
        // Reaching the stop exactly is enough to reverse here, unlike in GetParabolic4VQ, where
        // the bar must pass it.
        if (rising && sar >= low[i]) {
            rising = false;
            sar = extreme;
            factor = kStep;
            extreme = high[i];
        } else if (!rising && high[i] >= sar) {
            rising = true;
            sar = extreme;
            factor = kStep;
            extreme = low[i];
        } else {
            // The order differs from GetParabolic4VQ: this bar's extreme and the larger factor
            // take effect before the stop moves. From stop 1000, extreme 1100, factor 0.02 and a
            // high of 1120, the factor becomes 0.04 and the stop 1000 + 120 * 0.04 = 1004.8,
            // stored as 1004.
            extreme = rising ? std::max(extreme, static_cast<double>(high[i]))
                             : std::min(extreme, static_cast<double>(low[i]));
            factor = std::min(factor + kStep, kMaximum);
            sar += (extreme - sar) * factor;
        }
        out[i] = indicator_math::Trunc(sar);
    }
}
