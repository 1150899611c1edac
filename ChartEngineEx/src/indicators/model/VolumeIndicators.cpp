// Price moves weighed by volume and buying and selling pressure inside the bar.
#include <algorithm>
#include <cmath>
#include <vector>

#include "IndicatorMath.h"

using indicator_math::F;
using indicator_math::HalfUp;
using indicator_math::kNoValue;
using indicator_math::RoundAway;
using indicator_math::Trunc;

namespace volume_indicators {

// NVI and PVI: the index moves on the bars whose volume falls (NVI) or rises (PVI) against the
// bar before, and carries its previous value over every other bar, including a bar without
// volume.
void VolumeIndex(const int32_t* close, const int32_t* volume, int32_t count, int32_t start,
                 int32_t* out, bool onFalling) {
    if (close == nullptr || volume == nullptr || out == nullptr || count < 1 || start < 0) {
        return;
    }
    // The oldest bar has no bar before it, so it carries the base of 10000 from which the index
    // grows. This slot is written whatever start is, since the loop below reads it as out[i + 1].
    out[count - 1] = 10000;
    double running = 10000;
    // Slot 0 is the newest bar and i + 1 is the bar before i, so the walk runs from old to new and
    // out[i + 1] is already final when slot i needs it.
    for (int32_t i = count - 2; i >= start; --i) {
        const bool moves =
            volume[i] != 0 && (onFalling ? volume[i] < volume[i + 1] : volume[i] > volume[i + 1]);
        // A previous close of zero cannot serve as a divisor, so such a bar carries the index like
        // a bar that does not move it.
        if (moves && close[i + 1] != 0) {
            // The step is the percentage change of the close applied to the rounded previous
            // index, while running itself keeps its fraction. With an index of 10000 and a close
            // going from 100 to 110, it adds 10000 * 10 / 100 = 1000 and gives 11000.
            running += out[i + 1] * (static_cast<double>(close[i]) - close[i + 1]) / close[i + 1];
            out[i] = RoundAway(running);
        } else {
            out[i] = out[i + 1];
        }
    }
}

}  // namespace volume_indicators

// Adds a bar's volume when its close rises, subtracts it when the close falls and repeats the
// previous total when it is unchanged. The oldest slot ends as kNoValue because it has no bar to
// compare with.
void CCalculater::GetOBV(const int32_t* close, const int32_t* volume, int32_t count, int32_t start,
                         int32_t* out) {
    // When this returns true the results come from the lambda, which reruns the method on n slots
    // from offset o. Inputs and out shift by the same o so the indexes stay aligned, and start
    // becomes 0 so that the piece is filled to its newest slot. Each piece restarts its total at
    // 0.
    if (indicator_math::SplitAtGaps(
            {close, volume}, nullptr, count, 0, start,
            [&](int32_t o, int32_t n, int32_t) { GetOBV(close + o, volume + o, n, 0, out + o); })) {
        return;
    }
    if (close == nullptr || volume == nullptr || out == nullptr || count < 2 || start < 0) {
        return;
    }
    // A temporary zero: if the second oldest bar has an unchanged close, it copies this slot, and
    // kNoValue must not spread from here into the line.
    out[count - 1] = 0;
    if (count - 2 < start) {
        out[count - 1] = kNoValue;
        return;
    }
    double running = 0;
    for (int32_t i = count - 2; i >= start; --i) {
        if (close[i] > close[i + 1]) {
            // The total keeps the fraction and only the output is rounded. Two rises with a volume
            // of 140 make 1.4 + 1.4 = 2.8 before rounding, rather than the sum of two values
            // already rounded.
            running += volume[i] / 100.0;
            out[i] = RoundAway(running);
        } else if (close[i] < close[i + 1]) {
            running -= volume[i] / 100.0;
            out[i] = RoundAway(running);
        } else {
            out[i] = out[i + 1];
        }
    }
    // Only now may the seed be replaced, since the loop has finished reading it.
    out[count - 1] = kNoValue;
}

// Compares the volume of rising bars with that of falling bars over period bars, counting half the
// volume of unchanged bars on both sides. Every window is summed anew, so the work grows with
// count times period.
void CCalculater::GetVR(const int32_t* close, const int32_t* volume, int32_t count, int32_t leadIn,
                        int32_t period, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({close, volume}, close, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetVR(close + o, volume + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    if (close == nullptr || volume == nullptr || out == nullptr || period < 1 || start < 0) {
        return;
    }
    // leadIn lets windows reach past count, so close and volume must hold data there. With count
    // 10 and period 4, leadIn 0 gives first = 4 and reads close up to index 8, while leadIn 4
    // gives first = 8 and reads up to index 12. A leadIn above period adds nothing more.
    const int32_t first = count - 2 + std::min(period, leadIn) - period;
    if (count < period - 2 || first < start) {
        return;
    }
    for (int32_t i = first; i >= start; --i) {
        double up = 0;
        double even = 0;
        double down = 0;
        // Each step also needs the close before it, so the window reads period volumes but period
        // + 1 closes.
        for (int32_t k = i; k < i + period; ++k) {
            if (close[k] > close[k + 1]) {
                up += volume[k];
            } else if (close[k] == close[k + 1]) {
                even += volume[k] / 2.0;
            } else {
                down += volume[k];
            }
        }
        // With up 300, down 150 and 100 traded on unchanged bars, even is 50 and the result is (50
        // + 300) * 100 / 200 = 175. A window of rises only has a zero divisor and yields 0.
        const double divisor = even + down;
        out[i] = divisor == 0 ? 0 : HalfUp((even + up) * 100.0 / divisor);
    }
}

// Money flow without a negative flow in the window is the top of the scale (10000).
void CCalculater::GetMFI(const int32_t* high, const int32_t* low, const int32_t* close,
                         const int32_t* volume, int32_t count, int32_t period, int32_t start,
                         int32_t* out) {
    // The flows and sums start afresh in each nested call, so no window spans two pieces.
    if (indicator_math::SplitAtGaps({high, low, close, volume}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetMFI(high + o, low + o, close + o, volume + o, n, period,
                                               0, out + o);
                                    })) {
        return;
    }
    if (high == nullptr || low == nullptr || close == nullptr || volume == nullptr ||
        out == nullptr || period < 1 || start < 0 || count - start < period) {
        return;
    }
    // The flows of the window decide "no negative flow", not the running sums: a sum that lost
    // its last negative flow keeps a rounding residue, which would read as a tiny negative flow.
    std::vector<double> positive(static_cast<size_t>(count), 0.0);
    // Both flows are kept per slot so that the exact amounts added to the sums can be taken out
    // again when their bar leaves the window.
    std::vector<double> negative(static_cast<size_t>(count), 0.0);
    // With 0 as the previous price, the oldest bar counts as a positive flow whenever its typical
    // price is above zero and it has volume.
    double previous = 0;
    double pos = 0;
    double neg = 0;
    int32_t positives = 0;  // flows of the window with an amount
    int32_t negatives = 0;
    int32_t visited = 0;
    for (int32_t i = count - 1; i >= start; --i) {
        ++visited;
        const double typical = (static_cast<double>(high[i]) + low[i] + close[i]) / 3.0;
        const double flow = volume[i] * typical;
        const auto s = static_cast<size_t>(i);
        if (typical > previous) {
            positive[s] = flow;
        } else if (typical < previous) {
            negative[s] = flow;
        }
        pos += positive[s];
        neg += negative[s];
        // A bar without volume has a flow of 0 and is counted on neither side, even if its price
        // moved.
        positives += positive[s] != 0 ? 1 : 0;
        negatives += negative[s] != 0 ? 1 : 0;
        previous = typical;
        // The first value appears once period bars are in the sums, which is at slot count -
        // period.
        if (visited >= period) {
            if (negatives == 0) {
                // Gains only: the top of the scale (the ratio is unbounded); no flow at all: 0.
                out[i] = positives > 0 ? 10000 : 0;
            } else {
                // Repeated adding and subtracting can leave pos slightly off, so the lower bound
                // of 0 keeps the result from dropping below the scale. With pos 300 and neg 100
                // the ratio is 3 and the result is (100 - 100 / 4) * 100 = 7500.
                const double ratio = std::max(pos / neg, 0.0);
                out[i] = Trunc((100.0 - 100.0 / (1.0 + ratio)) * 100.0);
            }
            // The oldest bar of the window leaves after the output is written, so the next pass
            // adds its own bar and has exactly period bars again.
            const auto leaving = static_cast<size_t>(i + period - 1);
            pos -= positive[leaving];
            neg -= negative[leaving];
            positives -= positive[leaving] != 0 ? 1 : 0;
            negatives -= negative[leaving] != 0 ? 1 : 0;
            if (positives == 0) {
                pos = 0;  // drop the residue with the last flow
            }
            if (negatives == 0) {
                neg = 0;
            }
        }
    }
}

// The unnamed parameter has no effect, which is why the nested call passes 0 for it. The index
// starts again at 10000 in each piece, because VolumeIndex seeds the oldest slot it is given.
void CCalculater::GetNVI(const int32_t* close, const int32_t* volume, int32_t count, int32_t,
                         int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({close, volume}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t) {
                                        GetNVI(close + o, volume + o, n, 0, 0, out + o);
                                    })) {
        return;
    }
    // The last argument picks the bars that move the index: true for falling volume here, false
    // for rising volume in GetPVI.
    volume_indicators::VolumeIndex(close, volume, count, start, out, true);
}

void CCalculater::GetPVI(const int32_t* close, const int32_t* volume, int32_t count, int32_t,
                         int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({close, volume}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t) {
                                        GetPVI(close + o, volume + o, n, 0, 0, out + o);
                                    })) {
        return;
    }
    volume_indicators::VolumeIndex(close, volume, count, start, out, false);
}

// Sums each bar's volume weighted by where the close lies in the bar's range: +1 at the high, -1
// at the low, 0 in the middle. The sum begins at the oldest bar whatever start is, so start limits
// the output and does not change its values.
void CCalculater::GetAccumDistLine(const int32_t* high, const int32_t* low, const int32_t* close,
                                   const int32_t* volume, int32_t count, int32_t start,
                                   int32_t* out) {
    if (indicator_math::SplitAtGaps({high, low, close, volume}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetAccumDistLine(high + o, low + o, close + o, volume + o,
                                                         n, 0, out + o);
                                    })) {
        return;
    }
    if (high == nullptr || low == nullptr || close == nullptr || volume == nullptr ||
        out == nullptr || start < 0 || count < 1 || count - 1 < start) {
        return;
    }
    double running = 0;
    for (int32_t i = count - 1; i >= start; --i) {
        // A bar without a range would divide by zero, so it adds nothing and the line stays level.
        if (high[i] != low[i]) {
            // With high 110, low 100, close 108 and volume 500, the weight is (216 - 210) / 10 =
            // 0.6 and the bar adds 300. The 2.0 makes the numerator a double, so large prices
            // cannot overflow int32_t.
            running += (2.0 * close[i] - high[i] - low[i]) /
                       (static_cast<double>(high[i]) - low[i]) * volume[i];
        }
        out[i] = Trunc(running);
    }
}

// Takes the line from GetAccumDistLine, smooths it with a short and a long exponential average and
// returns the short one minus the long one.
void CCalculater::GetCO(const int32_t* high, const int32_t* low, const int32_t* close,
                        const int32_t* volume, int32_t count, int32_t shortPeriod,
                        int32_t longPeriod, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({high, low, close, volume}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetCO(high + o, low + o, close + o, volume + o, n,
                                              shortPeriod, longPeriod, 0, out + o);
                                    })) {
        return;
    }
    if (high == nullptr || low == nullptr || close == nullptr || volume == nullptr ||
        out == nullptr || shortPeriod < 1 || longPeriod < 1 || start < 0 || count < 1) {
        return;
    }
    std::vector<int32_t> line(static_cast<size_t>(count), kNoValue);
    // Fills line from the oldest slot down to start, the same slots that the loop below reads. The
    // averages therefore work on truncated values.
    GetAccumDistLine(high, low, close, volume, count, start, line.data());
    // The weight of the newest value is 2 / (period + 1): a period of 3 gives 0.5, so an average
    // of 100 followed by a value of 200 becomes 150.
    const double aShort = 2.0 / (shortPeriod + 1);
    const double aLong = 2.0 / (longPeriod + 1);
    double eShort = 0;
    double eLong = 0;
    for (int32_t i = count - 1; i >= start; --i) {
        const double value = line[static_cast<size_t>(i)];
        // Both averages start at the oldest value, not at 0, so they need no climb from zero and
        // their first difference is 0.
        if (i == count - 1) {
            eShort = value;
            eLong = value;
        } else {
            eShort = eShort * (1 - aShort) + value * aShort;
            eLong = eLong * (1 - aLong) + value * aLong;
        }
        // The oldest longPeriod - 1 slots keep no value.
        if (i <= count - longPeriod) {
            out[i] = Trunc(eShort - eLong);
        }
    }
}

// Divides the move of the bar's midpoint by its volume per unit of range, so a move on little
// volume gives a large value.
void CCalculater::GetEOM(const int32_t* high, const int32_t* low, const int32_t* volume,
                         int32_t count, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({high, low, volume}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetEOM(high + o, low + o, volume + o, n, 0, out + o);
                                    })) {
        return;
    }
    if (high == nullptr || low == nullptr || volume == nullptr || out == nullptr || start < 0) {
        return;
    }
    double previousMid = 0;
    for (int32_t i = count - 1; i >= start; --i) {
        const double mid = F((static_cast<double>(high[i]) + low[i]) * 0.5);
        // The oldest bar only supplies the first midpoint, and its output slot is left as the
        // caller passed it.
        if (i < count - 1) {
            double move = mid - previousMid;
            // A bar without a range counts as a range of 1 to avoid dividing by zero. With a
            // midpoint going from 105 to 107, range 4 and volume 8, box is 2 and the result is 2 /
            // 2 * 1000 = 1000.
            const double range = high[i] == low[i] ? 1.0 : static_cast<double>(high[i]) - low[i];
            const double box = volume[i] / range;
            // Without volume box is 0, and the move stays undivided.
            if (box != 0) {
                move /= box;
            }
            out[i] = Trunc(move * 1000.0);
        }
        previousMid = mid;
    }
}

// Slides two sums of period bars together: A measures high and low from the bar's own open, B from
// the close of the bar before. Both ratios are upward distance over downward distance times 10000.
void CCalculater::GetABRatio(const int32_t* open, const int32_t* high, const int32_t* low,
                             const int32_t* close, int32_t count, int32_t period, int32_t start,
                             int32_t* aRatio, int32_t* bRatio) {
    if (indicator_math::SplitAtGaps({open, high, low, close}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetABRatio(open + o, high + o, low + o, close + o, n,
                                                   period, 0, aRatio + o, bRatio + o);
                                    })) {
        return;
    }
    if (open == nullptr || high == nullptr || low == nullptr || close == nullptr ||
        aRatio == nullptr || bRatio == nullptr || period < 1 || start < 0 || count < period ||
        count < 2) {
        return;
    }
    double aUp = 0;
    double aDown = 0;
    double bUp = 0;
    double bDown = 0;
    // A sign of 1 brings a bar into the sums and -1 takes it out. The amounts are whole numbers
    // held in doubles, so removing a bar leaves no rounding residue at ordinary sums.
    const auto addA = [&](int32_t k, double sign) {
        aUp += sign * (static_cast<double>(high[k]) - open[k]);
        aDown += sign * (static_cast<double>(open[k]) - low[k]);
    };
    // Reads close[k + 1], so k must not exceed count - 2.
    const auto addB = [&](int32_t k, double sign) {
        bUp += sign * (static_cast<double>(high[k]) - close[k + 1]);
        bDown += sign * (static_cast<double>(close[k + 1]) - low[k]);
    };
    // An upward sum of 30 against a downward sum of 20 gives 15000. A zero downward sum gives 0
    // instead of a division by zero.
    const auto ratio = [](double up, double down) {
        const double d = F(down);
        return d == 0 ? 0 : HalfUp(F(up) * 10000.0 / d);
    };
    for (int32_t k = count - 1; k >= count - period; --k) {
        addA(k, 1);
    }
    // B starts one bar later than A because the oldest bar has no previous close. With count 10
    // and period 4, A covers slots 6 to 9 and B only 6 to 8.
    for (int32_t k = count - 2; k >= count - period; --k) {
        addB(k, 1);
    }
    // Only A has a full window here, so bRatio gets no value in this slot.
    if (count - period >= start) {
        aRatio[count - period] = ratio(aUp, aDown);
    }
    // Removes the oldest bar from A alone, as B never held it. Both sums now cover the same period
    // - 1 bars, and the loop can add and drop bars in step.
    addA(count - 1, -1);
    for (int32_t i = count - period - 1; i >= start; --i) {
        addA(i, 1);
        addB(i, 1);
        aRatio[i] = ratio(aUp, aDown);
        bRatio[i] = ratio(bUp, bDown);
        addA(i + period - 1, -1);
        addB(i + period - 1, -1);
    }
}

// Adds the distance from the true low on a rising close and the negative distance from the true
// high on a falling one. An unchanged close adds 0.
void CCalculater::GetWilliamsAD(const int32_t* high, const int32_t* low, const int32_t* close,
                                int32_t count, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({high, low, close}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetWilliamsAD(high + o, low + o, close + o, n, 0, out + o);
                                    })) {
        return;
    }
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || count < 1 ||
        start < 0) {
        return;
    }
    // The sum needs a 0 to build on, because each bar adds to out[i + 1]. The slot becomes
    // kNoValue only after the loop.
    out[count - 1] = 0;
    if (count - 2 < start) {
        out[count - 1] = kNoValue;
        return;
    }
    for (int32_t i = count - 2; i >= start; --i) {
        const int64_t cp = close[i + 1];
        // The previous close widens the bar's range, so a price gap counts too. With a previous
        // close of 100, low 103 and close 105, the true low is 100 and the amount is 5, not 2.
        const int64_t trueHigh = std::max<int64_t>(cp, high[i]);
        const int64_t trueLow = std::min<int64_t>(cp, low[i]);
        int64_t amount = 0;
        if (close[i] > cp) {
            amount = close[i] - trueLow;
        } else if (close[i] < cp) {
            amount = close[i] - trueHigh;
        }
        // The addition runs in 64 bits before it is narrowed, and the next bar continues from the
        // narrowed value.
        out[i] = indicator_math::Clamp32(static_cast<double>(out[i + 1] + amount));
    }
    out[count - 1] = kNoValue;
}

void CCalculater::GetWeightedClose(const int32_t* high, const int32_t* low, const int32_t* close,
                                   int32_t count, int32_t, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {high, low, close}, nullptr, count, 0, start, [&](int32_t o, int32_t n, int32_t l) {
                GetWeightedClose(high + o, low + o, close + o, n, 0, 0, out + o);
            })) {
        return;
    }
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || start < 0) {
        return;
    }
    // No earlier bar is needed, so the oldest slot gets a value as well. High 110, low 100 and
    // close 108 give (110 + 100 + 216) / 4 = 106.5 before Trunc.
    for (int32_t i = count - 1; i >= start; --i) {
        out[i] = Trunc((static_cast<double>(high[i]) + low[i] + 2.0 * close[i]) * 0.25);
    }
}

// Expresses the gap between a short and a long volume average as a share of the long one, times
// 10000. Averages of 120 and 100 give 2000.
void CCalculater::GetVolumeOSC(const int32_t* volume, int32_t count, int32_t leadIn, int32_t start,
                               int32_t shortPeriod, int32_t longPeriod, int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {volume}, volume, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetVolumeOSC(volume + o, n, l, 0, shortPeriod, longPeriod, out + o);
            })) {
        return;
    }
    if (volume == nullptr || out == nullptr || shortPeriod < 1 || longPeriod < shortPeriod ||
        start < 0 || shortPeriod >= count || longPeriod >= count) {
        return;
    }
    // end is one past the oldest slot read and moves beyond count with leadIn, by at most
    // longPeriod. With count 10 and longPeriod 5, leadIn 0 gives end = 9 and the first value at
    // slot 4, while leadIn 5 gives end = 14 and the first value at slot 9.
    const int32_t end = leadIn <= longPeriod - 1 ? count - 1 + leadIn : count - 1 + longPeriod;
    if (end - 1 < start) {
        return;
    }
    double longSum = 0;
    double shortSum = 0;
    for (int32_t i = end - 1; i >= start; --i) {
        longSum += volume[i];
        // The short sum waits for the newest shortPeriod bars of the first long window, so both
        // windows end at the same bar. This relies on longPeriod not being below shortPeriod.
        if (i < end - longPeriod + shortPeriod) {
            shortSum += volume[i];
        }
        if (i <= end - longPeriod) {
            const double longAverage = longSum / longPeriod;
            // A long average of 0 cannot be a divisor, so the slot keeps what it held. The sums
            // below still move on, which keeps later windows right.
            if (longAverage != 0 && i < count) {
                out[i] = RoundAway((shortSum / shortPeriod - longAverage) / longAverage * 10000.0);
            }
            longSum -= volume[i + longPeriod - 1];
            shortSum -= volume[i + shortPeriod - 1];
        }
    }
}

void CCalculater::GetVolumeROC(const int32_t* volume, int32_t count, int32_t leadIn, int32_t start,
                               int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({volume}, volume, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetVolumeROC(volume + o, n, l, 0, period, out + o);
                                    })) {
        return;
    }
    if (volume == nullptr || out == nullptr || period < 1 || start < 0 ||
        count + leadIn <= period) {
        return;
    }
    // The oldest slot whose comparison bar can be read. With count 10 and period 3, leadIn 0 gives
    // 6 and reads volume[9], while leadIn 3 gives 9 and reads volume[12], past count.
    const int32_t first = count - 1 + std::min(period, leadIn) - period;
    for (int32_t i = first; i >= start; --i) {
        const int32_t before = volume[i + period];
        // A volume of 150 against 120 gives 30 / 120 * 10000 = 2500. A comparison bar without
        // volume gives 0.
        out[i] = before == 0
                     ? 0
                     : RoundAway((static_cast<double>(volume[i]) - before) / before * 10000.0);
    }
}

void CCalculater::GetAdlLine(const int32_t* a, const int32_t* b, int32_t count, int32_t,
                             int32_t* out) {
    if (a == nullptr || b == nullptr || out == nullptr) {
        return;
    }
    int64_t running = 0;  // from the oldest slot: the same sums as summing each slot anew
    for (int32_t i = count - 1; i >= 0; --i) {
        // The running sum stays in 64 bits and only the output is narrowed, so a narrowed slot
        // does not distort the ones after it, unlike in GetWilliamsAD.
        running += static_cast<int64_t>(a[i]) - b[i];
        out[i] = indicator_math::Clamp32(static_cast<double>(running));
    }
}

// Only windows that lie inside the arrays, and whose b sum is not zero, get a value.
void CCalculater::GetAdrRate(const int32_t* a, const int32_t* b, int32_t count, int32_t period,
                             int32_t, int32_t* out) {
    if (a == nullptr || b == nullptr || out == nullptr || period < 1) {
        return;
    }
    // Slot i covers itself and the period - 1 older slots, so the oldest period - 1 slots of out
    // are left untouched.
    for (int32_t i = 0; i + period <= count; ++i) {
        // Both sums start anew for each window and are 64 bits wide, so adding many large int32_t
        // values does not overflow.
        int64_t sa = 0;
        int64_t sb = 0;
        for (int32_t k = i; k < i + period; ++k) {
            sa += a[k];
            sb += b[k];
        }
        if (sb != 0) {
            out[i] = indicator_math::Clamp32(static_cast<double>((sa / sb) * 100));
        }
    }
}
