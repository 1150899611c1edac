// The indicator routines on small hand-made series: the worked examples of the routines, and the
// faults they must not have (32-bit overflow, zero divisors, markers read as numbers, reads
// beyond an array). Each fault case notes what it guards.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "ChartEngineEx/calc/CCalculater.h"

namespace indicator_routines_test {

constexpr int32_t kNone = 2147483647;
constexpr int32_t kEmpty = 99999999;

std::vector<int32_t> Fresh(size_t n) {
    return std::vector<int32_t>(n, kNone);
}

// Newest first: slot 0 the newest value.
std::vector<int32_t> Rising(int32_t n, int32_t from, int32_t step) {
    std::vector<int32_t> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)] = from + (n - 1 - i) * step;  // oldest lowest
    }
    return v;
}

TEST(IndicatorRoutinesTest, SimpleAverageOfOneToFour) {
    CCalculater calc;
    const std::vector<int32_t> source = {1, 2, 3, 4};
    auto out = Fresh(4);
    calc.MovingAverage(source.data(), 4, out.data(), 2, 0, 0);
    EXPECT_EQ(out, (std::vector<int32_t>{2, 3, 4, kNone}));
}

// Guards: a window holding a gap (99999999) or an indicator slot without a value averaged in
// as a number.
TEST(IndicatorRoutinesTest, AWindowHoldingAMarkerHasNoValue) {
    CCalculater calc;
    const std::vector<int32_t> source = {10, 20, kEmpty, 40, 50, 60, kNone};
    auto out = Fresh(7);
    calc.MovingAverage(source.data(), 7, out.data(), 2, 0, 0);
    EXPECT_EQ(out, (std::vector<int32_t>{15, kNone, kNone, 45, 55, kNone, kNone}));
}

TEST(IndicatorRoutinesTest, RankCorrelationAtBothEnds) {
    CCalculater calc;
    const int32_t scale = 100000;
    // Falling from the newest (the newest highest): +scale; the newest lowest: -scale.
    const std::vector<int32_t> falling = {90, 80, 70, 60, 50, 40};
    const std::vector<int32_t> rising = {40, 50, 60, 70, 80, 90};
    EXPECT_EQ(calc.CalcDByDatePriceRanking(5, falling.data(), 0, 4), 0.0);
    EXPECT_EQ(calc.CalcDByDatePriceRanking(5, rising.data(), 0, 4), 5.0 * (25 - 1) / 3);
    auto up = Fresh(6);
    auto down = Fresh(6);
    calc.GetRCI(falling.data(), 6, 0, 5, 0, up.data(), scale);
    calc.GetRCI(rising.data(), 6, 0, 5, 0, down.data(), scale);
    EXPECT_EQ(up[0], scale);
    EXPECT_EQ(up[1], scale);
    EXPECT_EQ(down[0], -scale);
    // Two equal prices among three share their ranks.
    const std::vector<int32_t> ties = {5, 5, 3};
    EXPECT_DOUBLE_EQ(calc.CalcDByDatePriceRanking(3, ties.data(), 0, 2),
                     (1 - 1.5) * (1 - 1.5) + (2 - 1.5) * (2 - 1.5));
}

// Guards: (p^2 - 1) * p in 32 bits wraps from p = 1291 and turns the correlation into nonsense.
TEST(IndicatorRoutinesTest, RankCorrelationOfALongPeriodStaysInRange) {
    CCalculater calc;
    const int32_t p = 1300;
    std::vector<int32_t> falling(static_cast<size_t>(p + 1));
    for (int32_t i = 0; i <= p; ++i) {
        falling[static_cast<size_t>(i)] = 1000000 - i;
    }
    auto out = Fresh(falling.size());
    calc.GetRCI(falling.data(), p + 1, 0, p, 0, out.data(), 100000);
    EXPECT_EQ(out[0], 100000);
}

TEST(IndicatorRoutinesTest, ReverseOfTwoUpOneUpOneDown) {
    CCalculater calc;
    // Changes, oldest first: +2, +1, -1 (net +2, up 3): -67.
    const std::vector<int32_t> source = {12, 13, 12, 10};
    auto out = Fresh(4);
    calc.GetReverse(source.data(), 4, 0, 3, 0, out.data());
    EXPECT_EQ(out[0], -67);
}

TEST(IndicatorRoutinesTest, IchimokuReachesAheadOfTheNewestBar) {
    CCalculater calc;
    const int32_t count = 120;
    const int32_t start = 5;
    auto high = Rising(count, 2000, 10);
    auto low = Rising(count, 1000, 10);
    auto close = Rising(count, 1500, 10);
    std::vector<std::vector<int32_t>> lines(5, Fresh(count));
    auto ahead1 = Fresh(26);
    auto ahead2 = Fresh(26);
    calc.GetEqualDividedChart4VQ(high.data(), low.data(), close.data(), count, 0, 26, 9, 52, start,
                                 lines[0].data(), lines[1].data(), lines[2].data(), lines[3].data(),
                                 lines[4].data(), ahead1.data(), ahead2.data());
    // The lagging span is the close 25 bars newer.
    EXPECT_EQ(lines[2][start + 25], close[start]);
    EXPECT_EQ(lines[2][start + 24], kNone);
    // The leading spans stand 25 bars ahead: the values of the newest 25 bars lie beyond it.
    for (int32_t k = 0; k < 25; ++k) {
        EXPECT_NE(ahead1[static_cast<size_t>(k)], kNone) << k;
        EXPECT_NE(ahead2[static_cast<size_t>(k)], kNone) << k;
    }
    EXPECT_EQ(ahead1[25], kNone);
    // The span of the newest bar's window stands 25 bars ahead of it, at ahead slot 0; the bar
    // 25 slots older carries its span at the newest bar.
    const double base = (low[start] + high[start + 25]) * 0.5;
    const double conversion = (low[start] + high[start + 8]) * 0.5;
    EXPECT_EQ(ahead1[0], CCalculater::Round((base + conversion) * 0.5));
    EXPECT_NE(lines[3][start], kNone);
    for (int32_t slot = 0; slot < start; ++slot) {
        EXPECT_EQ(lines[3][static_cast<size_t>(slot)], kNone);  // feed blanks stay empty
    }
}

TEST(IndicatorRoutinesTest, PivotStandsOnTheNextBar) {
    CCalculater calc;
    const std::vector<int32_t> high = {130, 120, 110};
    const std::vector<int32_t> low = {100, 90, 80};
    const std::vector<int32_t> close = {120, 110, 100};
    std::vector<std::vector<int32_t>> levels(5, Fresh(3));
    calc.GetPivot(close.data(), high.data(), low.data(), 3, 0, levels[0].data(), levels[1].data(),
                  levels[2].data(), levels[3].data(), levels[4].data(), 0);
    // From bar 2 (110, 80, 100): P = 96.67 -> 97 at slot 1.
    EXPECT_EQ(levels[0][1], 97);
    EXPECT_EQ(levels[1][1], 2 * 97 - 110);
    EXPECT_EQ(levels[2][1], 80 - 110 + 97);
    EXPECT_EQ(levels[3][1], 2 * 97 - 80);
    EXPECT_EQ(levels[4][1], 110 - 80 + 97);
    EXPECT_EQ(levels[0][2], kNone);  // the oldest slot has no bar before it
}

TEST(IndicatorRoutinesTest, DetrendedPriceStandsHalfAPeriodOlder) {
    CCalculater calc;
    const int32_t count = 60;
    auto source = Rising(count, 1000, 7);
    auto out = Fresh(count);
    calc.GetDPO(source.data(), count, 0, 0, 20, out.data());
    // The window ending at the newest bar writes 11 slots older.
    for (int32_t slot = 0; slot < 11; ++slot) {
        EXPECT_EQ(out[static_cast<size_t>(slot)], kNone) << slot;
    }
    const double mean = std::accumulate(source.begin(), source.begin() + 20, 0.0) / 20;
    EXPECT_EQ(out[11], CCalculater::Round(source[11] - mean));
}

TEST(IndicatorRoutinesTest, ParabolicAcceleratesFromTwoToTwentyHundredths) {
    CCalculater calc;
    const int32_t count = 40;
    auto high = Rising(count, 1000000, 1000);
    auto low = Rising(count, 999500, 1000);
    auto close = Rising(count, 999800, 1000);
    auto out = Fresh(count);
    calc.GetParabolic4VQ(close.data(), high.data(), low.data(), count, 20, 2, 0, out.data());
    // Start at the oldest rising bar (slot count - 2); each later bar is a new high.
    double expected = 0.02;
    for (int32_t i = count - 3; i >= 0; --i) {
        const double previous = out[static_cast<size_t>(i + 1)];
        const double extreme = high[static_cast<size_t>(i + 1)];
        const double factor = (out[static_cast<size_t>(i)] - previous) / (extreme - previous);
        EXPECT_NEAR(factor, expected, 0.002) << "slot " << i;
        expected = std::min(expected + 0.02, 0.20);
    }
}

// Guards: the seed sum of the rounded exponential average in 32 bits wraps for p prices near
// the 32-bit limit.
TEST(IndicatorRoutinesTest, ExponentialSeedOfPricesNearTheLimit) {
    CCalculater calc;
    const std::vector<int32_t> source(8, 2000000000);
    auto out = Fresh(8);
    calc.GetEMA(source.data(), 8, out.data(), 5, 0, 0, 2.0);
    EXPECT_EQ(out[0], 2000000000);
    EXPECT_EQ(out[3], 2000000000);
}

// Guards: a price times its weight in 32 bits wraps.
TEST(IndicatorRoutinesTest, WeightedAverageOfPricesNearTheLimit) {
    CCalculater calc;
    const std::vector<int32_t> source(12, 2000000000);
    auto out = Fresh(12);
    int32_t multiplier = 10000000;
    calc.GetWeightedMA4VQ(source.data(), 12, out.data(), 5, 0, 0, 2000000000, multiplier);
    EXPECT_EQ(multiplier, 10000000);
    EXPECT_EQ(out[0], 2000000000);
    EXPECT_EQ(out[7], 2000000000);
}

// Guards: a flat window (mean deviation 0) divided by zero.
TEST(IndicatorRoutinesTest, FlatCommodityChannelHasNoValue) {
    CCalculater calc;
    const std::vector<int32_t> flat(10, 5000);
    auto out = Fresh(10);
    calc.GetCCI(flat.data(), flat.data(), flat.data(), 10, 0, 5, out.data());
    EXPECT_EQ(out, Fresh(10));
}

// Guards: gains without any loss shown as 0 instead of the top of the scale.
TEST(IndicatorRoutinesTest, GainsOnlyAreTheTopOfTheScale) {
    CCalculater calc;
    auto rising = Rising(30, 1000, 10);
    auto out = Fresh(30);
    calc.GetOpppsychology(rising.data(), 0, 0, 30, 5, out.data());
    EXPECT_EQ(out[0], 10000);
    const std::vector<int32_t> flat(30, 1000);
    auto none = Fresh(30);
    calc.GetOpppsychology(flat.data(), 0, 0, 30, 5, none.data());
    EXPECT_EQ(none[0], 0);
    auto high = Rising(30, 1100, 10);
    auto low = Rising(30, 900, 10);
    const std::vector<int32_t> volume(30, 500);
    auto money = Fresh(30);
    calc.GetMFI(high.data(), low.data(), rising.data(), volume.data(), 30, 5, 0, money.data());
    EXPECT_EQ(money[0], 10000);
    EXPECT_EQ(money[25], 10000);
}

// Guards: a zero earlier value or average divided by.
TEST(IndicatorRoutinesTest, ZeroDivisorsGiveNoValue) {
    CCalculater calc;
    const std::vector<int32_t> zeros(80, 0);
    const std::vector<int32_t> withZero = {110, 100, 0, 90, 80, 70};
    auto momentum = Fresh(6);
    calc.GetMomentum(withZero.data(), 6, 0, 2, 0, momentum.data());
    EXPECT_EQ(momentum[0], kNone);  // 110 / 0
    EXPECT_EQ(momentum[1], CCalculater::Round(100.0 / 90 * 10000));
    auto roc = Fresh(6);
    calc.GetROC(withZero.data(), 6, 0, 2, 0, roc.data());
    EXPECT_EQ(roc[0], kNone);
    auto trix = Fresh(80);
    auto signal = Fresh(80);
    calc.GetTRIX(zeros.data(), 80, 0, 0, 3, 1, 3, trix.data(), signal.data());
    EXPECT_EQ(trix, Fresh(80));
    auto osc = Fresh(80);
    calc.GetPriceOSC(zeros.data(), 80, 0, 0, 3, 6, osc.data());
    EXPECT_EQ(osc, Fresh(80));
    const std::vector<int32_t> flat(20, 700);
    auto vhf = Fresh(20);
    calc.GetVHF(flat.data(), 20, 0, 0, 5, vhf.data());
    EXPECT_EQ(vhf, Fresh(20));
    auto swing = Fresh(20);
    calc.GetSwingIndex(flat.data(), flat.data(), flat.data(), flat.data(), 20, 0, swing.data());
    EXPECT_EQ(swing, Fresh(20));
    auto atr = Fresh(20);
    calc.GetATR(flat.data(), flat.data(), flat.data(), 20, 0, 0, atr.data());
    EXPECT_EQ(atr, Fresh(20));
    auto sigma = Fresh(20);
    calc.GetSigma(flat.data(), 20, 0, 5, 0, sigma.data());
    EXPECT_EQ(sigma, Fresh(20));
    auto rsquared = Fresh(20);
    calc.GetRsquared(flat.data(), 20, 0, 0, 5, rsquared.data());
    EXPECT_EQ(rsquared, Fresh(20));
}

// Guards: a variance a little below 0 from rounding gives the square root of a negative
// number, and the bands of a flat series fall to 0.
TEST(IndicatorRoutinesTest, FlatBandsOfLargePricesStayOnTheMean) {
    CCalculater calc;
    const std::vector<int32_t> flat(20, 2147000001);
    std::vector<std::vector<int32_t>> lines(7, Fresh(20));
    const double widths[3] = {2, 0, -1};
    calc.GetBollingerBand4VQ(flat.data(), 20, 0, 20, widths, 0, lines[0].data(), lines[1].data(),
                             lines[2].data(), lines[3].data(), lines[4].data(), lines[5].data(),
                             lines[6].data());
    EXPECT_EQ(lines[0][0], 2147000001);
    EXPECT_EQ(lines[1][0], 2147000001);
    EXPECT_EQ(lines[4][0], 2147000001);
    EXPECT_EQ(lines[2][0], kNone);  // width 0: no band
    EXPECT_EQ(lines[3][0], kNone);  // width -1: no band
    auto sd = Fresh(20);
    calc.GetStDev4VQ(flat.data(), 20, 0, 20, 0, sd.data());
    EXPECT_EQ(sd[0], 0);
}

// Guards: a fall far beyond 5 % of the close stored far below -100.
TEST(IndicatorRoutinesTest, SwingIndexIsHeldToOneHundredEitherWay) {
    CCalculater calc;
    const std::vector<int32_t> open = {1000, 1000, 1000};
    const std::vector<int32_t> high = {1000, 1300, 1000};
    const std::vector<int32_t> low = {500, 900, 1000};
    const std::vector<int32_t> close = {500, 1300, 1000};
    auto out = Fresh(3);
    calc.GetSwingIndex(open.data(), high.data(), low.data(), close.data(), 3, 0, out.data());
    EXPECT_EQ(out[1], 10000);
    EXPECT_EQ(out[0], -10000);
}

// Guards: a period below 2 made every bar a turning point.
TEST(IndicatorRoutinesTest, AutoTrendRefusesPeriodsBelowTwo) {
    CCalculater calc;
    const std::vector<int32_t> high = {10, 30, 10, 30, 10};
    const std::vector<int32_t> low = {5, 25, 5, 25, 5};
    for (int32_t period : {1, 0, -3}) {
        auto peaks = Fresh(5);
        auto troughs = Fresh(5);
        calc.GetAutoTrend(high.data(), low.data(), nullptr, period, 5, 0, peaks.data(),
                          troughs.data());
        EXPECT_EQ(peaks, Fresh(5)) << period;
        EXPECT_EQ(troughs, Fresh(5)) << period;
    }
    auto peaks = Fresh(5);
    auto troughs = Fresh(5);
    calc.GetAutoTrend(high.data(), low.data(), nullptr, 2, 5, 0, peaks.data(), troughs.data());
    EXPECT_EQ(peaks[3], 30);  // the newest bar is never a turn
    EXPECT_EQ(troughs[2], 5);
    EXPECT_EQ(peaks[1], 30);
}

// Guards: the volume indexes falling to 0 on a bar without volume.
TEST(IndicatorRoutinesTest, VolumeIndexesCarryOverABarWithoutVolume) {
    CCalculater calc;
    const std::vector<int32_t> close = {1050, 1000, 1100, 1000};
    const std::vector<int32_t> volume = {100, 0, 300, 500};
    auto nvi = Fresh(4);
    auto pvi = Fresh(4);
    calc.GetNVI(close.data(), volume.data(), 4, 0, 0, nvi.data());
    calc.GetPVI(close.data(), volume.data(), 4, 0, 0, pvi.data());
    EXPECT_EQ(nvi[3], 10000);
    EXPECT_EQ(nvi[2], 11000);  // falling volume: +10 %
    EXPECT_EQ(nvi[1], 11000);  // no volume: carried over
    EXPECT_EQ(pvi[1], 10000);
    EXPECT_EQ(pvi[0], 10500);  // rising volume against the empty bar: +5 %
}

// Guards: the last windows read p - 1 slots beyond the arrays (the sanitizer build sees it).
TEST(IndicatorRoutinesTest, AdvanceDeclineRateStaysInsideItsArrays) {
    CCalculater calc;
    const std::vector<int32_t> a = {10, 20, 30, 40, 50};
    const std::vector<int32_t> b = {5, 5, 0, 0, 0};
    auto out = Fresh(5);
    calc.GetAdrRate(a.data(), b.data(), 5, 3, 0, out.data());
    EXPECT_EQ(out[0], 600);    // 60 / 10
    EXPECT_EQ(out[1], 1800);   // 90 / 5
    EXPECT_EQ(out[2], kNone);  // a zero sum
    EXPECT_EQ(out[3], kNone);  // beyond the arrays
}

// Guards: every indicator marks a missing value with 2147483647 only: the stochastic's and
// Chaikin's and Williams' 99999999 were drawn as values.
TEST(IndicatorRoutinesTest, MissingValuesAreTheOneMarker) {
    CCalculater calc;
    const int32_t count = 12;
    auto high = Rising(count, 1100, 10);
    auto low = Rising(count, 900, 10);
    auto close = Rising(count, 1000, 10);
    const std::vector<int32_t> volume(count, 100);
    auto k = Fresh(count);
    calc.StochasticFast(high.data(), low.data(), close.data(), count, 5, 0, k.data());
    EXPECT_EQ(k[11], kNone);
    EXPECT_EQ(k[7], kNone);
    EXPECT_NE(k[6], kNone);
    // %D averages computed %K values only: its oldest value covers the three oldest %K.
    auto d = Fresh(count);
    calc.MovingAverage(k.data(), count, d.data(), 3, 0, 0);
    EXPECT_EQ(d[5], kNone);
    const int32_t sum = k[4] + k[5] + k[6];
    EXPECT_EQ(d[4], sum / 3 + (sum % 3 >= 2 ? 1 : 0));
    auto co = Fresh(count);
    calc.GetCO(high.data(), low.data(), close.data(), volume.data(), count, 3, 5, 0, co.data());
    for (int32_t slot = count - 4; slot < count; ++slot) {
        EXPECT_EQ(co[static_cast<size_t>(slot)], kNone) << slot;
    }
    auto williams = Fresh(count);
    calc.GetWilliamsAD(high.data(), low.data(), close.data(), count, 0, williams.data());
    EXPECT_EQ(williams[11], kNone);
}

TEST(IndicatorRoutinesTest, VolumeByPriceBands) {
    CCalculater calc;
    const std::vector<int32_t> price = {100, 150, 200, kEmpty, 120, 180};
    const std::vector<int32_t> volume = {10, 20, 30, 1000, kEmpty, 40};
    auto upper = Fresh(2);
    auto lower = Fresh(2);
    auto share = Fresh(2);
    auto bands = Fresh(2);
    calc.GetMaemul(price.data(), volume.data(), 6, 2, 0, upper.data(), lower.data(), share.data(),
                   bands.data());
    EXPECT_EQ(lower, (std::vector<int32_t>{100, 150}));
    EXPECT_EQ(upper, (std::vector<int32_t>{150, 200}));
    // The marker volume at 120 counts nowhere; the gap's volume neither.
    EXPECT_EQ(bands, (std::vector<int32_t>{10, 90}));
    EXPECT_EQ(share, (std::vector<int32_t>{1000, 9000}));
    // No band: refused, the outputs untouched.
    auto none = Fresh(2);
    calc.GetMaemul(price.data(), volume.data(), 6, 0, 0, none.data(), none.data(), none.data(),
                   none.data());
    EXPECT_EQ(none, Fresh(2));
    // Band volumes beyond 32 bits are held below the no-value marker.
    const std::vector<int32_t> flood(4, 2000000000);
    const std::vector<int32_t> at = {100, 101, 102, 200};
    calc.GetMaemul(at.data(), flood.data(), 4, 1, 0, upper.data(), lower.data(), share.data(),
                   bands.data());
    EXPECT_EQ(bands[0], 2147483646);
    EXPECT_EQ(share[0], 10000);
}

// The earlier directional movement on a steady rise (+100 a bar, high and low 50 either side):
// each bar moves up 1.00 with a true range of 1.50, so +DI is 67 and -DI 0, and every bar's
// directional index is 100. The first ADX averages the adxPeriod - 1 indexes it has over
// adxPeriod (67), and the smoothing carries the rounded value on toward 100; ADXR averages ADX
// with its value two bars back.
TEST(IndicatorRoutinesTest, EarlierDirectionalMovementOfASteadyRise) {
    CCalculater calc;
    const int32_t n = 12;
    const auto close = Rising(n, 10000, 100);
    std::vector<int32_t> high(close), low(close);
    for (int32_t i = 0; i < n; ++i) {
        high[static_cast<size_t>(i)] += 50;
        low[static_cast<size_t>(i)] -= 50;
    }
    auto plus = Fresh(n), minus = Fresh(n), adx = Fresh(n), adxr = Fresh(n);
    calc.GetDMI(high.data(), close.data(), low.data(), n, 3, 3, 2, 0, plus.data(), minus.data(),
                adx.data(), adxr.data());
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const auto s = static_cast<size_t>(i);
        EXPECT_EQ(plus[s], i <= 8 ? 67 : kNone);  // from count - period - 1
        EXPECT_EQ(minus[s], i <= 8 ? 0 : kNone);
    }
    EXPECT_EQ(adx,
              (std::vector<int32_t>{98, 97, 95, 93, 90, 85, 78, 67, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(adxr, (std::vector<int32_t>{97, 95, 93, 89, kNone, kNone, kNone, kNone, kNone, kNone,
                                          kNone, kNone}));
}

// The earlier stop and reverse: three rising closes start a rising trend at the third with the
// stop at the high three bars back; the acceleration grows by 0.02 on every bar (0.04, 0.06,
// 0.08 toward the highest high); a low at or below the stop reverses at the extreme point.
TEST(IndicatorRoutinesTest, EarlierParabolicStartsAfterThreeClosesAndReverses) {
    CCalculater calc;
    struct Case {
        std::vector<int32_t> close;  // newest first
        std::vector<int32_t> sar;
    };
    const std::vector<Case> cases = {
        {{150, 140, 130, 120, 110, 100}, {112, 108, 106, kNone, kNone, kNone}},
        {{90, 140, 130, 120, 110, 100}, {145, 108, 106, kNone, kNone, kNone}},
        {{100, 110, 100, 110, 100, 110}, Fresh(6)},  // never three in a row: nothing
    };
    for (const Case& c : cases) {
        std::vector<int32_t> high(c.close), low(c.close);
        for (size_t i = 0; i < high.size(); ++i) {
            high[i] += 5;
            low[i] -= 5;
        }
        auto out = Fresh(6);
        calc.GetParabolic(c.close.data(), high.data(), low.data(), 6, 0, out.data());
        EXPECT_EQ(out, c.sar);
    }
}

}  // namespace indicator_routines_test
