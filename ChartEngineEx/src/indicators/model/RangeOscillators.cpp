// The bounded oscillators: the relative-strength family, the stochastic, Williams %R, the
// commodity channel index, the psychological line, the reversed net-change ratio and the rank
// correlation index.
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

namespace range_oscillators {

// The slots a routine with lead-in may read.
int32_t ReadEnd(int32_t count, int32_t leadIn, int32_t period) {
    // Capping the lead-in at one period keeps the first slot computed close to the end of out.
    // With count 100 and period 14, a lead-in of 50 gives 114 and a lead-in of 5 gives 105.
    return period < leadIn ? count + period : count + leadIn;
}

double Gain(double change) {
    return change > 0 ? change : 0;
}
// The size of a fall as a positive number, so gains and losses can be added up side by side.
double Loss(double change) {
    return change < 0 ? -change : 0;
}

// Raw %K at slot i: where the close stands in the range of the window of `period` at i. The
// range skips the window's missing bars; a missing close, or a window of missing bars only, has
// no value (not a number).
double RawK(const int32_t* high, const int32_t* low, const int32_t* close, int32_t i,
            int32_t period) {
    const int32_t hh = CCalculater::DibMax(high + i, period, 0, 0);
    const int32_t ll = CCalculater::DibMin(low + i, period, 0, 0);
    if (IsMarker(close[i]) || IsMarker(hh) || IsMarker(ll)) {
        // Not a number rather than the integer marker, since the result is a double; callers test
        // it with isnan before rounding.
        return std::nan("");
    }
    // A flat range would divide by zero; it counts as the bottom of the scale.
    if (hh == ll) {
        return 0;
    }
    // The casts come before the subtractions, so wide price ranges cannot overflow. A close of 115
    // in a range of 100 to 120 gives 75.
    return (static_cast<double>(close[i]) - ll) * 100.0 / (static_cast<double>(hh) - ll);
}

// Shared by both strength indices. The seed adds up the first period changes, and the loop then
// moves toward newer bars, either smoothing averages (wilder) or sliding plain sums. The plain
// sums need no division by period, because it cancels out in the ratio.
void RelativeStrength(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                      int32_t start, int32_t* out, bool wilder) {
    if (source == nullptr || out == nullptr || count <= period + 2 || period < 2 || start < 0) {
        return;
    }
    const int32_t end = ReadEnd(count, leadIn, period);
    const auto change = [&](int32_t k) {
        return static_cast<double>(source[k]) - static_cast<double>(source[k + 1]);
    };
    // Each change needs the next older price too, so a window of period changes reads period + 1
    // prices. With count 100, no lead-in and period 14, the first slot is 85: it takes changes 85
    // to 98 and reads up to bar 99. With a full period of lead-in the first slot is count - 1, so
    // out is never passed.
    const int32_t first = end - period - 1;
    if (first < start) {
        return;
    }
    double up = 0;
    double down = 0;
    for (int32_t k = first; k <= end - 2; ++k) {
        up += Gain(change(k));
        down += Loss(change(k));
    }
    if (wilder) {
        up /= period;
        down /= period;
    }
    for (int32_t i = first; i >= start; --i) {
        if (i < first) {
            const double d = change(i);
            if (wilder) {
                // The old average counts period - 1 times and the new change once: an average gain
                // of 2 over 14 bars followed by a gain of 16 gives (26 + 16) / 14 = 3.
                up = (up * (period - 1) + Gain(d)) / period;
                down = (down * (period - 1) + Loss(d)) / period;
            } else {
                // The window of slot i holds changes i to i + period - 1, so the change at i +
                // period is the one that drops out.
                const double old = change(i + period);
                up += Gain(d) - Gain(old);
                down += Loss(d) - Loss(old);
            }
        }
        // A window without any change would divide zero by zero and reads 0. The plain sums are
        // whole numbers, exact in a double below 2^53, so they return to exactly 0 when the last
        // change has left. Gains of 30 and losses of 10 give 75.
        out[i] = (up == 0 && down == 0) ? 0 : HalfUp(up * 100.0 / (up + down));
    }
}

}  // namespace range_oscillators

// The plain index is the sliding-sum form, not the smoothed one.
void CCalculater::GetRSI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                         int32_t start, int32_t* out) {
    GetCutlerRSI(source, count, leadIn, period, start, out);
}

void CCalculater::GetCutlerRSI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                               int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetCutlerRSI(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    range_oscillators::RelativeStrength(source, count, leadIn, period, start, out, false);
}

// The smoothing never quite forgets the seed, so a slot's value also depends on count and lead-in.
// In GetCutlerRSI it depends only on the prices of its own window.
void CCalculater::GetWilderRSI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                               int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetWilderRSI(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    range_oscillators::RelativeStrength(source, count, leadIn, period, start, out, true);
}

// Wilder averages in hundredths of a percent. Gains without a loss are the top of the scale
// (10000); a window without any change is 0.
void CCalculater::GetOpppsychology(const int32_t* source, int32_t leadIn, int32_t start,
                                   int32_t count, int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetOpppsychology(source + o, l, 0, n, period, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0 ||
        count + leadIn <= period) {
        return;
    }
    const int32_t end = range_oscillators::ReadEnd(count, leadIn, period);
    if (end - 2 < start) {
        return;
    }
    // The first slot with a full set of period changes. Newer slots continue from it, while the
    // older ones only add to the sums and are not written.
    const int32_t seed = end - period - 1;
    double up = 0;
    double down = 0;
    for (int32_t i = end - 2; i >= start; --i) {
        const double d = static_cast<double>(source[i]) - source[i + 1];
        if (i > seed) {
            up += range_oscillators::Gain(d);
            down += range_oscillators::Loss(d);
            continue;
        }
        // The seed's own change completes the sums, which become averages here, once.
        if (i == seed) {
            up = (up + range_oscillators::Gain(d)) / period;
            down = (down + range_oscillators::Loss(d)) / period;
        } else {
            up = (up * (period - 1) + range_oscillators::Gain(d)) / period;
            down = (down * (period - 1) + range_oscillators::Loss(d)) / period;
        }
        if (i >= count) {
            continue;
        }
        // Without a loss the ratio below would divide by zero, so the two possible results are set
        // directly.
        if (down == 0) {
            out[i] = up > 0 ? 10000 : 0;
        } else {
            const double rs = up / down;
            // An average gain of 3 and an average loss of 1 give a ratio of 3 and a result of
            // 7500, which is 75 percent.
            out[i] = RoundAway(rs * 100.0 / (rs + 1) * 100.0);
        }
    }
}

// Slots not computed keep the caller's no value (2147483647), the one marker of indicators.
void CCalculater::StochasticFast(const int32_t* high, const int32_t* low, const int32_t* close,
                                 int32_t count, int32_t period, int32_t start, int32_t* out) {
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || period < 1 ||
        start < 0 || count < period + 1) {
        return;
    }
    // Starts one slot newer than the oldest full window, which would be count - period.
    // StochasticSlow relies on the same bound for the length of its series.
    for (int32_t i = count - period - 1; i >= start; --i) {
        const double k = range_oscillators::RawK(high, low, close, i, period);
        if (!std::isnan(k)) {
            out[i] = HalfUp(k);
        }
    }
}

// Computes one slot of the averaged %K by sliding, without the rest of the series. It needs
// out[slot + 1] from an earlier step, so slots must be filled from older to newer.
void CCalculater::StochasticFastAt(const int32_t* high, const int32_t* low, const int32_t* close,
                                   int32_t count, int32_t period, int32_t dPeriod, int32_t slot,
                                   int32_t* out) {
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || period < 1 ||
        dPeriod < 1 || slot < 1) {
        return;
    }
    // The window that starts at slot + dPeriod must still end inside the series: its last bar is
    // slot + dPeriod + period - 1.
    if (count < dPeriod + period + slot) {
        out[slot - 1] = kNoValue;
        return;
    }
    const double k1 = range_oscillators::RawK(high, low, close, slot, period);
    // The %K that leaves the average, since the window of slot covers the dPeriod values from slot
    // to slot + dPeriod - 1.
    const double k2 = range_oscillators::RawK(high, low, close, slot + dPeriod, period);
    // The older average is tested as well, because a marker there would be used as a number. A
    // slot without a value therefore leaves the newer ones built on it without one too.
    if (std::isnan(k1) || std::isnan(k2) || IsMarker(out[slot + 1])) {
        out[slot] = kNoValue;  // a missing bar in either window: the average has no value
        return;
    }
    // Both values lose their fraction before the step. A %K of 80 entering, 50 leaving and an
    // older average of 60 over 3 bars give 60 + 30 / 3 = 70.
    MovingAverageAt(Trunc(k1), Trunc(k2), slot, out, dPeriod);
}

void CCalculater::StochasticSlow(const int32_t* high, const int32_t* low, const int32_t* close,
                                 int32_t count, int32_t period, int32_t slowPeriod, int32_t start,
                                 int32_t* out) {
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || period < 1 ||
        start < 0 || count < period + 1) {
        return;
    }
    // Filled with the marker first, so a bar without a %K stays a gap that MovingAverage
    // recognises and does not count as 0.
    std::vector<int32_t> fast(static_cast<size_t>(count), kNoValue);
    for (int32_t i = count - period - 1; i >= start; --i) {
        const double k = range_oscillators::RawK(high, low, close, i, period);
        if (!std::isnan(k)) {
            fast[static_cast<size_t>(i)] = HalfUp(k);
        }
    }
    // Only count - period slots hold a %K. With count 100 and period 14 these are slots 0 to 85,
    // so the average must be told 86, not 100.
    MovingAverage(fast.data(), count - period, out, slowPeriod, start, 0);
}

// The close comes before the low here, unlike in the stochastic routines; all three pointers have
// the same type, so a mix-up would compile.
void CCalculater::GetWilliams(const int32_t* high, const int32_t* close, const int32_t* low,
                              int32_t start, int32_t period, int32_t count, int32_t* out) {
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || period < 1 ||
        start < 0) {
        return;
    }
    // A count smaller than period makes the first index negative, and as start is at least 0 the
    // loop does not run.
    for (int32_t i = count - period; i >= start; --i) {
        const int32_t hh = DibMax(high + i, period, 0, 0);
        const int32_t ll = DibMin(low + i, period, 0, 0);
        if (IsMarker(close[i]) || IsMarker(hh) || IsMarker(ll)) {
            continue;  // a missing close, or a window of missing bars only
        }
        // Measured down from the top and without a minus sign: a close at the high gives 0, one at
        // the low gives 100. With a range of 100 to 120, a close of 115 gives 25. A flat range is
        // set to 0 to avoid dividing by zero.
        out[i] = hh == ll ? 0
                          : RoundAway((static_cast<double>(hh) - close[i]) /
                                      (static_cast<double>(hh) - ll) * 100.0);
    }
}

// A window whose typical prices do not deviate from their mean has no value.
void CCalculater::GetCCI(const int32_t* a, const int32_t* b, const int32_t* c, int32_t count,
                         int32_t start, int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({a, b, c}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t) {
                                        GetCCI(a + o, b + o, c + o, n, 0, period, out + o);
                                    })) {
        return;
    }
    if (a == nullptr || b == nullptr || c == nullptr || out == nullptr || period < 1 || start < 0 ||
        count < period + start) {
        return;
    }
    const auto n = static_cast<size_t>(count);
    std::vector<int32_t> typical(n, kNoValue);
    std::vector<int32_t> average(n, kNoValue);
    // The deviations use this unrounded price, while the mean and the numerator use the rounded
    // one. Using one form for both would change results.
    const auto typicalExact = [&](int32_t j) {
        return (static_cast<double>(a[j]) + b[j] + c[j]) / 3.0;
    };
    for (int32_t i = start; i < count; ++i) {
        typical[static_cast<size_t>(i)] = RoundAway(typicalExact(i));
    }
    MovingAverage(typical.data(), count, average.data(), period, start, 0);
    const double constant = F(0.015);
    for (int32_t i = start; i <= count - period; ++i) {
        const int32_t mean = average[static_cast<size_t>(i)];
        // MovingAverage leaves slots without a full window untouched, so they still hold the
        // marker they were filled with.
        if (mean == kNoValue) {
            continue;
        }
        double deviation = 0;
        for (int32_t j = i; j < i + period; ++j) {
            deviation += std::fabs(typicalExact(j) - mean);
        }
        const int32_t meanDeviation = RoundAway(deviation / period);
        // Tests the rounded deviation, the very number divided by below, so the division can never
        // meet a zero.
        if (meanDeviation == 0) {
            continue;
        }
        // The last factor keeps two decimals: a price of 110, a mean of 100 and a mean deviation
        // of 10 give about 6667, meaning 66.67.
        out[i] = RoundAway((typical[static_cast<size_t>(i)] - static_cast<double>(mean)) /
                           (meanDeviation * constant) * 100.0);
    }
}

void CCalculater::Psychological_Line_Chart(const int32_t* source, int32_t count, int32_t leadIn,
                                           int32_t period, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                Psychological_Line_Chart(source + o, n, l, period, 0, out + o);
            })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count < period + 1) {
        return;
    }
    const int32_t end = range_oscillators::ReadEnd(count, leadIn, period);
    std::vector<int32_t> rising(static_cast<size_t>(end), 0);
    for (int32_t i = end - 2; i >= start; --i) {
        // An unchanged price does not count as a rise. The oldest bar read has no older neighbour,
        // so its entry stays 0.
        rising[static_cast<size_t>(i)] = source[i] > source[i + 1] ? 1 : 0;
    }
    // Starts with the window one slot older than the first output. It includes the oldest bar's 0,
    // which the first step of the loop takes out again, so the loop needs no special first case.
    int32_t n = 0;
    for (int32_t k = end - period; k < end; ++k) {
        n += rising[static_cast<size_t>(k)];
    }
    const int32_t first = end - period - 1;
    for (int32_t i = first; i >= start; --i) {
        n += rising[static_cast<size_t>(i)] - rising[static_cast<size_t>(i + period)];
        // The share of rising bars in percent: 9 of 12 gives 75.
        out[i] = HalfUp(n * 100.0 / period);
    }
}

void CCalculater::GetReverse(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                             int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetReverse(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count <= period ||
        count < 2) {
        return;
    }
    const int32_t end = range_oscillators::ReadEnd(count, leadIn, period);
    const auto change = [&](int32_t k) {
        return static_cast<double>(source[k]) - static_cast<double>(source[k + 1]);
    };
    double up = 0;
    double down = 0;
    double net = 0;
    // A sign of -1 takes out a change added earlier. The side is chosen by the change itself and
    // not by the sign, so a removal always reaches the sum it was added to.
    const auto add = [&](double d, double sign) {
        if (d >= 0) {
            up += sign * d;
        } else {
            down += sign * -d;
        }
        net += sign * d;
    };
    // Adds only period - 1 changes. The loop adds the newest one, writes the slot and then drops
    // the oldest, so each output covers period changes and each pass starts with period - 1.
    for (int32_t k = end - period; k <= end - 2; ++k) {
        add(change(k), 1);
    }
    for (int32_t i = end - period - 1; i >= start; --i) {
        add(change(i), 1);
        const double n = F(net);
        const double u = F(up);
        const double d = F(down);
        // The result is turned round: a net rise is negative and measured against the gains, a net
        // fall is positive and measured against the losses. Gains of 30 and losses of 10 give a
        // net of 20 and a result of -67; gains of 10 and losses of 30 give 67.
        if (n > 0 && u != 0) {
            out[i] = -HalfUp(n * 100.0 / u);
        } else if (n == 0) {
            out[i] = 0;
        } else if (n < 0 && d != 0) {
            // The quotient is negative here, so subtracting a half before cutting the fraction
            // rounds it to the nearest number: -66.67 becomes -67.17, then -67, and is stored as
            // 67.
            out[i] = -Trunc(n * 100.0 / d - 0.5);
        }
        add(change(i + period - 1), -1);
    }
}

// Sums the squared differences between date rank and price rank over n bars from slot from on. The
// newest bar and the highest price both rank 1, so a steady rise gives 0. GetRCI does the same
// ranking on its own sorted window, so a change to the tie rule belongs in both.
double CCalculater::CalcDByDatePriceRanking(int32_t n, const int32_t* source, int32_t from,
                                            int32_t) {
    if (n < 1 || source == nullptr) {
        return 0;
    }
    std::vector<double> dateRank(static_cast<size_t>(n));
    std::vector<double> price(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        dateRank[static_cast<size_t>(k)] = k + 1;
        price[static_cast<size_t>(k)] = source[from + k];
    }
    // Stable ascending order by price; equal prices keep their date order, which the averaged
    // ranks below make irrelevant.
    std::vector<size_t> order(static_cast<size_t>(n));
    for (size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return price[x] < price[y]; });
    double total = 0;
    size_t runStart = 0;
    // Handles one run of equal prices per pass. Prices 30, 20, 20 from the newest on give 30 rank
    // 1 and both 20s rank 2.5, against date ranks 1, 2 and 3: the total is 0.25 + 0.25 = 0.5.
    while (runStart < order.size()) {
        size_t runEnd = runStart + 1;
        while (runEnd < order.size() && price[order[runEnd]] == price[order[runStart]]) {
            ++runEnd;
        }
        // Sorted position k ranks n - k; a run shares the average of its ranks.
        const double firstRank = n - static_cast<double>(runStart);
        const double lastRank = n - static_cast<double>(runEnd - 1);
        const double rank = (firstRank + lastRank) / 2.0;
        for (size_t k = runStart; k < runEnd; ++k) {
            const double diff = dateRank[order[k]] - rank;
            total += diff * diff;
        }
        runStart = runEnd;
    }
    return total;
}

// The window slides one bar at a time: its prices are kept sorted, so a slot costs one removal,
// one insertion and one pass over the window instead of a sort.
void CCalculater::GetRCI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                         int32_t start, int32_t* out, int32_t scale) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetRCI(source + o, n, l, period, 0, out + o, scale);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count < period + 1) {
        return;
    }
    const int32_t end = range_oscillators::ReadEnd(count, leadIn, period);
    // With a lead-in longer than period this is slot count, one behind out. That window is still
    // built, because the next one slides from it, but the tests against count keep it from being
    // stored.
    const int32_t first = end - period;
    if (first < start) {
        return;
    }
    // One bar has no order to compare, and the divisor below would be 0.
    if (period == 1) {
        for (int32_t i = first; i >= start; --i) {
            if (i < count) {
                out[i] = 0;
            }
        }
        return;
    }
    // 64 bits: (p^2 - 1) * p passes 32 bits from p = 1291.
    const int64_t p = period;
    const double divisor = static_cast<double>((p * p - 1) * p);
    // The slot is kept with the price for two reasons: it gives the date rank, and it tells equal
    // prices apart when one of them leaves the window.
    struct Entry {
        int32_t price;
        int32_t slot;
    };
    std::vector<Entry> sorted;
    sorted.reserve(static_cast<size_t>(period) + 1);
    const auto byPrice = [](const Entry& a, int32_t price) { return a.price < price; };
    const auto insert = [&](int32_t slot) {
        // A new price goes in front of its equals. The order inside a run does not matter, since
        // its members share one rank.
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), source[slot], byPrice);
        sorted.insert(at, Entry{source[slot], slot});
    };
    for (int32_t k = first; k < first + period; ++k) {
        insert(k);
    }
    for (int32_t i = first; i >= start; --i) {
        if (i < first) {
            const int32_t leaving = i + period;
            // The search finds the first entry of that price, and the loop then walks through its
            // equals to the bar that is really leaving. Removing another one would leave a wrong
            // slot, and so a wrong date rank, in the window.
            auto at = std::lower_bound(sorted.begin(), sorted.end(), source[leaving], byPrice);
            while (at != sorted.end() && at->slot != leaving) {
                ++at;
            }
            if (at != sorted.end()) {
                sorted.erase(at);
            }
            insert(i);
        }
        // Skips only the output: the window has already moved, as the next slot needs it to.
        if (i >= count) {
            continue;
        }
        // Sorted position k ranks n - k (the highest price ranks 1); a run of equal prices
        // shares the average of its ranks; the date rank of slot s is s - i + 1.
        double d = 0;
        const auto n = static_cast<int32_t>(sorted.size());
        int32_t runStart = 0;
        while (runStart < n) {
            int32_t runEnd = runStart + 1;
            while (runEnd < n && sorted[static_cast<size_t>(runEnd)].price ==
                                     sorted[static_cast<size_t>(runStart)].price) {
                ++runEnd;
            }
            // In a window of 4, a run at sorted positions 1 and 2 gets 4 - 3 / 2.0 = 2.5, the mean
            // of ranks 3 and 2. Dividing by 2.0 keeps the half.
            const double rank = n - (runStart + runEnd - 1) / 2.0;
            for (int32_t k = runStart; k < runEnd; ++k) {
                const double diff = (sorted[static_cast<size_t>(k)].slot - i + 1) - rank;
                d += diff * diff;
            }
            runStart = runEnd;
        }
        // A difference sum of 0 gives scale, and fully opposite orders give -scale: over 3 bars
        // the sum is then 8, and 1 - 48 / 24 is -1. A sum of 0.5 with scale 100 gives 87.5, stored
        // as 87.
        out[i] = Trunc((1.0 - 6.0 * d / divisor) * 100.0 * scale / 100.0);
    }
}
