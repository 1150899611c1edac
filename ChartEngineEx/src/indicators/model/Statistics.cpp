// Dispersion and least-squares lines over moving windows: standard deviation, sigma, the
// linear-regression end value, slope, forecast, coefficient of determination and standard
// error, and one line through all bars.
#include <algorithm>
#include <cmath>
#include <vector>

#include "IndicatorMath.h"
#include "RegressionMath.h"

using indicator_math::kNoValue;
using indicator_math::RoundAway;

namespace statistics {

using regression_math::Sums;

// Fills output arrays with statistics of moving windows, walking from the highest index down, so
// slot i is worked out from slots i to i + period - 1. The window methods with a lead-in share one
// path: SplitAtGaps may hand runs back to the same method, the arguments are checked, EndA or EndB
// picks where reading begins, and Deviations or Regressions slides running sums and calls back at
// each full window. GetStDev keeps its own sums over three arrays, GetLRT fits a single line, and
// GetMaemul spreads volume over price bands. Slots without a result are not written and keep what
// the caller put there.
int32_t EndA(int32_t count, int32_t leadIn, int32_t period) {
    // The lead-in is the readable values past count, and at most period - 1 of them are used. With
    // count 100 and period 20, a lead-in of 50 gives 119, so the first full window lands on slot
    // 99; a lead-in of 5 gives 105 and the first lands on slot 85.
    return std::min(period - 1 + count, count + leadIn);
}
// Equals EndA once the lead-in reaches the period, and is one lower below that: count 100, period
// 20 and lead-in 5 give 104, not 105. Without a lead-in the oldest bar is left out. Swapping the
// two ends shifts which slots get values.
int32_t EndB(int32_t count, int32_t leadIn, int32_t period) {
    return count - 1 + std::min(period, leadIn);
}

// Deviation windows; a variance below 0 from rounding counts as 0.
template <typename Visit>
void Deviations(const int32_t* source, int32_t end, int32_t period, int32_t start, Visit visit) {
    // Both sums are carried from slot to slot, so the cost does not grow with the period. The
    // variance divides by period, not period - 1: the values 1, 2, 3 give sum 6 and squares 14, so
    // (14 - 36 / 3) / 3 = 0.67.
    double sum = 0;
    double squares = 0;
    for (int32_t i = end - 1; i >= start; --i) {
        const double x = source[i];
        sum += x;
        squares += x * x;
        // From here on the sums hold exactly period values, slots i to i + period - 1.
        if (i <= end - period) {
            const double mean = sum / period;
            const double variance = std::max((squares - sum * sum / period) / period, 0.0);
            visit(i, mean, std::sqrt(variance));
            // The oldest value goes out only after the visit, which still needs it; the next pass
            // then adds one value and the window is full again.
            const double leaving = source[i + period - 1];
            sum -= leaving;
            squares -= leaving * leaving;
        }
    }
}

// Regression windows: the point of slot i has abscissa end - i.
template <typename Visit>
void Regressions(const int32_t* source, int32_t end, int32_t period, int32_t start, Visit visit) {
    // Abscissas start at 1 on the oldest bar read and keep growing, and are not restarted for each
    // window. The sums therefore fit together with t only when both come from the same visit.
    Sums sums;
    for (int32_t i = end - 1; i >= start; --i) {
        const double t = end - i;
        sums.Add(t, source[i], 1);
        if (i <= end - period) {
            visit(i, t, sums);
            const int32_t leaving = i + period - 1;
            // Weight -1 takes the point out again, so it must have the same abscissa and value it
            // was added with.
            sums.Add(end - leaving, source[leaving], -1);
        }
    }
}

}  // namespace statistics

void CCalculater::GetStDev4VQ(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                              int32_t start, int32_t* out) {
    // The callback runs this method again on n slots from o with lead-in l. Start is 0 there
    // because the pointers are already moved, and out moves by the same o so results stay level
    // with their source.
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetStDev4VQ(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    const int32_t end = statistics::EndA(count, leadIn, period);
    // A count below the period gives no values at all, even where the lead-in could fill a window.
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count < period ||
        end - 1 < start) {
        return;
    }
    statistics::Deviations(source, end, period, start, [&](int32_t i, double, double sd) {
        if (i < count) {
            out[i] = RoundAway(sd);
        }
    });
}

// Takes no lead-in, so the oldest period - 1 slots of a run get no value. Period comes before
// start here, as in GetStDev4VQ and GetSigma, while the regression methods take start first; both
// are int32_t, so the compiler does not notice a swap.
void CCalculater::GetStDev(const int32_t* a, const int32_t* b, const int32_t* c, int32_t count,
                           int32_t period, int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({a, b, c}, nullptr, count, 0, start,
                                    [&](int32_t o, int32_t n, int32_t) {
                                        GetStDev(a + o, b + o, c + o, n, period, 0, out + o);
                                    })) {
        return;
    }
    if (a == nullptr || b == nullptr || c == nullptr || out == nullptr || period < 1 || start < 0 ||
        count - 1 < start) {
        return;
    }
    double sum = 0;
    double squares = 0;
    const auto typical = [&](int32_t k) {
        // The sum is made in 64 bits because three large int32 values would overflow. Entering and
        // leaving values both come from this one expression, so what is subtracted matches what
        // was added.
        return static_cast<double>(static_cast<int64_t>(a[k]) + b[k] + c[k]) / 3.0;
    };
    for (int32_t i = count - 1; i >= start; --i) {
        const double x = typical(i);
        sum += x;
        squares += x * x;
        // With fewer than period bars this is never true and nothing is written.
        if (i <= count - period) {
            const double variance = std::max((squares - sum * sum / period) / period, 0.0);
            out[i] = RoundAway(std::sqrt(variance));
            const double leaving = typical(i + period - 1);
            sum -= leaving;
            squares -= leaving * leaving;
        }
    }
}

// A window without deviation has no sigma.
void CCalculater::GetSigma(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                           int32_t start, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetSigma(source + o, n, l, period, 0, out + o);
                                    })) {
        return;
    }
    const int32_t end = statistics::EndA(count, leadIn, period);
    if (source == nullptr || out == nullptr || period < 1 || start < 0 || count < period ||
        end - 1 < start) {
        return;
    }
    statistics::Deviations(source, end, period, start, [&](int32_t i, double mean, double sd) {
        if (i < count && sd != 0) {
            // The distance from the mean in hundredths of a deviation: for a window of 10 and 14
            // with 14 newest, the mean is 12 and the deviation 2, which gives 100.
            out[i] = RoundAway((source[i] - mean) * 100.0 / sd);
        }
    });
}

void CCalculater::GetLRI(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                         int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetLRI(source + o, n, l, 0, period, out + o);
                                    })) {
        return;
    }
    // Count must exceed the period: without a lead-in EndB drops the oldest bar, so count equal to
    // period would leave no full window.
    if (source == nullptr || out == nullptr || period < 2 || start < 0 || period >= count) {
        return;
    }
    const double p = period;
    // Lri needs t, the abscissa of the window's newest bar, besides the sums, because the line's
    // height depends on where along it the value is taken.
    statistics::Regressions(source, statistics::EndB(count, leadIn, period), period, start,
                            [&](int32_t i, double t, const regression_math::Sums& s) {
                                if (i < count) {
                                    out[i] = regression_math::Lri(s, t, p);
                                }
                            });
}

void CCalculater::GetLRS(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                         int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetLRS(source + o, n, l, 0, period, out + o);
                                    })) {
        return;
    }
    // The slope uses EndA, so without a lead-in it reaches one slot further back than GetLRI and
    // GetTSF do.
    const int32_t end = statistics::EndA(count, leadIn, period);
    if (source == nullptr || out == nullptr || period < 2 || start < 0 || count <= period ||
        end - 1 < start) {
        return;
    }
    const double p = period;
    statistics::Regressions(source, end, period, start,
                            [&](int32_t i, double, const regression_math::Sums& s) {
                                if (i < count) {
                                    out[i] = regression_math::Lrs(s, p);
                                }
                            });
}

// Fits one least-squares line through slots start to count - 1 and writes its height at each of
// them. When the data is split at gaps, each run handed to the callback gets its own line. The
// lead-in argument is ignored.
void CCalculater::GetLRT(const int32_t* source, int32_t count, int32_t, int32_t start,
                         int32_t* out) {
    if (indicator_math::SplitAtGaps(
            {source}, nullptr, count, 0, start,
            [&](int32_t o, int32_t n, int32_t) { GetLRT(source + o, n, 0, 0, out + o); })) {
        return;
    }
    if (source == nullptr || out == nullptr || start < 0 || count - 1 < start) {
        return;
    }
    regression_math::Sums s;
    double n = 0;
    for (int32_t i = count - 1; i >= start; --i) {
        s.Add(count - i, source[i], 1);
        n += 1;
    }
    // Zero when there is a single bar; the slope is then 0 and the line passes through that bar.
    // For 10, 12, 14 from oldest to newest the sums are t 6, tt 14, y 36, ty 76, so b = (228 -
    // 216) / 6 = 2 and a = (36 - 12) / 3 = 8, and the newest bar gets 3 * 2 + 8 = 14.
    const double denominator = n * s.tt - s.t * s.t;
    const double b = denominator == 0 ? 0 : (n * s.ty - s.t * s.y) / denominator;
    const double a = (s.y - b * s.t) / n;
    // A second pass, since the line is known only after the last bar has been added.
    for (int32_t i = count - 1; i >= start; --i) {
        out[i] = RoundAway((count - i) * b + a);
    }
}

void CCalculater::GetTSF(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                         int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetTSF(source + o, n, l, 0, period, out + o);
                                    })) {
        return;
    }
    const int32_t end = statistics::EndB(count, leadIn, period);
    if (source == nullptr || out == nullptr || period < 2 || start < 0 || count <= period ||
        end - 1 < start) {
        return;
    }
    const double p = period;
    // Takes the same windows and abscissas as GetLRI; only the final formula differs.
    statistics::Regressions(source, end, period, start,
                            [&](int32_t i, double t, const regression_math::Sums& s) {
                                if (i < count) {
                                    out[i] = regression_math::Tsf(s, t, p);
                                }
                            });
}

// A window whose prices do not vary has no coefficient of determination.
void CCalculater::GetRsquared(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                              int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetRsquared(source + o, n, l, 0, period, out + o);
                                    })) {
        return;
    }
    if (source == nullptr || out == nullptr || period < 2 || start < 0 || period >= count) {
        return;
    }
    const double p = period;
    statistics::Regressions(source, statistics::EndB(count, leadIn, period), period, start,
                            [&](int32_t i, double, const regression_math::Sums& s) {
                                int32_t value = 0;
                                // Rsquared reports through its result whether value is usable; on
                                // false the slot stays as it was.
                                if (i < count && regression_math::Rsquared(s, p, value)) {
                                    out[i] = value;
                                }
                            });
}

void CCalculater::GetStandardError(const int32_t* source, int32_t count, int32_t leadIn,
                                   int32_t start, int32_t period, int32_t* out) {
    if (indicator_math::SplitAtGaps({source}, source, count, leadIn, start,
                                    [&](int32_t o, int32_t n, int32_t l) {
                                        GetStandardError(source + o, n, l, 0, period, out + o);
                                    })) {
        return;
    }
    const int32_t end = statistics::EndA(count, leadIn, period);
    // The period must be at least 4 here, against 2 for the other regression methods.
    if (source == nullptr || out == nullptr || start < 0 || count <= period || period < 4 ||
        end - 1 < start) {
        return;
    }
    const double p = period;
    statistics::Regressions(source, end, period, start,
                            [&](int32_t i, double, const regression_math::Sums& s) {
                                if (i < count) {
                                    out[i] = regression_math::StandardError(s, p);
                                }
                            });
}

// Splits the price range into equal bands and sums the volume traded in each. The four output
// arrays need room for bands entries, and none is touched on an early return. The unnamed argument
// is ignored.
void CCalculater::GetMaemul(const int32_t* price, const int32_t* volume, int32_t count,
                            int32_t bands, int32_t, int32_t* upper, int32_t* lower, int32_t* share,
                            int32_t* bandVolume) {
    if (price == nullptr || volume == nullptr || upper == nullptr || lower == nullptr ||
        share == nullptr || bandVolume == nullptr || bands < 1 || count < 1) {
        return;
    }
    const int32_t max = DibMax(price, count, 1, 0);
    const int32_t min = DibMin(price, count, 1, 0);
    if (max == kNothingMax || min == kNothingMin) {
        return;
    }
    const double step = (static_cast<double>(max) - min) / bands;
    // The range must be at least as large as the number of bands; narrower steps would let
    // truncated bounds fall together and leave bands that no price can enter.
    if (step < 1.0) {
        return;
    }
    // In 64 bits: a range across the ends of int32 spans more than int32 holds. Every bound
    // lies between min and max.
    const auto bound = [min, max, step](int32_t b) {
        const int64_t offset = static_cast<int64_t>(std::trunc(b * step));
        return static_cast<int32_t>(std::min<int64_t>(int64_t{min} + offset, max));
    };
    for (int32_t b = 0; b < bands; ++b) {
        // Neighbouring bands share a bound: prices 100 to 110 in 3 bands give 100, 103, 106 and
        // 110.
        upper[b] = bound(b + 1);
        lower[b] = bound(b);
    }
    // Set outright, as truncating a product that rounds just under the range would end the last
    // band one short of the maximum.
    upper[bands - 1] = max;
    std::vector<double> sums(static_cast<size_t>(bands), 0.0);
    double total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = price[i];
        // Skipped before total is raised, so shares relate only to the bars that were counted.
        if (p == kEmptySlot || p == kNoValue || indicator_math::IsMarker(volume[i])) {
            continue;
        }
        for (int32_t b = 0; b < bands; ++b) {
            // Bands include their lower bound but not their upper one, so 103 in the example falls
            // in the second band. The highest price would then fit nowhere, hence the extra case
            // for the last band.
            if ((lower[b] <= p && p < upper[b]) || (b == bands - 1 && p == max)) {
                sums[static_cast<size_t>(b)] += volume[i];
                break;
            }
        }
        total += volume[i];
    }
    for (int32_t b = 0; b < bands; ++b) {
        const double sum = sums[static_cast<size_t>(b)];
        // Shares are in ten-thousandths, so 250 of 1000 gives 2500. Truncation can leave their sum
        // under 10000: three equal bands give 3333 each. The zero test also prevents a division by
        // a zero total.
        share[b] = sum == 0.0 || total == 0.0
                       ? 0
                       : static_cast<int32_t>(std::trunc(sum * 10000.0 / total));
        // Volumes are summed in double and can pass the int32 range, where the cast would be
        // undefined, so large sums stop at one below the int32 maximum.
        bandVolume[b] = sum >= 2147483646.0 ? 2147483646 : static_cast<int32_t>(std::trunc(sum));
    }
}
