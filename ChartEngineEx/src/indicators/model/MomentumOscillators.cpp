// The unbounded oscillators that compare a series with itself some bars back or with its own
// averages. A zero earlier value or average gives no value.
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

namespace momentum_oscillators {

// Slot 0 is the newest bar and older bars have higher indexes, so the lead-in slots lie behind
// count. The answer is one past the oldest slot a look-back of period needs, cut to the lead-in
// there is: count 100 and period 10 give 110 with 20 lead-in slots and 105 with 5. Callers take
// end - period - 1 as their oldest output slot, which keeps source[i + period] in range.
int32_t ReadEnd(int32_t count, int32_t leadIn, int32_t period) {
    return period < leadIn ? count + period : count + leadIn;
}

// Copies the slots below count of a longer work array into an output.
void CopyOut(const std::vector<int32_t>& work, int32_t count, int32_t start, int32_t* out) {
    // The work array can run past count, as it also covers lead-in slots, or stop short of it when
    // the oldest bars have no value. The smaller bound keeps both accesses in range.
    const int32_t n = std::min(count, static_cast<int32_t>(work.size()));
    for (int32_t i = std::max(start, 0); i < n; ++i) {
        // Slots without a value are skipped, so the output keeps what the caller put there.
        if (work[static_cast<size_t>(i)] != kNoValue) {
            out[i] = work[static_cast<size_t>(i)];
        }
    }
}

}  // namespace momentum_oscillators

// The value as a share of the value period bars earlier, scaled so that 10000 means unchanged: 110
// against 100 gives 11000. Bars with no partner that far back are left untouched.
void CCalculater::GetMomentum(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                              int32_t start, int32_t* out) {
    // When the range holds a gap, this method is called again for each unbroken run and the outer
    // call is then finished. The inner call finds no gap, so the recursion is one level deep. With
    // start 0, count 10, leadIn 3 and a gap at slot 4, the runs are slots 0 to 3 without lead-in
    // and slots 5 to 9 with all 3.
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        // The pointers already begin at the run's newest bar, so
                                        // start becomes 0; handing on the old start would leave
                                        // out the run's newest bars.
                                        GetMomentum(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0) {
        return;
    }
    const int32_t end = momentum_oscillators::ReadEnd(count, leadIn, period);
    const int32_t first = end - period - 1;
    if (period > end || first < start) {
        return;
    }
    for (int32_t i = first; i >= start; --i) {
        // Zero cannot be a divisor, so such a slot keeps the caller's marker.
        if (source[i + period] != 0) {
            out[i] = RoundAway(static_cast<double>(source[i]) / source[i + period] * 10000.0);
        }
    }
}

// Pairs the same bars as GetMomentum but gives the relative change: 110 against 100 is 1000 here,
// and an unchanged value is 0.
void CCalculater::GetROC(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                         int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetROC(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    const int32_t total = count + leadIn;
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || total <= 0 ||
        total < period + start) {
        return;
    }
    const int32_t first = momentum_oscillators::ReadEnd(count, leadIn, period) - period - 1;
    for (int32_t i = first; i >= start; --i) {
        if (source[i + period] != 0) {
            // Multiplying before dividing keeps the numerator a whole number that a double holds
            // exactly, so the division is the one inexact step before rounding.
            out[i] = RoundAway((static_cast<double>(source[i]) - source[i + period]) * 10000.0 /
                               source[i + period]);
        }
    }
}

// The plain difference from the value period bars earlier. Nothing is divided, so an earlier value
// of zero is an ordinary input here. Note that period comes before count in the argument list,
// unlike in GetMomentum and GetROC.
void CCalculater::GetNCO(const int32_t* source, int32_t period, int32_t count, int32_t leadIn,
                         int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetNCO(source + o, period, n, l, 0, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0) {
        return;
    }
    const int32_t first = momentum_oscillators::ReadEnd(count, leadIn, period) - period - 1;
    for (int32_t i = first; i >= start; --i) {
        if (source[i] != kNoValue) {
            // The subtraction is done in double because two 32-bit values can differ by more than
            // 32 bits hold: 2000000000 less -2000000000 is stored as 2147483647.
            out[i] = indicator_math::Clamp32(static_cast<double>(source[i]) - source[i + period]);
        }
    }
}

// The exponential stages read nothing beyond the source: each stage is given only the slots
// the stage before it computed.
void CCalculater::GetTRIX(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                          int32_t period, int32_t lag, int32_t signalPeriod, int32_t* trix,
                          int32_t* signal) {
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetTRIX(source + o, n, l, 0, period, lag, signalPeriod, trix + o, signal + o);
            })) {
        return;
    }
    if (source == nullptr || trix == nullptr || signal == nullptr || period < 1 || lag < 1 ||
        signalPeriod < 1 || start < 0) {
        return;
    }
    // Enough older bars for three chained averages, the lag and the signal, cut to what the source
    // holds. With count 100, period 5, lag 1, signalPeriod 9 and 50 lead-in slots this is 120.
    const int32_t wanted = count + 3 * period + lag + signalPeriod - 5;
    const int32_t length = wanted < count + leadIn ? wanted : count + leadIn;
    if (length < 1) {
        return;
    }
    const auto slots = static_cast<size_t>(length + 2);
    std::vector<int32_t> e1(slots, kNoValue);
    std::vector<int32_t> e2(slots, kNoValue);
    std::vector<int32_t> e3(slots, kNoValue);
    int32_t unused = 0;
    GetEMA4VQ(source, length, e1.data(), period, start, 0, 0, unused, 2.0);
    // An average over period slots has no value for the oldest period - 1 of them, so the length
    // shrinks by that much per stage: 120, 116 and 112 in the example above, which leaves e3 with
    // slots 0 to 107.
    GetEMA4VQ(e1.data(), length - period + 1, e2.data(), period, start, 0, 0, unused, 2.0);
    GetEMA4VQ(e2.data(), length - 2 * period + 2, e3.data(), period, start, 0, 0, unused, 2.0);
    // The oldest slot whose partner lag bars earlier is still inside e3: 120 - 15 - 1 + 2 = 106,
    // which reads e3[107].
    const int32_t first = length - 3 * period - lag + 2;
    if (first < start) {
        return;
    }
    std::vector<int32_t> line(static_cast<size_t>(first + 1), kNoValue);
    for (int32_t i = first; i >= start; --i) {
        const int32_t now = e3[static_cast<size_t>(i)];
        const int32_t before = e3[static_cast<size_t>(i + lag)];
        // A slot skipped here stays kNoValue in line, and the search below uses that to end the
        // signal's input.
        if (now == kNoValue || before == kNoValue || before == 0) {
            continue;
        }
        line[static_cast<size_t>(i)] =
            RoundAway((static_cast<double>(now) - before) * 10000.0 / before);
    }
    // The signal is the exponential average of the first `first` slots (the oldest rate of change
    // at slot `first` stays out of its seed), cut where the rate of change has no value.
    int32_t computed = first;
    // The search goes from the newest slot to older ones, so the signal is built from the newest
    // unbroken stretch. If slot 10 is the first without a value, slots 0 to 9 are used, and the
    // rates of change behind slot 10 add nothing to the signal.
    for (int32_t i = start; i < first; ++i) {
        if (line[static_cast<size_t>(i)] == kNoValue) {
            computed = i;
            break;
        }
    }
    std::vector<int32_t> signalWork(static_cast<size_t>(first + 1), kNoValue);
    GetEMA4VQ(line.data(), computed, signalWork.data(), signalPeriod, start, 0, 0, unused, 2.0);
    // Both work arrays are copied through CopyOut because first can lie beyond count when there is
    // lead-in, and the outputs have no slots there.
    momentum_oscillators::CopyOut(line, count, start, trix);
    momentum_oscillators::CopyOut(signalWork, count, start, signal);
}

// One pass from the oldest bar to the newest carries the short average, the long average and the
// signal together. Each starts as a simple average and then turns exponential. The running values
// stay unrounded; rounding happens on storing, so rounding errors do not build up.
void CCalculater::GetMACD(const int32_t* source, int32_t count, int32_t leadIn,
                          int32_t signalPeriod, int32_t shortPeriod, int32_t longPeriod,
                          int32_t start, int32_t* macd, int32_t* signal) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetMACD(source + o, n, l, signalPeriod, shortPeriod,
                                                longPeriod, 0, macd + o, signal + o);
                                    })) {
        return;
    }
    // The bars below count must cover the long period by themselves; lead-in does not make up for
    // it. A run between gaps that is shorter than longPeriod therefore gets no values.
    if (source == nullptr || macd == nullptr || signal == nullptr || shortPeriod < 1 ||
        longPeriod < 1 || signalPeriod < 1 || start < 0 || count < longPeriod) {
        return;
    }
    // With enough lead-in the signal reaches the oldest bar. For count 100 and periods 12, 26 and
    // 9, end is 133, longSeed 107, shortSeed 121 and signalSeed 99. Without lead-in end is 100, so
    // macd starts at slot 74 and signal at slot 66.
    const int32_t end = count + std::min(longPeriod + signalPeriod - 2, leadIn);
    if (end - 1 < start) {
        return;
    }
    const double aShort = 2.0 / (shortPeriod + 1);
    const double aLong = 2.0 / (longPeriod + 1);
    const double aSignal = 2.0 / (signalPeriod + 1);
    const int32_t longSeed = end - longPeriod;
    const int32_t shortSeed = end - shortPeriod;
    const int32_t signalSeed = end - signalPeriod - longPeriod + 1;
    double sum = 0;
    double shortAverage = 0;
    double longAverage = 0;
    double signalValue = 0;
    for (int32_t i = end - 1; i >= start; --i) {
        const double x = source[i];
        double value = 0;
        if (i >= longSeed) {
            sum += x;
            if (i >= shortSeed) {
                // Overwritten on each slot until shortSeed, where sum holds exactly shortPeriod
                // bars; that last result seeds the exponential steps.
                shortAverage = sum / shortPeriod;
            } else {
                shortAverage += (F(x) - shortAverage) * aShort;
            }
            // Until the long sum is complete there is no difference to store or to feed to the
            // signal. The slot longSeed itself falls through with the first value.
            if (i > longSeed) {
                continue;
            }
            longAverage = sum / longPeriod;
            value = shortAverage - longAverage;
        } else {
            const double xf = F(x);
            longAverage += (xf - longAverage) * aLong;
            shortAverage += (xf - shortAverage) * aShort;
            value = shortAverage - longAverage;
        }
        // Lead-in slots move the averages on but have no place in the outputs.
        if (i < count) {
            macd[i] = RoundAway(value);
        }
        if (i >= signalSeed) {
            // Adding signalPeriod equal shares from longSeed down to signalSeed makes the simple
            // average that seeds the signal. It is incomplete before signalSeed, which is why the
            // store below waits for that slot.
            signalValue += value / signalPeriod;
        } else {
            signalValue += (value - signalValue) * aSignal;
        }
        if (i <= signalSeed && i < count) {
            signal[i] = RoundAway(signalValue);
        }
    }
}

// The difference of two ready-made series. Each slot stands by itself, with no window or
// recursion, so markers are skipped one at a time instead of splitting the series into runs.
void CCalculater::GetMAO2(const int32_t* a, const int32_t* b, int32_t count, int32_t start,
                          int32_t* out) {
    if (a == nullptr || b == nullptr || out == nullptr || start < 0) {
        return;
    }
    for (int32_t i = count - 1; i >= start; --i) {
        if (a[i] != kNoValue && a[i] != indicator_math::kLowest && b[i] != kNoValue &&
            b[i] != indicator_math::kLowest) {
            out[i] = indicator_math::Clamp32(static_cast<double>(a[i]) - b[i]);
        }
    }
}

// Both averages read only the slots the source holds.
void CCalculater::GetMAO(const int32_t* source, int32_t count, int32_t leadIn, int32_t period1,
                         int32_t period2, int32_t start, int32_t* out, int32_t* shortAverage,
                         int32_t* longAverage) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        // A null average pointer must stay null. Adding the offset
                                        // to it would get past the null test that guards the
                                        // optional outputs.
                                        GetMAO(source + o, n, l, period1, period2, 0, out + o,
                                               shortAverage != nullptr ? shortAverage + o : nullptr,
                                               longAverage != nullptr ? longAverage + o : nullptr);
                                    })) {
        return;
    }
    const int32_t longest = std::max(period1, period2);
    const int32_t shortest = std::min(period1, period2);
    if (source == nullptr || out == nullptr || shortest < 1 || start < 0 || count < longest) {
        return;
    }
    // The work arrays include up to longest lead-in slots, so with enough lead-in the oldest bar
    // below count also gets its average.
    const int32_t n = longest < leadIn ? count + longest : count + leadIn;
    std::vector<int32_t> shortWork(static_cast<size_t>(n), kNoValue);
    std::vector<int32_t> longWork(static_cast<size_t>(n), kNoValue);
    MovingAverage(source, n, shortWork.data(), shortest, start, 0);
    MovingAverage(source, n, longWork.data(), longest, start, 0);
    for (int32_t i = std::min(n - longest, count - 1); i >= start; --i) {
        const int32_t s = shortWork[static_cast<size_t>(i)];
        const int32_t l = longWork[static_cast<size_t>(i)];
        if (s == kNoValue || l == kNoValue) {
            continue;
        }
        // Each step is taken to single precision, and changing their order or number can change
        // the last digit. Averages of 1016 and 1000 give 1.6, stored as 2. A long average of zero
        // gives 0 here, not a missing value.
        out[i] = l == 0 ? 0 : RoundAway(F(F(F(s - static_cast<double>(l)) * 100.0f) / F(l)));
        // The two averages are handed back as a pair: if either pointer is null, neither is
        // written.
        if (shortAverage != nullptr && longAverage != nullptr) {
            shortAverage[i] = s;
            longAverage[i] = l;
        }
    }
}

// Two sliding sums give the simple averages, and the result is their distance relative to the long
// one times 10000: 105 against 100 gives 500. Whole-number sums are exact in a double up to 2^53,
// so adding and subtracting bars leaves no drift within that range.
void CCalculater::GetPriceOSC(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                              int32_t shortPeriod, int32_t longPeriod, int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetPriceOSC(source + o, n, l, 0, shortPeriod, longPeriod, out + o);
            })) {
        return;
    }
    if (source == nullptr || out == nullptr || shortPeriod < 1 || longPeriod < shortPeriod ||
        start < 0) {
        return;
    }
    const int32_t end = std::min(longPeriod - 1 + count, count + leadIn);
    // The count must exceed both periods, whatever the lead-in; a run of exactly longPeriod bars
    // gets no values.
    if (count <= shortPeriod || count <= longPeriod || end - 1 < start) {
        return;
    }
    double longSum = 0;
    double shortSum = 0;
    for (int32_t i = end - 1; i >= start; --i) {
        longSum += source[i];
        // The short sum starts late so that both windows are complete on the same slot. With count
        // 100, periods 5 and 20 and ample lead-in, end is 119: the long sum takes slots 118 to 99
        // and the short sum slots 103 to 99, and slot 99 is the first result.
        if (i < end - longPeriod + shortPeriod) {
            shortSum += source[i];
        }
        if (i <= end - longPeriod) {
            const double longAverage = longSum / longPeriod;
            if (longAverage != 0 && i < count) {
                out[i] = RoundAway((shortSum / shortPeriod - longAverage) / longAverage * 10000.0);
            }
            // The oldest bar leaves each window after the result is stored, making room for the
            // bar the next pass adds.
            longSum -= source[i + longPeriod - 1];
            shortSum -= source[i + shortPeriod - 1];
        }
    }
}

// Compares a bar with the simple average of a window that also holds newer bars. The result
// belongs to the older bar, so the newest slots, about half a period of them, are left untouched.
void CCalculater::GetDPO(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                         int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetDPO(source + o, n, l, 0, period, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0) {
        return;
    }
    const double half = period * 0.5;
    // Chosen so that with enough lead-in the oldest window serves slot count - 1. For period 20
    // and count 100, end is 108, the oldest window starts at slot 88 and its result goes to slot
    // 99.
    const int32_t end = std::min(count + period - RoundAway(half + 2), count + leadIn);
    if (period > end || end - 1 < start) {
        return;
    }
    double sum = 0;
    for (int32_t i = end - 1; i >= start; --i) {
        sum += source[i];
        if (i <= end - period) {
            // The window covers i to i + period - 1, and its average is set against a bar inside
            // or at its older side: i + 11 for period 20, i + 12 for period 21, where the half is
            // rounded up.
            const int32_t k = RoundAway(i + half + 1);
            if (k < count) {
                out[k] = RoundAway(source[k] - sum / period);
            }
            sum -= source[i + period - 1];
        }
    }
}

// The rate of change of an exponential average against itself shift bars earlier, times 10000,
// with an exponential signal line over it. A shift of 0 is accepted and compares a slot with
// itself, which gives 0.
void CCalculater::GetSonar4VQ(const int32_t* source, int32_t count, int32_t leadIn,
                              int32_t emaPeriod, int32_t shift, int32_t signalPeriod, int32_t start,
                              int32_t* sonar, int32_t* signal) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetSonar4VQ(source + o, n, l, emaPeriod, shift,
                                                    signalPeriod, 0, sonar + o, signal + o);
                                    })) {
        return;
    }
    if (source == nullptr || sonar == nullptr || signal == nullptr || emaPeriod < 1 || shift < 0 ||
        signalPeriod < 1 || start < 0) {
        return;
    }
    // Lead-in is used up to what the average, the shift and the signal need together. For count
    // 100, emaPeriod 12, shift 9, signalPeriod 5 and 50 lead-in slots, end is 124, seed 112, first
    // 103 and signalSeed 99, the oldest bar.
    const int32_t end = shift - 2 + emaPeriod + signalPeriod < leadIn
                            ? count - 2 + emaPeriod + shift + signalPeriod
                            : count + leadIn;
    const int32_t seed = end - emaPeriod;
    const int32_t first = seed - shift;
    if (first < start || seed < 0) {
        return;
    }
    std::vector<int32_t> ema(static_cast<size_t>(seed + 1), kNoValue);
    double sum = 0;
    double average = 0;
    for (int32_t i = end - 1; i >= start; --i) {
        if (i > seed) {
            sum += source[i];
            continue;
        }
        if (i == seed) {
            sum += source[i];
            average = sum / emaPeriod;
        } else {
            average += (source[i] - average) * 2.0 / (emaPeriod + 1);
        }
        // The stored average is rounded to a whole number and the rate of change is taken from
        // these rounded values, while average itself goes on unrounded.
        ema[static_cast<size_t>(i)] = HalfUp(average);
    }
    std::vector<double> values(static_cast<size_t>(first + 1), 0.0);
    for (int32_t i = first; i >= start; --i) {
        const int32_t e = ema[static_cast<size_t>(i + shift)];
        int32_t value = 0;
        // A zero earlier average gives the value 0, which is stored and also enters the signal
        // like any other.
        if (e != 0) {
            value =
                RoundAway(F(static_cast<double>(ema[static_cast<size_t>(i)]) - e) * 10000.0 / F(e));
        }
        values[static_cast<size_t>(i)] = value;
        if (i < count) {
            sonar[i] = value;
        }
    }
    const int32_t signalSeed = first - signalPeriod + 1;
    // With too few bars for a signal seed, the sonar values already written stand and the signal
    // is left untouched.
    if (signalSeed < start) {
        return;
    }
    double signalValue = 0;
    for (int32_t i = first; i >= signalSeed; --i) {
        signalValue += values[static_cast<size_t>(i)];
    }
    signalValue /= F(signalPeriod);
    for (int32_t i = signalSeed; i >= start; --i) {
        // The seed slot stores the simple average as it is; the exponential step starts with the
        // next newer slot.
        if (i < signalSeed) {
            signalValue +=
                (F(values[static_cast<size_t>(i)]) - signalValue) * 2.0 / (signalPeriod + 1);
        }
        if (i < count) {
            signal[i] = RoundAway(signalValue);
        }
    }
}

// The change against the source period bars earlier, times 10000, without smoothing. It differs
// from GetROC in two ways: the result is truncated, so 500 against 300 gives 6666 where GetROC
// gives 6667, and a zero earlier value stores 0.
void CCalculater::GetSonar(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                           int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetSonar(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 1 || start < 0) {
        return;
    }
    const int32_t first = momentum_oscillators::ReadEnd(count, leadIn, period) - period - 1;
    for (int32_t i = first; i >= start; --i) {
        const int32_t e = source[i + period];
        out[i] = e == 0 ? 0 : Trunc(F(static_cast<double>(source[i]) - e) * 10000.0 / e);
    }
}

// The value as a share of its average, where 10000 means equal. A zero average stores 0, while a
// marker in either input leaves the slot alone.
void CCalculater::GetIgyukRate(const int32_t* value, const int32_t* average, int32_t count,
                               int32_t start, int32_t* out) {
    if (value == nullptr || average == nullptr || out == nullptr || start < 0) {
        return;
    }
    for (int32_t i = count - 1; i >= start; --i) {
        if (IsMarker(value[i]) || IsMarker(average[i])) {
            continue;
        }
        // Single precision holds whole numbers exactly up to 16777216; larger inputs can lose
        // their last digits before the division.
        out[i] = average[i] == 0 ? 0 : HalfUp(F(value[i]) * 10000.0 / F(average[i]));
    }
}

// Adds four votes of 1 or -1, so a result is -4, -2, 0, 2 or 4. A slot is written when all the
// series behind the votes have a value there.
void CCalculater::GetBinaryWave(const int32_t* high, const int32_t* low, const int32_t* close,
                                int32_t count, int32_t leadIn, int32_t start, int32_t emaPeriod,
                                int32_t rocPeriod, int32_t stochasticPeriod, int32_t stochasticSlow,
                                int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {high, low, close}, close, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetBinaryWave(high + o, low + o, close + o, n, l, 0, emaPeriod, rocPeriod,
                              stochasticPeriod, stochasticSlow, out + o);
            })) {
        return;
    }
    if (high == nullptr || low == nullptr || close == nullptr || out == nullptr || count < 1 ||
        start < 0) {
        return;
    }
    const auto n = static_cast<size_t>(count);
    // The work arrays start as kNoValue so that slots a routine leaves out can be told from real
    // results.
    std::vector<int32_t> ema(n, kNoValue);
    std::vector<int32_t> roc(n, kNoValue);
    std::vector<int32_t> stochastic(n, kNoValue);
    std::vector<int32_t> macd(n, kNoValue);
    std::vector<int32_t> signal(n, kNoValue);
    GetEMA(close, count, ema.data(), emaPeriod, start, leadIn, 2.0);
    GetROC(close, count, leadIn, rocPeriod, start, roc.data());
    StochasticSlow(high, low, close, count, stochasticPeriod, stochasticSlow, start,
                   stochastic.data());
    // The signal, short and long periods are fixed at 9, 12 and 26. Since GetMACD needs at least
    // 26 bars below count, a shorter run gets no result at all.
    GetMACD(close, count, leadIn, 9, 12, 26, start, macd.data(), signal.data());
    for (int32_t i = count - 1; i >= start; --i) {
        const auto s = static_cast<size_t>(i);
        if (ema[s] == kNoValue || roc[s] == kNoValue || stochastic[s] == kNoValue ||
            macd[s] == kNoValue || signal[s] == kNoValue) {
            continue;
        }
        // A tie votes -1: a close equal to its average, a rate of change of 0, or macd equal to
        // its signal. A close above the average, roc 25, macd below its signal and stochastic 60
        // give 1 + 1 - 1 + 1 = 2.
        out[i] = (close[i] > ema[s] ? 1 : -1) + (roc[s] >= 1 ? 1 : -1) +
                 (macd[s] > signal[s] ? 1 : -1) + (stochastic[s] >= 51 ? 1 : -1);
    }
}

// Relates a and c, each measured against its own moving average, to b measured the same way. The
// unnamed argument has no effect; slots are handled from 0 up to count.
void CCalculater::GetSangdaeKangdo(const int32_t* a, const int32_t* b, const int32_t* c,
                                   int32_t count, int32_t period, int32_t, int32_t* out1,
                                   int32_t* out2) {
    if (a == nullptr || b == nullptr || c == nullptr || out1 == nullptr || out2 == nullptr ||
        period < 1 || count < 1) {
        return;
    }
    const auto n = static_cast<size_t>(count);
    std::vector<int32_t> averageA(n, kNoValue);
    std::vector<int32_t> averageB(n, kNoValue);
    std::vector<int32_t> averageC(n, kNoValue);
    MovingAverage(a, count, averageA.data(), period, 0, 0);
    MovingAverage(c, count, averageC.data(), period, 0, 0);
    MovingAverage(b, count, averageB.data(), period, 0, 0);
    for (int32_t i = 0; i < count; ++i) {
        const auto s = static_cast<size_t>(i);
        // The three averages are divisors below, so a zero is skipped just like a missing average.
        if (averageA[s] == kNoValue || averageB[s] == kNoValue || averageC[s] == kNoValue ||
            averageA[s] == 0 || averageB[s] == 0 || averageC[s] == 0) {
            continue;
        }
        const int32_t rb = b[i] / averageB[s];
        // The quotient is a whole number and is 0 when b is smaller in size than its average; it
        // is the divisor of both results, so the slot is passed over.
        if (rb == 0) {
            continue;
        }
        out1[i] = (a[i] / averageA[s]) / rb * 100;
        out2[i] = (c[i] / averageC[s]) / rb * 100;
    }
}
