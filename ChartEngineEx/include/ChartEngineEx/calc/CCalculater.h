#pragma once
// CCalculater: the chart engine's technical-indicator arithmetic. Every routine reads value
// arrays of series data cells and writes output arrays the caller allocated; nothing is kept
// between calls, so an object can be made on the stack, used and dropped in any order.
//
// The array rules every routine shares:
// - Values are 32-bit fixed point: the real value times the series' multiplier.
// - Arrays run newest first: slot 0 is the first empty future slot, the newest bar stands at the
//   start slot (the source's feed-blank count), higher slots are older bars.
// - 2147483647 (kNoValue) marks a slot without a value, 99999999 (kEmptySlot) an empty slot of a
//   price series; a search that finds nothing answers -2147483648 (maximum) or 2147483647
//   (minimum).
//
// This file holds the object and the rules all routines share: Round and the two searches for
// extremes.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>

#pragma GCC visibility push(default)

class CCalculater {
public:
    static constexpr int32_t kNoValue = 2147483647;
    static constexpr int32_t kEmptySlot = 99999999;
    static constexpr int32_t kNothingMax = -2147483647 - 1;
    static constexpr int32_t kNothingMin = 2147483647;

    CCalculater() = default;
    CCalculater(const CCalculater&) = default;
    CCalculater& operator=(const CCalculater&) = default;
    virtual ~CCalculater() = default;

    // Halves away from zero: x > 0 gives trunc(x + 0.5), x < 0 trunc(x - 0.5), anything else
    // (0, not a number) 0. Results beyond 32 bits are held at the nearest end of the range.
    static int32_t Round(double x);

    // The largest of values[0..n-1], skipping 2147483647, 99999999 and, with useExcluded set,
    // every value equal to excluded; -2147483648 when nothing is left or n < 1.
    static int32_t DibMax(const int32_t* values, int32_t n, int32_t useExcluded, int32_t excluded);
    // The smallest, skipping the same; 2147483647 when nothing is left.
    static int32_t DibMin(const int32_t* values, int32_t n, int32_t useExcluded, int32_t excluded);
    // Both in one pass over the values: what DibMax and DibMin answer.
    struct Extremes {
        int32_t max;
        int32_t min;
    };
    static Extremes DibMaxMin(const int32_t* values, int32_t n, int32_t useExcluded,
                              int32_t excluded);

    // The indicator routines (src/indicators/model/). Each reads the arrays it is given and
    // writes only the output slots it computes, from the oldest computable slot down to start;
    // every other output slot keeps what the caller put there (2147483647). A window that holds
    // a no-value marker (99999999, 2147483647, -2147483648), or a slot whose divisor is zero,
    // gets no value. Sums and products that can pass 32 bits are kept in 64 bits or doubles.

    // Moving averages.
    void MovingAverage(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                       int32_t start, int32_t leadIn);
    void MovingAverage4VQ(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                          int32_t start, int32_t leadIn, int32_t unused, int32_t& unusedRef);
    // Updates a simple average at one slot from its older neighbour (period not 0).
    void MovingAverageAt(int32_t newValue, int32_t oldValue, int32_t slot, int32_t* out,
                         int32_t period);
    void GetEMA4VQ(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                   int32_t start, int32_t leadIn, int32_t unused, int32_t& unusedRef,
                   double factor);
    void GetEMA(const int32_t* source, int32_t count, int32_t* out, int32_t period, int32_t start,
                int32_t leadIn, double factor);
    // Multiplies multiplier by 10 (1 when sourceMax > 214748364): the series is that much finer.
    void GetWeightedMA4VQ(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                          int32_t start, int32_t leadIn, int32_t sourceMax, int32_t& multiplier);
    void GetGeometricMA4VQ(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                           int32_t start, int32_t leadIn, int32_t unused, int32_t& unusedRef);
    void GetTriangularMA4VQ(const int32_t* source, int32_t count, int32_t* out, int32_t period,
                            int32_t start, int32_t leadIn, int32_t sourceMax, int32_t& multiplier);

    // Range and rank oscillators.
    void GetRSI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period, int32_t start,
                int32_t* out);
    void GetCutlerRSI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                      int32_t start, int32_t* out);
    void GetWilderRSI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                      int32_t start, int32_t* out);
    void GetOpppsychology(const int32_t* source, int32_t leadIn, int32_t start, int32_t count,
                          int32_t period, int32_t* out);
    void StochasticFast(const int32_t* high, const int32_t* low, const int32_t* close,
                        int32_t count, int32_t period, int32_t start, int32_t* out);
    void StochasticFastAt(const int32_t* high, const int32_t* low, const int32_t* close,
                          int32_t count, int32_t period, int32_t dPeriod, int32_t slot,
                          int32_t* out);
    void StochasticSlow(const int32_t* high, const int32_t* low, const int32_t* close,
                        int32_t count, int32_t period, int32_t slowPeriod, int32_t start,
                        int32_t* out);
    void GetWilliams(const int32_t* high, const int32_t* close, const int32_t* low, int32_t start,
                     int32_t period, int32_t count, int32_t* out);
    void GetCCI(const int32_t* a, const int32_t* b, const int32_t* c, int32_t count, int32_t start,
                int32_t period, int32_t* out);
    void Psychological_Line_Chart(const int32_t* source, int32_t count, int32_t leadIn,
                                  int32_t period, int32_t start, int32_t* out);
    void GetReverse(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                    int32_t start, int32_t* out);
    void GetRCI(const int32_t* source, int32_t count, int32_t leadIn, int32_t period, int32_t start,
                int32_t* out, int32_t scale);
    double CalcDByDatePriceRanking(int32_t n, const int32_t* source, int32_t from, int32_t to);

    // Momentum and moving-average oscillators.
    void GetMomentum(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                     int32_t start, int32_t* out);
    void GetROC(const int32_t* source, int32_t count, int32_t leadIn, int32_t period, int32_t start,
                int32_t* out);
    void GetNCO(const int32_t* source, int32_t period, int32_t count, int32_t leadIn, int32_t start,
                int32_t* out);
    void GetTRIX(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                 int32_t period, int32_t lag, int32_t signalPeriod, int32_t* trix, int32_t* signal);
    void GetMACD(const int32_t* source, int32_t count, int32_t leadIn, int32_t signalPeriod,
                 int32_t shortPeriod, int32_t longPeriod, int32_t start, int32_t* macd,
                 int32_t* signal);
    void GetMAO2(const int32_t* a, const int32_t* b, int32_t count, int32_t start, int32_t* out);
    void GetMAO(const int32_t* source, int32_t count, int32_t leadIn, int32_t period1,
                int32_t period2, int32_t start, int32_t* out, int32_t* shortAverage,
                int32_t* longAverage);
    void GetPriceOSC(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                     int32_t shortPeriod, int32_t longPeriod, int32_t* out);
    void GetDPO(const int32_t* source, int32_t count, int32_t leadIn, int32_t start, int32_t period,
                int32_t* out);
    void GetSonar4VQ(const int32_t* source, int32_t count, int32_t leadIn, int32_t emaPeriod,
                     int32_t shift, int32_t signalPeriod, int32_t start, int32_t* sonar,
                     int32_t* signal);
    void GetSonar(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                  int32_t start, int32_t* out);
    void GetIgyukRate(const int32_t* value, const int32_t* average, int32_t count, int32_t start,
                      int32_t* out);
    void GetBinaryWave(const int32_t* high, const int32_t* low, const int32_t* close, int32_t count,
                       int32_t leadIn, int32_t start, int32_t emaPeriod, int32_t rocPeriod,
                       int32_t stochasticPeriod, int32_t stochasticSlow, int32_t* out);
    void GetSangdaeKangdo(const int32_t* a, const int32_t* b, const int32_t* c, int32_t count,
                          int32_t period, int32_t unused, int32_t* out1, int32_t* out2);

    // Bands, channels and projections.
    void GetBollingerBand4VQ(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                             const double* widths, int32_t start, int32_t* centre, int32_t* upper1,
                             int32_t* upper2, int32_t* upper3, int32_t* lower1, int32_t* lower2,
                             int32_t* lower3);
    void GetBollingerBand(const int32_t* a, const int32_t* b, const int32_t* c, int32_t count,
                          int32_t period, double width, int32_t start, int32_t* centre,
                          int32_t* upper, int32_t* lower);
    void GetBandB(const int32_t* source, int32_t count, int32_t period, int32_t width,
                  int32_t leadIn, int32_t start, int32_t* out);
    void GetBandWidth(const int32_t* source, int32_t count, int32_t period, int32_t width,
                      int32_t leadIn, int32_t start, int32_t* out);
    void GetEnvelope(const int32_t* average, int32_t count, int32_t percent, int32_t start,
                     int32_t* upper, int32_t* lower);
    void GetHLBand(const int32_t* high, const int32_t* low, int32_t count, int32_t period,
                   int32_t start, int32_t* upper, int32_t* lower, int32_t* middle);
    void GetPriceChannel(const int32_t* high, const int32_t* low, const int32_t* close,
                         int32_t count, int32_t start, int32_t period, int32_t* upper,
                         int32_t* lower, int32_t* closeCopy);
    // ahead1 and ahead2 hold at least basePeriod - 1 slots (null: the part ahead is dropped).
    void GetEqualDividedChart4VQ(const int32_t* high, const int32_t* low, const int32_t* close,
                                 int32_t count, int32_t leadIn, int32_t basePeriod,
                                 int32_t conversionPeriod, int32_t span2Period, int32_t start,
                                 int32_t* baseLine, int32_t* conversionLine, int32_t* laggingSpan,
                                 int32_t* leadingSpan1, int32_t* leadingSpan2, int32_t* ahead1,
                                 int32_t* ahead2);
    void GetEqualDividedChart(const int32_t* source, int32_t count, int32_t leadIn,
                              int32_t basePeriod, int32_t conversionPeriod, int32_t span2Period,
                              int32_t start, int32_t* baseLine, int32_t* conversionLine,
                              int32_t* laggingSpan, int32_t* leadingSpan1, int32_t* leadingSpan2,
                              int32_t* ahead1, int32_t* ahead2);
    void GetPivot(const int32_t* close, const int32_t* high, const int32_t* low, int32_t count,
                  int32_t start, int32_t* pivot, int32_t* support1, int32_t* support2,
                  int32_t* resistance1, int32_t* resistance2, int32_t unit);
    void GetDMARK(const int32_t* open, const int32_t* high, const int32_t* low,
                  const int32_t* close, int32_t count, int32_t start, int32_t* projectedHigh,
                  int32_t* projectedLow, int32_t unit);

    // Trend and volatility.
    void GetDMI4VQ(const int32_t* high, const int32_t* close, const int32_t* low, int32_t count,
                   int32_t period, int32_t start, int32_t* plusDI, int32_t* minusDI);
    void GetADX4VQ(const int32_t* high, const int32_t* close, const int32_t* low, int32_t count,
                   int32_t diPeriod, int32_t adxPeriod, int32_t start, int32_t* plusDI,
                   int32_t* minusDI, int32_t* adx);
    // The earlier directional movement: prices divided by 100, +DI, -DI, ADX and ADXR in whole
    // percent, a range sum of 0 or less taken as 0.001.
    void GetDMI(const int32_t* high, const int32_t* close, const int32_t* low, int32_t count,
                int32_t period, int32_t adxPeriod, int32_t adxrPeriod, int32_t start,
                int32_t* plusDI, int32_t* minusDI, int32_t* adx, int32_t* adxr);
    void GetParabolic4VQ(const int32_t* close, const int32_t* high, const int32_t* low,
                         int32_t count, int32_t maximum, int32_t step, int32_t start, int32_t* out);
    // The earlier stop and reverse: step 0.02 on every bar of a trend up to 0.2, a trend starts
    // after three closes in a row that rise (or fall).
    void GetParabolic(const int32_t* close, const int32_t* high, const int32_t* low, int32_t count,
                      int32_t start, int32_t* out);
    void GetATR(const int32_t* high, const int32_t* low, const int32_t* close, int32_t count,
                int32_t start, int32_t period, int32_t* out);
    void GetVHF(const int32_t* source, int32_t count, int32_t unused, int32_t start, int32_t period,
                int32_t* out);
    void GetSwingIndex(const int32_t* open, const int32_t* high, const int32_t* low,
                       const int32_t* close, int32_t count, int32_t start, int32_t* out);
    void GetAutoTrend(const int32_t* high, const int32_t* low, const int32_t* unused,
                      int32_t period, int32_t count, int32_t start, int32_t* peaks,
                      int32_t* troughs);
    void GetMassIndex(const int32_t* high, const int32_t* low, int32_t count, int32_t start,
                      int32_t emaPeriod, int32_t sumPeriod, int32_t* out);
    void GetCV(const int32_t* high, const int32_t* low, int32_t count, int32_t start,
               int32_t averagePeriod, int32_t changePeriod, int32_t* out);

    // Volume and price pressure.
    void GetOBV(const int32_t* close, const int32_t* volume, int32_t count, int32_t start,
                int32_t* out);
    void GetVR(const int32_t* close, const int32_t* volume, int32_t count, int32_t leadIn,
               int32_t period, int32_t start, int32_t* out);
    void GetMFI(const int32_t* high, const int32_t* low, const int32_t* close,
                const int32_t* volume, int32_t count, int32_t period, int32_t start, int32_t* out);
    void GetNVI(const int32_t* close, const int32_t* volume, int32_t count, int32_t unused,
                int32_t start, int32_t* out);
    void GetPVI(const int32_t* close, const int32_t* volume, int32_t count, int32_t unused,
                int32_t start, int32_t* out);
    void GetAccumDistLine(const int32_t* high, const int32_t* low, const int32_t* close,
                          const int32_t* volume, int32_t count, int32_t start, int32_t* out);
    void GetCO(const int32_t* high, const int32_t* low, const int32_t* close, const int32_t* volume,
               int32_t count, int32_t shortPeriod, int32_t longPeriod, int32_t start, int32_t* out);
    void GetEOM(const int32_t* high, const int32_t* low, const int32_t* volume, int32_t count,
                int32_t start, int32_t* out);
    void GetABRatio(const int32_t* open, const int32_t* high, const int32_t* low,
                    const int32_t* close, int32_t count, int32_t period, int32_t start,
                    int32_t* aRatio, int32_t* bRatio);
    void GetWilliamsAD(const int32_t* high, const int32_t* low, const int32_t* close, int32_t count,
                       int32_t start, int32_t* out);
    void GetWeightedClose(const int32_t* high, const int32_t* low, const int32_t* close,
                          int32_t count, int32_t unused, int32_t start, int32_t* out);
    void GetVolumeOSC(const int32_t* volume, int32_t count, int32_t leadIn, int32_t start,
                      int32_t shortPeriod, int32_t longPeriod, int32_t* out);
    void GetVolumeROC(const int32_t* volume, int32_t count, int32_t leadIn, int32_t start,
                      int32_t period, int32_t* out);
    void GetAdlLine(const int32_t* a, const int32_t* b, int32_t count, int32_t unused,
                    int32_t* out);
    void GetAdrRate(const int32_t* a, const int32_t* b, int32_t count, int32_t period,
                    int32_t unused, int32_t* out);

    // Statistics and regression.
    void GetStDev4VQ(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                     int32_t start, int32_t* out);
    void GetStDev(const int32_t* a, const int32_t* b, const int32_t* c, int32_t count,
                  int32_t period, int32_t start, int32_t* out);
    void GetSigma(const int32_t* source, int32_t count, int32_t leadIn, int32_t period,
                  int32_t start, int32_t* out);
    void GetLRI(const int32_t* source, int32_t count, int32_t leadIn, int32_t start, int32_t period,
                int32_t* out);
    void GetLRS(const int32_t* source, int32_t count, int32_t leadIn, int32_t start, int32_t period,
                int32_t* out);
    void GetLRT(const int32_t* source, int32_t count, int32_t unused, int32_t start, int32_t* out);
    void GetTSF(const int32_t* source, int32_t count, int32_t leadIn, int32_t start, int32_t period,
                int32_t* out);
    void GetRsquared(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                     int32_t period, int32_t* out);
    void GetStandardError(const int32_t* source, int32_t count, int32_t leadIn, int32_t start,
                          int32_t period, int32_t* out);

    // The derived charts' walks over a close array (newest bar at start, oldest at count - 1;
    // out filled with 2147483647 by the caller; missing bars are passed over). Zigzag: the
    // oldest and newest close and every extreme confirmed by a move of percent hundredths of a
    // percent against it. Kagi and swing: the same for a move of reversal units. Renko: the
    // number of bricks of `brick` units each close completes.
    void GetZigZag(const int32_t* src, int32_t count, int32_t start, int32_t percent, int32_t* out);
    void GetKakiSwing(const int32_t* src, int32_t count, int32_t start, int32_t reversal,
                      int32_t* out);
    void GetRenko(const int32_t* src, int32_t count, int32_t start, int32_t brick, int32_t* out);

    // Volume by price: cuts the price range of the first count slots into `bands` equal bands
    // and sums the volume of each. Refuses (writes nothing) with bands < 1 or a range narrower
    // than the band count; marker prices and marker volumes count nowhere; a band volume beyond
    // 32 bits is held at 2147483646.
    // Callers size the four output arrays by the band count; a count beyond kMaxPriceBands (a
    // settings file may hold any int32) is held to it, since more bands could not be told apart
    // on a pane and 2^31 of them asked for tens of gigabytes.
    static constexpr int32_t kMaxPriceBands = 1000;
    void GetMaemul(const int32_t* price, const int32_t* volume, int32_t count, int32_t bands,
                   int32_t start, int32_t* upper, int32_t* lower, int32_t* share,
                   int32_t* bandVolume);
};

#pragma GCC visibility pop
