// The moving averages: simple (with its one-slot update), exponential in two forms, and the
// weighted, geometric and triangular averages of the moving-average indicator.
#include <algorithm>
#include <cmath>
#include <vector>

#include "IndicatorMath.h"

using indicator_math::F;
using indicator_math::HalfUp;
using indicator_math::IsMarker;
using indicator_math::kEmptySlot;
using indicator_math::kNoValue;
using indicator_math::RoundAway;
using indicator_math::Trunc;

// Runs from the newest window toward older ones, adding the value that enters a window and
// taking out the one that leaves it. A window that holds a marker (a gap in prices, a slot of a
// source indicator without a value) gives no value, so an average never mixes a marker in as a
// number.
void CCalculater::MovingAverage(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                                int32_t start, int32_t leadIn) {
    // Slot 0 is the newest bar and higher slots are older, so the window of slot i runs from
    // source[i] to source[i + period - 1]. The lead-in bars lie behind the first count bars of
    // source and only feed windows; no slot of out is written for them.
    const int32_t total = count + leadIn;
    if (source == nullptr || out == nullptr || period < 0 || start < 0 || total < 1 ||
        total < period + start) {
        return;
    }
    // A period of 0 would divide by zero further down, so the slots from start on become 0
    // instead.
    if (period == 0) {
        for (int32_t i = start; i < count; ++i) {
            out[i] = 0;
        }
        return;
    }
    // The oldest slot with a full window. With count 100 and period 20, a lead-in of 5 gives slot
    // 85, whose window ends at bar 104. A lead-in of 30 gives slot 99, the last one out has to
    // hold.
    const int32_t last = leadIn >= period ? count - 1 : count + leadIn - period;
    // A long lead-in can pass the check above although start lies behind the last slot: count 10,
    // lead-in 20, period 5 and start 12 give a last of 9.
    if (last < start) {
        return;
    }
    const double p = period;
    // Most series hold no marker in the range read: then every window gets a value and the sum
    // needs no test per value.
    const int32_t* const first = source + start;
    // One past the oldest bar of the oldest window, so the marker test covers exactly the values
    // the loops read.
    const int32_t* const past = source + last + period;
    if (std::none_of(first, past, IsMarker)) {
        int64_t sum = 0;
        for (int32_t k = start; k < start + period; ++k) {
            sum += source[k];
        }
        out[start] = HalfUp(static_cast<double>(sum) / p);
        for (int32_t i = start + 1; i <= last; ++i) {
            // Widened before the subtraction, because the difference of two 32-bit values can
            // itself pass 32 bits.
            sum += static_cast<int64_t>(source[i + period - 1]) - source[i - 1];
            out[i] = HalfUp(static_cast<double>(sum) / p);
        }
        return;
    }
    int64_t sum = 0;
    // Counts the markers inside the window, while sum holds only its other values. When the count
    // returns to 0, the sum is that of a full window again and needs no fresh start. A slot whose
    // window holds a marker is not written and keeps what the caller put there.
    int32_t markers = 0;
    for (int32_t k = start; k < start + period; ++k) {
        if (IsMarker(source[k])) {
            ++markers;
        } else {
            sum += source[k];
        }
    }
    if (markers == 0) {
        out[start] = HalfUp(static_cast<double>(sum) / p);
    }
    for (int32_t i = start + 1; i <= last; ++i) {
        const int32_t entering = source[i + period - 1];
        const int32_t leaving = source[i - 1];
        if (IsMarker(entering)) {
            ++markers;
        } else {
            sum += entering;
        }
        if (IsMarker(leaving)) {
            --markers;
        } else {
            sum -= leaving;
        }
        if (markers == 0) {
            out[i] = HalfUp(static_cast<double>(sum) / p);
        }
    }
}

void CCalculater::MovingAverage4VQ(const int32_t* source, int32_t count, int32_t* out,
                                   int32_t period, int32_t start, int32_t leadIn, int32_t,
                                   int32_t&) {
    MovingAverage(source, count, out, period, start, leadIn);
}

// Moves the average on by one bar from its older neighbour, so out[slot + 1] must already hold a
// real average. The division is between whole numbers and drops the fraction: 53 entering and 50
// leaving over 5 bars is a step of 0, which can differ from what MovingAverage gives.
void CCalculater::MovingAverageAt(int32_t newValue, int32_t oldValue, int32_t slot, int32_t* out,
                                  int32_t period) {
    if (out == nullptr || period == 0 || slot < 0) {
        return;
    }
    const int64_t step = (static_cast<int64_t>(newValue) - oldValue) / period;
    out[slot] = indicator_math::Clamp32(static_cast<double>(step + out[slot + 1]));
}

// Carries the average unrounded from slot to slot and cuts only the stored value, so no rounding
// builds up. GetEMA does the opposite.
void CCalculater::GetEMA4VQ(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                            int32_t start, int32_t leadIn, int32_t, int32_t&, double factor) {
    int32_t ignored = 0;
    // True means the callback has already computed the runs. Each call gets shifted pointers, so
    // its start is 0.
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetEMA4VQ(source + o, n, out + o, period, 0, l, 0, ignored, factor);
            })) {
        return;
    }
    const int32_t total = count + leadIn;
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || total < 1 ||
        total < start + period) {
        return;
    }
    // At most one period of lead-in is used. With count 100, period 20 and lead-in 30, the seed is
    // the plain mean of bars 100 to 119 and belongs to slot 100, outside out, hence the tests
    // against count below. With lead-in 5 the seed slot is 85, and slots 86 to 99 get no value.
    const int32_t end = period < leadIn ? count + period : count + leadIn;
    const int32_t seedSlot = end - period;
    // A factor of 2 and a period of 9 give 0.2: each new bar moves the average a fifth of the way
    // to its price.
    const double alpha = factor / (period + 1);
    double sum = 0;
    for (int32_t i = end - 1; i >= seedSlot; --i) {
        if (i >= 0 && i < count) {
            out[i] = kNoValue;
        }
        sum += source[i];
    }
    double ema = sum / period;
    if (seedSlot < count) {
        out[seedSlot] = Trunc(ema);
    }
    for (int32_t i = seedSlot - 1; i >= start; --i) {
        ema = (source[i] - ema) * alpha + ema;
        out[i] = Trunc(ema);
    }
}

// The rounded average is fed into the next step, so its rounding carries into all newer slots.
// Keep ema an integer, or the results change.
void CCalculater::GetEMA(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                         int32_t start, int32_t leadIn, double factor) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetEMA(source + o, n, out + o, period, 0, l, factor);
                                    })) {
        return;
    }
    const int32_t total = count + leadIn;
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || total < 1 ||
        total < start + period) {
        return;
    }
    // One bar less than in GetEMA4VQ: the seed slot is count - 1 at most, so it can be stored
    // without a test.
    const int32_t end = std::min(count - 1 + period, total);
    const int32_t seedSlot = end - period;
    const double alpha = factor / (period + 1);
    int64_t sum = 0;  // 64 bits: p prices near the 32-bit limit must not wrap
    for (int32_t i = end - 1; i >= seedSlot; --i) {
        if (i >= 0 && i < count) {
            out[i] = kNoValue;
        }
        sum += source[i];
    }
    int32_t ema = RoundAway(static_cast<double>(sum) / period);
    out[seedSlot] = ema;
    for (int32_t i = seedSlot - 1; i >= start; --i) {
        ema = RoundAway((static_cast<double>(source[i]) - ema) * alpha + ema);
        out[i] = ema;
    }
}

void CCalculater::GetWeightedMA4VQ(const int32_t* source, int32_t count, int32_t* out,
                                   int32_t period, int32_t start, int32_t leadIn, int32_t sourceMax,
                                   int32_t& multiplier) {
    // The result is scaled by 10 for one more digit unless that could pass 32 bits: 214748364 * 10
    // still fits, 214748365 * 10 does not. The caller divides by the multiplier to get back to
    // prices.
    const int32_t scale = sourceMax > 214748364 ? 1 : 10;
    multiplier *= scale;
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                // Each run scales as the whole series does (counted once above): its own
                // multiplier is thrown away, and starts at 1 so that many runs never overflow it.
                int32_t runMultiplier = 1;
                GetWeightedMA4VQ(source + o, n, out + o, period, 0, l, sourceMax, runMultiplier);
            })) {
        return;
    }
    const int32_t total = count + leadIn;
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || total < 1 ||
        total < period + start) {
        return;
    }
    const int32_t end = std::min(period - 1 + count, total);
    const int32_t seedSlot = end - period;
    int64_t weightedSum = 0;  // 64 bits: a price times its weight passes 32 bits
    int64_t weights = 0;
    double plainSum = 0;
    int32_t weight = 1;
    // Runs from the oldest bar, weight 1, to the newest, weight period.
    for (int32_t i = end - 1; i >= seedSlot; --i, ++weight) {
        if (i >= 0 && i < count) {
            out[i] = kNoValue;
        }
        weightedSum += static_cast<int64_t>(source[i]) * weight;
        weights += weight;
        plainSum += source[i];
    }
    const double w = F(static_cast<double>(weights));
    double wma = static_cast<double>(weightedSum) / w;
    if (seedSlot < count) {
        out[seedSlot] = RoundAway(scale * wma);
    }
    for (int32_t i = seedSlot - 1; i >= start; --i) {
        // Moving on by one bar lowers each old weight by 1, which takes out plainSum, and adds the
        // new price at full weight. Prices 10, 11, 12 over 3 bars give 68 / 6; a new 15 adds (45 -
        // 33) / 6, which is 80 / 6. plainSum must still be that of the older window here, so it is
        // updated last.
        wma += (F(static_cast<double>(period) * source[i]) - plainSum) / w;
        out[i] = RoundAway(scale * wma);
        plainSum += F(static_cast<double>(source[i]) - source[i + period]);
    }
}

void CCalculater::GetGeometricMA4VQ(const int32_t* source, int32_t count, int32_t* out,
                                    int32_t period, int32_t start, int32_t leadIn, int32_t,
                                    int32_t&) {
    int32_t ignored = 0;
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetGeometricMA4VQ(source + o, n, out + o, period, 0, l, 0, ignored);
            })) {
        return;
    }
    const int32_t total = count + leadIn;
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || total < 1 ||
        total < period + start) {
        return;
    }
    const int32_t end = std::min(period - 1 + count, total);
    const int32_t seedSlot = end - period;
    const double root = 1.0 / period;
    double product = 1;
    for (int32_t i = end - 1; i >= seedSlot; --i) {
        if (i >= 0 && i < count) {
            out[i] = kNoValue;
        }
        // Taking the root of each price first keeps the product near the size of one price, where
        // the raw product of a long window could overflow.
        product *= std::pow(static_cast<double>(source[i]), root);
    }
    if (seedSlot < count) {
        out[seedSlot] = RoundAway(product);
    }
    for (int32_t i = seedSlot - 1; i >= start; --i) {
        // Prices 4 and 9 over 2 bars give 2 * 3 = 6; when 16 enters and 4 leaves, 6 * 4 / 2 = 12.
        product = product * std::pow(static_cast<double>(source[i]), root) /
                  std::pow(static_cast<double>(source[i + period]), root);
        out[i] = RoundAway(product);
    }
}

void CCalculater::GetTriangularMA4VQ(const int32_t* source, int32_t count, int32_t* out,
                                     int32_t period, int32_t start, int32_t leadIn,
                                     int32_t sourceMax, int32_t& multiplier) {
    if (indicator_math::SplitAtGaps(
            {source}, source, count, leadIn, start, [&](int32_t o, int32_t n, int32_t l) {
                GetTriangularMA4VQ(source + o, n, out + o, period, 0, l, sourceMax, multiplier);
            })) {
        return;
    }
    const int32_t total = count + leadIn;
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || total < 1 ||
        total < start + period) {
        return;
    }
    // Two averages of this length in a row span about one period: a period of 5 gives 3, and 3 + 3
    // - 1 is 5 bars.
    const int32_t half = RoundAway(F(static_cast<double>(period + 1)) * 0.5);
    // The oldest output needs half - 1 further bars for each of the two passes. With count 100 and
    // half 3, that makes 104 bars, if the lead-in has them.
    const int32_t length = std::min(count + 2 * half - 2, total);
    if (length < 1) {
        return;
    }
    std::vector<int32_t> first(static_cast<size_t>(length), kEmptySlot);
    MovingAverage4VQ(source, length, first.data(), half, start, 0, sourceMax, multiplier);
    // Only the slots the first pass could fill are passed on: 104 bars and half 3 leave 102
    // averages, and these give the 100 outputs.
    MovingAverage(first.data(), length - half + 1, out, half, start, 0);
}
