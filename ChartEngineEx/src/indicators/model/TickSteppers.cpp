// The steppers of the recursive kinds (see TickSteppers.h). Each repeats its routine's loop
// for one bar: the seed over the oldest bars of a run, then the step from the bar before, in the
// routine's order of operations; a change to a routine's arithmetic is a change here too (the
// real-time tests compare every tick with a build over the whole history).
#include "TickSteppers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "IndicatorMath.h"
#include "RegressionMath.h"

namespace tick_steppers {

using indicator_math::F;
using indicator_math::IsMarker;
using indicator_math::kLowest;
using indicator_math::kNoValue;
using indicator_math::RoundAway;
using indicator_math::Trunc;

void Stepper::StepOrEnd(int32_t i, int32_t lines, int32_t* values) {
    if (Gap(i)) {
        Reset();
        std::fill_n(values, lines, kNoValue);
        return;
    }
    Step(i, values);
}

namespace {

// A stepper whose state is one plain struct; Reset gives the routine's starting values.
template <class State>
class StepperOf : public Stepper {
    static_assert(std::is_trivially_copyable_v<State>);

public:
    void Reset() override { s = State{}; }
    void Save(std::vector<unsigned char>& state) const override {
        state.resize(sizeof(State));
        std::memcpy(state.data(), &s, sizeof(State));
    }
    bool Load(const std::vector<unsigned char>& state) override {
        if (state.size() != sizeof(State)) {
            return false;
        }
        std::memcpy(&s, state.data(), sizeof(State));
        return true;
    }

protected:
    State s{};
};

bool AnyMarker(std::initializer_list<const int32_t*> arrays, int32_t i) {
    for (const int32_t* a : arrays) {
        if (IsMarker(a[i])) {
            return true;
        }
    }
    return false;
}

// GetEMA4VQ: the simple average of the run's oldest `period` bars, then the exponential step;
// the value truncated.
struct Ema4VQ {
    int32_t n = 0;  // bars of the run stepped
    double sum = 0;
    double ema = 0;

    int32_t Step(int32_t x, int32_t period, double alpha) {
        const int32_t k = n++;
        if (k < period) {
            sum += x;
            if (k < period - 1) {
                return kNoValue;
            }
            ema = sum / period;
            return Trunc(ema);
        }
        ema = (x - ema) * alpha + ema;
        return Trunc(ema);
    }
};

// GetEMA: the same with a whole-number state, rounded at every step.
struct EmaWhole {
    int32_t n = 0;
    int32_t ema = 0;
    int64_t sum = 0;

    int32_t Step(int32_t x, int32_t period, double alpha) {
        const int32_t k = n++;
        if (k < period) {
            sum += x;
            if (k < period - 1) {
                return kNoValue;
            }
            ema = RoundAway(static_cast<double>(sum) / period);
            return ema;
        }
        ema = RoundAway((static_cast<double>(x) - ema) * alpha + ema);
        return ema;
    }
};

// GetMACD: the long period's sum seeds both averages (the short one from its own oldest bars),
// the signal sums the first signal-period differences and then steps.
struct Macd {
    int32_t n = 0;
    double sum = 0;
    double shortAverage = 0;
    double longAverage = 0;
    double signalValue = 0;

    // macd and signal: the values at this bar (kNoValue where none).
    void Step(int32_t x32, int32_t signalPeriod, int32_t shortPeriod, int32_t longPeriod,
              int32_t& macd, int32_t& signal) {
        const int32_t k = n++;
        macd = kNoValue;
        signal = kNoValue;
        const double x = x32;
        double value = 0;
        if (k <= longPeriod - 1) {
            sum += x;
            if (k <= shortPeriod - 1) {
                shortAverage = sum / shortPeriod;
            } else {
                shortAverage += (F(x) - shortAverage) * (2.0 / (shortPeriod + 1));
            }
            if (k < longPeriod - 1) {
                return;
            }
            longAverage = sum / longPeriod;
            value = shortAverage - longAverage;
        } else {
            const double xf = F(x);
            longAverage += (xf - longAverage) * (2.0 / (longPeriod + 1));
            shortAverage += (xf - shortAverage) * (2.0 / (shortPeriod + 1));
            value = shortAverage - longAverage;
        }
        macd = RoundAway(value);
        const int32_t signalSeed = signalPeriod + longPeriod - 2;
        if (k <= signalSeed) {
            signalValue += value / signalPeriod;
        } else {
            signalValue += (value - signalValue) * (2.0 / (signalPeriod + 1));
        }
        if (k >= signalSeed) {
            signal = RoundAway(signalValue);
        }
    }
};

// The moving average's exponential type.
class AverageStepper : public StepperOf<Ema4VQ> {
public:
    AverageStepper(const int32_t* source, int32_t period) : source_(source), period_(period) {}
    bool Gap(int32_t i) const override { return IsMarker(source_[i]); }
    void Step(int32_t i, int32_t* values) override {
        values[0] = s.Step(source_[i], period_, 2.0 / (period_ + 1));
    }

private:
    const int32_t* source_;
    int32_t period_;
};

// MACD (both lines) and the MACD oscillator (their difference).
class MacdStepper : public StepperOf<Macd> {
public:
    MacdStepper(const int32_t* close, const std::array<int32_t, 4>& p, bool oscillator)
        : close_(close), p_(p), oscillator_(oscillator) {}
    bool Gap(int32_t i) const override { return IsMarker(close_[i]); }
    void Step(int32_t i, int32_t* values) override {
        int32_t macd = kNoValue;
        int32_t signal = kNoValue;
        s.Step(close_[i], p_[2], p_[0], p_[1], macd, signal);
        if (!oscillator_) {
            values[0] = macd;
            values[1] = signal;
            return;
        }
        // GetMAO2
        const bool both =
            macd != kNoValue && macd != kLowest && signal != kNoValue && signal != kLowest;
        values[0] = both ? indicator_math::Clamp32(static_cast<double>(macd) - signal) : kNoValue;
    }

private:
    const int32_t* close_;
    std::array<int32_t, 4> p_;
    bool oscillator_;
};

// The binary wave: the close against its exponential average, the rate of change, MACD (9, 12,
// 26) against its signal and the slow stochastic, each at the bar; the windowed parts are their
// routines over the window at the bar, cut at the run's oldest bar.
struct BinaryWaveState {
    EmaWhole ema;
    Macd macd;
};
class BinaryWaveStepper : public StepperOf<BinaryWaveState> {
public:
    BinaryWaveStepper(const Sources& sources, const std::array<int32_t, 4>& p)
        : high_(sources.high), low_(sources.low), close_(sources.close), p_(p) {}
    bool Gap(int32_t i) const override { return AnyMarker({high_, low_, close_}, i); }
    void Step(int32_t i, int32_t* values) override {
        const int32_t bars = s.ema.n + 1;  // the run's bars up to this one
        const int32_t ema = s.ema.Step(close_[i], p_[0], 2.0 / (p_[0] + 1));
        int32_t macd = kNoValue;
        int32_t signal = kNoValue;
        s.macd.Step(close_[i], 9, 12, 26, macd, signal);
        int32_t roc = kNoValue;
        calc_.GetROC(close_ + i, std::min(bars, p_[1] + 1), 0, p_[1], 0, &roc);
        int32_t stochastic = kNoValue;
        calc_.StochasticSlow(high_ + i, low_ + i, close_ + i, std::min(bars, p_[2] + p_[3]), p_[2],
                             p_[3], 0, &stochastic);
        if (ema == kNoValue || roc == kNoValue || stochastic == kNoValue || macd == kNoValue ||
            signal == kNoValue) {
            values[0] = kNoValue;
            return;
        }
        values[0] = (close_[i] > ema ? 1 : -1) + (roc >= 1 ? 1 : -1) + (macd > signal ? 1 : -1) +
                    (stochastic >= 51 ? 1 : -1);
    }

private:
    const int32_t* high_;
    const int32_t* low_;
    const int32_t* close_;
    std::array<int32_t, 4> p_;
    CCalculater calc_;
};

// A signal line: the simple average of `period` values of the first line from bar i, the value
// at i given (the older ones stand in the line), as MovingAverage takes it over the whole line.
int32_t SignalAt(const Sources& s, int32_t i, int32_t value, int32_t period) {
    if (period < 1 || i + period > s.count || IsMarker(value)) {
        return kNoValue;
    }
    int64_t sum = value;
    for (int32_t k = i + 1; k < i + period; ++k) {
        if (IsMarker(s.line0[k])) {
            return kNoValue;
        }
        sum += s.line0[k];
    }
    return indicator_math::HalfUp(static_cast<double>(sum) / period);
}

// DirectionalLines: the sums of the first `period` movements, then Wilder's smoothing.
struct Directional {
    int32_t n = 0;
    double plus = 0;
    double minus = 0;
    double range = 0;

    // Bar i of a run whose bar before it is i + 1; false where the lines have no value.
    bool Step(const Sources& s, int32_t i, int32_t period, int32_t& plusDI, int32_t& minusDI) {
        const int32_t k = n++;
        if (k == 0) {
            return false;
        }
        const indicator_math::Movement m = indicator_math::MovementAt(s.high, s.close, s.low, i);
        if (k <= period) {
            plus += m.plus;
            minus += m.minus;
            range += m.range;
        } else {
            plus = plus - plus / period + m.plus;
            minus = minus - minus / period + m.minus;
            range = range - range / period + m.range;
        }
        if (k < period) {
            return false;
        }
        if (range == 0) {
            plusDI = 0;
            minusDI = 0;
        } else {
            plusDI = indicator_math::HalfUp(plus / range * 10000.0);
            minusDI = indicator_math::HalfUp(minus / range * 10000.0);
        }
        return true;
    }
};

// DMI (the two lines) and ADX (with the average of the directional index).
struct AdxState {
    Directional lines;
    int32_t n = 0;  // bars with both lines
    double sum = 0;
    int32_t adx = 0;
};
class AdxStepper : public StepperOf<AdxState> {
public:
    AdxStepper(const Sources& sources, const std::array<int32_t, 4>& p, bool adx)
        : s_(sources), p_(p), adx_(adx) {}
    bool Gap(int32_t i) const override { return AnyMarker({s_.high, s_.close, s_.low}, i); }
    void Step(int32_t i, int32_t* values) override {
        int32_t plusDI = kNoValue;
        int32_t minusDI = kNoValue;
        values[0] = kNoValue;
        values[1] = kNoValue;
        if (adx_) {
            values[2] = kNoValue;
        }
        if (!s.lines.Step(s_, i, p_[0], plusDI, minusDI)) {
            return;
        }
        values[0] = plusDI;
        values[1] = minusDI;
        if (!adx_) {
            return;
        }
        // GetADX4VQ
        const int32_t adxPeriod = p_[1];
        const double total = static_cast<double>(plusDI) + minusDI;
        const double dx =
            total == 0 ? 0.0 : std::fabs(static_cast<double>(plusDI) - minusDI) / std::fabs(total);
        const int32_t k = s.n++;
        if (k < adxPeriod) {
            s.sum += dx;
            if (k == adxPeriod - 1) {
                s.adx = indicator_math::HalfUp(s.sum * 10000.0 / adxPeriod);
                values[2] = s.adx;
            }
            return;
        }
        const int64_t carried = static_cast<int64_t>(adxPeriod - 1) * s.adx;
        s.adx = indicator_math::HalfUp((dx * 10000.0 + static_cast<double>(carried)) / adxPeriod);
        values[2] = s.adx;
    }

private:
    Sources s_;
    std::array<int32_t, 4> p_;
    bool adx_;
};

// GetATR: the sum of the first `period` ranges (the oldest bar's own spread), then the average
// carried on from its rounded value.
struct AtrState {
    int32_t n = 0;
    double sum = 0;
    int32_t atr = 0;
};
class AtrStepper : public StepperOf<AtrState> {
public:
    AtrStepper(const Sources& sources, int32_t period) : s_(sources), period_(period) {}
    bool Gap(int32_t i) const override { return AnyMarker({s_.high, s_.low, s_.close}, i); }
    void Step(int32_t i, int32_t* values) override {
        const int32_t k = s.n++;
        const double spread = static_cast<double>(s_.high[i]) - s_.low[i];
        double range = spread;
        if (k > 0) {
            const double previous = s_.close[i + 1];
            range = std::max({spread, s_.high[i] - previous, previous - s_.low[i]});
        }
        values[0] = kNoValue;
        if (k < period_) {
            s.sum += range;
            if (k == period_ - 1) {
                s.atr = RoundAway(s.sum * 100.0 / period_);
                values[0] = s.atr;
            }
            return;
        }
        s.atr = RoundAway((range * 100.0 - s.atr) / period_ + s.atr);
        values[0] = s.atr;
    }

private:
    Sources s_;
    int32_t period_;
};

// The running totals: OBV, the accumulation/distribution line (and Chaikin's oscillator of
// it), Williams' accumulation/distribution, and the negative and positive volume indexes with
// their signal lines.
struct RunningState {
    int32_t n = 0;
    double running = 0;
    int32_t previous = 0;  // the value at the bar before
    double eShort = 0;
    double eLong = 0;
};
class RunningStepper : public StepperOf<RunningState> {
public:
    RunningStepper(int32_t kind, const Sources& sources, const std::array<int32_t, 4>& p)
        : kind_(kind), s_(sources), p_(p) {}
    bool Gap(int32_t i) const override {
        switch (kind_) {
            case 19:
            case 56:
            case 57:
                return AnyMarker({s_.close, s_.volume}, i);
            case 49:
                return AnyMarker({s_.high, s_.low, s_.close}, i);
            default:
                return AnyMarker({s_.high, s_.low, s_.close, s_.volume}, i);
        }
    }
    void Step(int32_t i, int32_t* values) override {
        const int32_t k = s.n++;
        switch (kind_) {
            case 19:
                values[0] = Obv(i, k);
                return;
            case 40:
                values[0] = AccumDist(i);
                return;
            case 41: {
                // GetCO over the line
                const double value = AccumDist(i);
                const double aShort = 2.0 / (p_[0] + 1);
                const double aLong = 2.0 / (p_[1] + 1);
                if (k == 0) {
                    s.eShort = value;
                    s.eLong = value;
                } else {
                    s.eShort = s.eShort * (1 - aShort) + value * aShort;
                    s.eLong = s.eLong * (1 - aLong) + value * aLong;
                }
                values[0] = k >= p_[1] - 1 ? Trunc(s.eShort - s.eLong) : kNoValue;
                return;
            }
            case 49:
                values[0] = WilliamsAD(i, k);
                return;
            default:
                values[0] = VolumeIndex(i, k, kind_ == 56);
                values[1] = SignalAt(s_, i, values[0], p_[0]);
                return;
        }
    }

private:
    int32_t Obv(int32_t i, int32_t k) {
        if (k == 0) {
            s.previous = 0;
            return kNoValue;
        }
        const int32_t* close = s_.close;
        if (close[i] > close[i + 1]) {
            s.running += s_.volume[i] / 100.0;
            s.previous = RoundAway(s.running);
        } else if (close[i] < close[i + 1]) {
            s.running -= s_.volume[i] / 100.0;
            s.previous = RoundAway(s.running);
        }
        return s.previous;
    }
    int32_t AccumDist(int32_t i) {
        const int32_t* high = s_.high;
        const int32_t* low = s_.low;
        if (high[i] != low[i]) {
            s.running += (2.0 * s_.close[i] - high[i] - low[i]) /
                         (static_cast<double>(high[i]) - low[i]) * s_.volume[i];
        }
        return Trunc(s.running);
    }
    int32_t WilliamsAD(int32_t i, int32_t k) {
        if (k == 0) {
            s.previous = 0;
            return kNoValue;
        }
        const int64_t cp = s_.close[i + 1];
        const int64_t trueHigh = std::max<int64_t>(cp, s_.high[i]);
        const int64_t trueLow = std::min<int64_t>(cp, s_.low[i]);
        int64_t amount = 0;
        if (s_.close[i] > cp) {
            amount = s_.close[i] - trueLow;
        } else if (s_.close[i] < cp) {
            amount = s_.close[i] - trueHigh;
        }
        s.previous = indicator_math::Clamp32(static_cast<double>(s.previous + amount));
        return s.previous;
    }
    int32_t VolumeIndex(int32_t i, int32_t k, bool onFalling) {
        if (k == 0) {
            s.previous = 10000;
            s.running = 10000;
            return s.previous;
        }
        const int32_t* close = s_.close;
        const int32_t* volume = s_.volume;
        const bool moves =
            volume[i] != 0 && (onFalling ? volume[i] < volume[i + 1] : volume[i] > volume[i + 1]);
        if (moves && close[i + 1] != 0) {
            s.running += s.previous * (static_cast<double>(close[i]) - close[i + 1]) / close[i + 1];
            s.previous = RoundAway(s.running);
        }
        return s.previous;
    }

    int32_t kind_;
    Sources s_;
    std::array<int32_t, 4> p_;
};

// A ring of the last values of a run (the routines read them back by index).
template <class T, int32_t kSize>
struct Ring {
    std::array<T, kSize> values{};
    // The value `back` steps before the last one put (0: the last).
    T At(int32_t put, int32_t back) const {
        return values[static_cast<size_t>(((put - 1 - back) % kSize + kSize) % kSize)];
    }
    void Put(int32_t put, T value) { values[static_cast<size_t>(put % kSize)] = value; }
};
constexpr int32_t kRing = 128;

// The regression kinds: the window at the bar summed afresh, with the abscissa the routine
// gives it (counted from the run's oldest bar: the first bar left out where the routine ends
// its windows one bar early).
struct RegressionState {
    int32_t n = 0;
    bool failed = false;
};
class RegressionStepper : public StepperOf<RegressionState> {
public:
    RegressionStepper(int32_t kind, const Sources& sources, int32_t period)
        : kind_(kind), s_(sources), period_(period) {}
    bool Gap(int32_t i) const override { return IsMarker(s_.close[i]); }
    bool Failed() const override { return s.failed; }
    void Step(int32_t i, int32_t* values) override {
        const int32_t n = ++s.n;
        values[0] = kNoValue;
        // The slope and the standard error end their abscissa at the run's count.
        const bool toCount = kind_ == 63 || kind_ == 65;
        const int32_t t = toCount ? n : n - 1;
        if (t < period_) {
            return;
        }
        if (toCount && n == period_ && (i == s_.newest || Gap(i - 1))) {
            // A run of just `period` bars has no value there; one more bar gives it one.
            s.failed = true;
            return;
        }
        regression_math::Sums sums;
        for (int32_t j = period_ - 1; j >= 0; --j) {
            sums.Add(t - j, s_.close[i + j], 1);
        }
        const double p = period_;
        switch (kind_) {
            case 62: {
                int32_t value = 0;
                if (regression_math::Rsquared(sums, p, value)) {
                    values[0] = value;
                }
                return;
            }
            case 63:
                values[0] = regression_math::StandardError(sums, p);
                return;
            case 64:
                values[0] = regression_math::Lri(sums, t, p);
                return;
            case 65:
                values[0] = regression_math::Lrs(sums, p);
                return;
            default:
                values[0] = regression_math::Tsf(sums, t, p);
                return;
        }
    }

private:
    int32_t kind_;
    Sources s_;
    int32_t period_;
};

// GetSonar4VQ: the exponential average (rounded half up), its change against the average
// `shift` bars before, and the signal's sum then exponential step.
struct SonarState {
    int32_t n = 0;
    double sum = 0;
    double average = 0;
    double signalValue = 0;
    Ring<int32_t, kRing> ema;
};
class SonarStepper : public StepperOf<SonarState> {
public:
    SonarStepper(const int32_t* close, const std::array<int32_t, 4>& p) : close_(close), p_(p) {}
    bool Gap(int32_t i) const override { return IsMarker(close_[i]); }
    void Step(int32_t i, int32_t* values) override {
        const int32_t emaPeriod = p_[0];
        const int32_t shift = p_[1];
        const int32_t signalPeriod = p_[2];
        const int32_t k = s.n++;
        values[0] = kNoValue;
        values[1] = kNoValue;
        const int32_t seed = emaPeriod - 1;
        if (k < seed) {
            s.sum += close_[i];
            return;
        }
        if (k == seed) {
            s.sum += close_[i];
            s.average = s.sum / emaPeriod;
        } else {
            s.average += (close_[i] - s.average) * 2.0 / (emaPeriod + 1);
        }
        const int32_t ema = indicator_math::HalfUp(s.average);
        s.ema.Put(k - seed, ema);
        const int32_t first = seed + shift;
        if (k < first) {
            return;
        }
        const int32_t e = s.ema.At(k - seed + 1, shift);
        int32_t value = 0;
        if (e != 0) {
            value = RoundAway(F(static_cast<double>(ema) - e) * 10000.0 / F(e));
        }
        values[0] = value;
        const int32_t signalSeed = first + signalPeriod - 1;
        if (k < signalSeed) {
            s.signalValue += value;
            return;
        }
        if (k == signalSeed) {
            s.signalValue += value;
            s.signalValue /= F(signalPeriod);
        } else {
            s.signalValue += (F(value) - s.signalValue) * 2.0 / (signalPeriod + 1);
        }
        values[1] = RoundAway(s.signalValue);
    }

private:
    const int32_t* close_;
    std::array<int32_t, 4> p_;
};

// GetTRIX: three exponential stages, each over the values of the one before, the rate of
// change of the third over `lag` bars, and the signal's exponential average of the rates after
// the oldest.
struct TrixState {
    int32_t n = 0;
    Ema4VQ e1;
    Ema4VQ e2;
    Ema4VQ e3;
    Ema4VQ signal;
    int32_t thirds = 0;  // values of the third stage
    Ring<int32_t, kRing> third;
    bool failed = false;
};
class TrixStepper : public StepperOf<TrixState> {
public:
    TrixStepper(const int32_t* close, const std::array<int32_t, 4>& p) : close_(close), p_(p) {}
    bool Gap(int32_t i) const override { return IsMarker(close_[i]); }
    bool Failed() const override { return s.failed; }
    void Step(int32_t i, int32_t* values) override {
        const int32_t period = p_[0];
        const int32_t lag = p_[1];
        const double alpha = 2.0 / (period + 1);
        const int32_t k = s.n++;
        values[0] = kNoValue;
        values[1] = kNoValue;
        const int32_t v1 = s.e1.Step(close_[i], period, alpha);
        if (v1 == kNoValue) {
            return;
        }
        // A stage value that reads as a marker would split the next stage's runs.
        if (IsMarker(v1)) {
            s.failed = true;
            return;
        }
        const int32_t v2 = s.e2.Step(v1, period, alpha);
        if (v2 == kNoValue) {
            return;
        }
        if (IsMarker(v2)) {
            s.failed = true;
            return;
        }
        const int32_t v3 = s.e3.Step(v2, period, alpha);
        if (v3 == kNoValue) {
            return;
        }
        s.third.Put(s.thirds++, v3);
        const int32_t first = 3 * period + lag - 3;
        if (k < first) {
            return;
        }
        const int32_t before = s.third.At(s.thirds, lag);
        int32_t line = kNoValue;
        if (before != 0) {
            line = RoundAway((static_cast<double>(v3) - before) * 10000.0 / before);
        }
        values[0] = line;
        if (k == first) {
            return;  // the oldest rate stays out of the signal
        }
        if (IsMarker(line)) {
            // A rate without a value cuts the signal at the newest such rate.
            s.failed = true;
            values[0] = kNoValue;
            return;
        }
        const int32_t signalPeriod = p_[2];
        values[1] = s.signal.Step(line, signalPeriod, 2.0 / (signalPeriod + 1));
    }

private:
    const int32_t* close_;
    std::array<int32_t, 4> p_;
};

// GetMassIndex: the exponential average of the range and its own exponential average, their
// ratio summed over a window (the ratios leaving it taken back out of the running sum).
struct MassState {
    int32_t n = 0;
    double ema1 = 0;
    double ema2 = 0;
    double sum = 0;
    Ring<double, kRing> ratio;
};
class MassStepper : public StepperOf<MassState> {
public:
    MassStepper(const Sources& sources, const std::array<int32_t, 4>& p) : s_(sources), p_(p) {}
    bool Gap(int32_t i) const override { return AnyMarker({s_.high, s_.low}, i); }
    void Step(int32_t i, int32_t* values) override {
        const int32_t emaPeriod = p_[0];
        const int32_t sumPeriod = p_[1];
        const double alpha = 2.0 / (emaPeriod + 1);
        const int32_t k = s.n++;
        values[0] = kNoValue;
        const double d = static_cast<double>(s_.high[i]) - s_.low[i];
        s.ema1 = k == 0 ? d : (1 - alpha) * s.ema1 + alpha * d;
        if (k == emaPeriod - 1) {
            s.ema2 = s.ema1;
        } else if (k > emaPeriod - 1) {
            s.ema2 = (1 - alpha) * s.ema2 + alpha * s.ema1;
        }
        double r = 0;
        if (k >= 2 * emaPeriod - 2) {
            r = s.ema2 == 0 ? 0 : s.ema1 / s.ema2;
            s.sum += r;
        }
        s.ratio.Put(k, r);
        if (k >= 2 * emaPeriod + sumPeriod - 3) {
            values[0] = RoundAway(s.sum * 100.0);
            s.sum -= s.ratio.At(k + 1, sumPeriod - 1);
        }
    }

private:
    Sources s_;
    std::array<int32_t, 4> p_;
};

// GetParabolic4VQ: the trend starts at the first bar whose close differs from the bar before
// (never the run's newest bar), then the stop and reverse.
struct SarState {
    int32_t n = 0;
    bool found = false;
    bool rising = false;
    bool failed = false;
    double factor = 0;
    double extreme = 0;
    double sar = 0;
};
class SarStepper : public StepperOf<SarState> {
public:
    SarStepper(const Sources& sources, const std::array<int32_t, 4>& p)
        : s_(sources),
          step_(F(static_cast<double>(p[1])) / 100.0),
          maximum_(F(static_cast<double>(p[0])) / 100.0) {}
    void Reset() override {
        StepperOf<SarState>::Reset();
        s.factor = step_;
    }
    bool Gap(int32_t i) const override { return AnyMarker({s_.close, s_.high, s_.low}, i); }
    bool Failed() const override { return s.failed; }
    void Step(int32_t i, int32_t* values) override {
        const int32_t k = s.n++;
        values[0] = kNoValue;
        const int32_t* close = s_.close;
        const int32_t* high = s_.high;
        const int32_t* low = s_.low;
        if (!s.found) {
            if (k == 0 || close[i] == close[i + 1]) {
                return;
            }
            if (i == s_.newest) {
                return;  // the newest bar never starts the trend
            }
            if (Gap(i - 1)) {
                // The run's newest bar, unless the bar after it fills in.
                s.failed = true;
                return;
            }
            s.rising = close[i] > close[i + 1];
            s.extreme = s.rising ? high[i] : low[i];
            s.sar = s.rising ? low[i] : high[i];
            s.found = true;
            values[0] = static_cast<int32_t>(s.sar);
            return;
        }
        if (s.rising && s.sar > low[i]) {
            s.sar = s.extreme;
            s.factor = step_;
            s.extreme = low[i];
            s.rising = false;
        } else if (!s.rising && high[i] > s.sar) {
            s.sar = s.extreme;
            s.factor = step_;
            s.extreme = high[i];
            s.rising = true;
        } else {
            s.sar += (s.extreme - s.sar) * s.factor;
            if (s.rising && high[i] > s.extreme) {
                s.factor += step_;
                s.extreme = high[i];
            } else if (!s.rising && low[i] < s.extreme) {
                s.factor += step_;
                s.extreme = low[i];
            }
            s.factor = std::min(s.factor, maximum_);
        }
        values[0] = indicator_math::HalfUp(s.sar);
    }

private:
    Sources s_;
    double step_;
    double maximum_;
};

// GetWeightedMA4VQ: the weighted sum of the run's oldest `period` bars, then the step by the
// bar entering and the plain sum of the window; the values finer by the scale the source's
// largest value allows.
struct WeightedState {
    int32_t n = 0;
    int32_t scale = 0;  // the scale the run's values took
    bool failed = false;
    int64_t weightedSum = 0;
    int64_t weights = 0;
    double plainSum = 0;
    double wma = 0;
};
class WeightedStepper : public StepperOf<WeightedState> {
public:
    WeightedStepper(const Sources& sources, int32_t period)
        : source_(sources.average),
          period_(period),
          scale_(sources.averageMax > 214748364 ? 1 : 10) {}
    bool Gap(int32_t i) const override { return IsMarker(source_[i]); }
    bool Failed() const override { return s.failed; }
    void Step(int32_t i, int32_t* values) override {
        values[0] = kNoValue;
        if (s.scale == 0) {
            s.scale = scale_;
        } else if (s.scale != scale_) {
            s.failed = true;  // the source's range changed the scale of every value
            return;
        }
        const int32_t k = s.n++;
        if (k < period_) {
            const int32_t weight = k + 1;
            s.weightedSum += static_cast<int64_t>(source_[i]) * weight;
            s.weights += weight;
            s.plainSum += source_[i];
            if (k < period_ - 1) {
                return;
            }
            s.wma = static_cast<double>(s.weightedSum) / F(static_cast<double>(s.weights));
            values[0] = RoundAway(scale_ * s.wma);
            return;
        }
        const double w = F(static_cast<double>(s.weights));
        s.wma += (F(static_cast<double>(period_) * source_[i]) - s.plainSum) / w;
        values[0] = RoundAway(scale_ * s.wma);
        s.plainSum += F(static_cast<double>(source_[i]) - source_[i + period_]);
    }

private:
    const int32_t* source_;
    int32_t period_;
    int32_t scale_;
};

// GetAutoTrend: a bar above (below) the range of the `window - 1` bars after it is a peak
// (trough) unless the last turn was one too; the newest bars, whose window the newest bar
// ends, are no turn. Missing bars are passed over, so the walk runs over the whole history.
struct TrendState {
    int32_t turn = 0;  // 0 none, 1 a peak, 2 a trough
};
class TrendStepper : public StepperOf<TrendState> {
public:
    TrendStepper(const Sources& sources, int32_t window) : s_(sources), window_(window) {}
    bool Gap(int32_t) const override { return false; }
    int32_t Lookahead() const override { return window_ - 1; }
    void Step(int32_t i, int32_t* values) override {
        const int32_t* high = s_.high;
        const int32_t* low = s_.low;
        int32_t hh = high[i];
        int32_t ll = low[i];
        if (i > s_.newest && i - window_ + 1 >= s_.newest) {
            hh = 0;
            ll = 2147483647;
            for (int32_t k = i - 1; k >= i - window_ + 1; --k) {
                if (!IsMarker(high[k]) && !IsMarker(low[k])) {
                    hh = std::max(hh, high[k]);
                    ll = std::min(ll, low[k]);
                }
            }
        }
        values[0] = kNoValue;
        values[1] = kNoValue;
        if (IsMarker(high[i]) || IsMarker(low[i])) {
            return;
        }
        const bool peak = high[i] > hh && low[i] > ll;
        const bool trough = low[i] < ll && high[i] < hh;
        if (peak && s.turn != 1) {
            values[0] = high[i];
            s.turn = 1;
        } else if (trough && s.turn != 2) {
            values[1] = low[i];
            s.turn = 2;
        }
    }

private:
    Sources s_;
    int32_t window_;
};

// GetOpppsychology: the sums of the first `period` gains and losses, then Wilder's averages.
struct WilderState {
    int32_t n = 0;
    double up = 0;
    double down = 0;
};
class WilderStrengthStepper : public StepperOf<WilderState> {
public:
    WilderStrengthStepper(const int32_t* close, int32_t period) : close_(close), period_(period) {}
    bool Gap(int32_t i) const override { return IsMarker(close_[i]); }
    void Step(int32_t i, int32_t* values) override {
        const int32_t k = s.n++;
        values[0] = kNoValue;
        if (k == 0) {
            return;
        }
        const double d = static_cast<double>(close_[i]) - close_[i + 1];
        const double gain = d > 0 ? d : 0;
        const double loss = d < 0 ? -d : 0;
        if (k < period_) {
            s.up += gain;
            s.down += loss;
            return;
        }
        if (k == period_) {
            s.up = (s.up + gain) / period_;
            s.down = (s.down + loss) / period_;
        } else {
            s.up = (s.up * (period_ - 1) + gain) / period_;
            s.down = (s.down * (period_ - 1) + loss) / period_;
        }
        if (s.down == 0) {
            values[0] = s.up > 0 ? 10000 : 0;
        } else {
            const double rs = s.up / s.down;
            values[0] = RoundAway(rs * 100.0 / (rs + 1) * 100.0);
        }
    }

private:
    const int32_t* close_;
    int32_t period_;
};

// GetGeometricMA4VQ: the product of the `period`-th roots, carried on by the root entering
// and the root leaving the window.
struct GeometricState {
    int32_t n = 0;
    double product = 1;
};
class GeometricStepper : public StepperOf<GeometricState> {
public:
    GeometricStepper(const int32_t* source, int32_t period) : source_(source), period_(period) {}
    bool Gap(int32_t i) const override { return IsMarker(source_[i]); }
    void Step(int32_t i, int32_t* values) override {
        const double root = 1.0 / period_;
        const int32_t k = s.n++;
        values[0] = kNoValue;
        if (k < period_) {
            s.product *= std::pow(static_cast<double>(source_[i]), root);
            if (k == period_ - 1) {
                values[0] = RoundAway(s.product);
            }
            return;
        }
        s.product = s.product * std::pow(static_cast<double>(source_[i]), root) /
                    std::pow(static_cast<double>(source_[i + period_]), root);
        values[0] = RoundAway(s.product);
    }

private:
    const int32_t* source_;
    int32_t period_;
};

// GetMFI: the positive and negative money flows of the window kept in running sums (the flows
// leaving it taken back out, a sum without flows left cleared).
struct MoneyFlowState {
    int32_t n = 0;
    int32_t positives = 0;
    int32_t negatives = 0;
    double previous = 0;
    double pos = 0;
    double neg = 0;
    Ring<double, kRing> positive;
    Ring<double, kRing> negative;
};
class MoneyFlowStepper : public StepperOf<MoneyFlowState> {
public:
    MoneyFlowStepper(const Sources& sources, int32_t period) : s_(sources), period_(period) {}
    bool Gap(int32_t i) const override {
        return AnyMarker({s_.high, s_.low, s_.close, s_.volume}, i);
    }
    void Step(int32_t i, int32_t* values) override {
        const int32_t k = s.n++;
        values[0] = kNoValue;
        const double typical = (static_cast<double>(s_.high[i]) + s_.low[i] + s_.close[i]) / 3.0;
        const double flow = s_.volume[i] * typical;
        const double positive = typical > s.previous ? flow : 0.0;
        const double negative = typical < s.previous ? flow : 0.0;
        s.positive.Put(k, positive);
        s.negative.Put(k, negative);
        s.pos += positive;
        s.neg += negative;
        s.positives += positive != 0 ? 1 : 0;
        s.negatives += negative != 0 ? 1 : 0;
        s.previous = typical;
        if (k + 1 < period_) {
            return;
        }
        if (s.negatives == 0) {
            values[0] = s.positives > 0 ? 10000 : 0;
        } else {
            const double ratio = std::max(s.pos / s.neg, 0.0);
            values[0] = Trunc((100.0 - 100.0 / (1.0 + ratio)) * 100.0);
        }
        const double leavingPositive = s.positive.At(k + 1, period_ - 1);
        const double leavingNegative = s.negative.At(k + 1, period_ - 1);
        s.pos -= leavingPositive;
        s.neg -= leavingNegative;
        s.positives -= leavingPositive != 0 ? 1 : 0;
        s.negatives -= leavingNegative != 0 ? 1 : 0;
        if (s.positives == 0) {
            s.pos = 0;
        }
        if (s.negatives == 0) {
            s.neg = 0;
        }
    }

private:
    Sources s_;
    int32_t period_;
};
}  // namespace

std::unique_ptr<Stepper> Make(int32_t kind, const std::array<int32_t, 4>& p, const Sources& s) {
    const auto positive = [&](std::initializer_list<int32_t> values) {
        return std::all_of(values.begin(), values.end(), [](int32_t v) { return v >= 1; });
    };
    switch (kind) {
        case 2:
            if (p[2] == 2001 && s.average != nullptr && positive({p[0]})) {
                return std::make_unique<AverageStepper>(s.average, p[0]);
            }
            if (p[2] == 2002 && s.average != nullptr && positive({p[0]})) {
                return std::make_unique<WeightedStepper>(s, p[0]);
            }
            if (p[2] == 2003 && s.average != nullptr && positive({p[0]})) {
                return std::make_unique<GeometricStepper>(s.average, p[0]);
            }
            return nullptr;
        case 42:
            if (s.close != nullptr && positive({p[0]})) {
                return std::make_unique<WilderStrengthStepper>(s.close, p[0]);
            }
            return nullptr;
        case 38:
            if (s.high != nullptr && s.low != nullptr && s.close != nullptr &&
                s.volume != nullptr && positive({p[0]}) && p[0] < kRing) {
                return std::make_unique<MoneyFlowStepper>(s, p[0]);
            }
            return nullptr;
        case 74:
            if (s.high != nullptr && s.low != nullptr && s.trendWindow >= 2) {
                return std::make_unique<TrendStepper>(s, s.trendWindow);
            }
            return nullptr;
        case 25:
        case 33:
            if (s.close != nullptr && positive({p[0], p[1], p[2]})) {
                return std::make_unique<MacdStepper>(s.close, p, kind == 25);
            }
            return nullptr;
        case 43:
            if (s.high != nullptr && s.low != nullptr && s.close != nullptr &&
                positive({p[0], p[1], p[2], p[3]})) {
                return std::make_unique<BinaryWaveStepper>(s, p);
            }
            return nullptr;
        case 27:
        case 32:
            if (s.high != nullptr && s.low != nullptr && s.close != nullptr && positive({p[0]}) &&
                (kind == 27 || positive({p[1]}))) {
                return std::make_unique<AdxStepper>(s, p, kind == 32);
            }
            return nullptr;
        case 51:
            if (s.high != nullptr && s.low != nullptr && s.close != nullptr && positive({p[0]})) {
                return std::make_unique<AtrStepper>(s, p[0]);
            }
            return nullptr;
        case 19:
        case 40:
        case 41:
        case 49:
        case 56:
        case 57: {
            const bool volume = kind != 49;
            const bool prices = s.close != nullptr && (kind == 19 || kind >= 56 ||
                                                       (s.high != nullptr && s.low != nullptr));
            if (prices && (!volume || s.volume != nullptr) &&
                (kind != 41 || positive({p[0], p[1]})) && (kind < 56 || s.line0 != nullptr)) {
                return std::make_unique<RunningStepper>(kind, s, p);
            }
            return nullptr;
        }
        case 62:
        case 63:
        case 64:
        case 65:
        case 67:
            if (s.close != nullptr && p[0] >= (kind == 63 ? 4 : 2)) {
                return std::make_unique<RegressionStepper>(kind, s, p[0]);
            }
            return nullptr;
        case 18:
            if (s.close != nullptr && p[0] >= 1 && p[1] >= 0 && p[1] < kRing && p[2] >= 1) {
                return std::make_unique<SonarStepper>(s.close, p);
            }
            return nullptr;
        case 34:
            if (s.close != nullptr && positive({p[0], p[1], p[2]}) && p[1] < kRing) {
                return std::make_unique<TrixStepper>(s.close, p);
            }
            return nullptr;
        case 54:
            if (s.high != nullptr && s.low != nullptr && positive({p[0], p[1]}) && p[1] < kRing) {
                return std::make_unique<MassStepper>(s, p);
            }
            return nullptr;
        case 14:
            if (s.close != nullptr && s.high != nullptr && s.low != nullptr) {
                auto stepper = std::make_unique<SarStepper>(s, p);
                stepper->Reset();
                return stepper;
            }
            return nullptr;
        default:
            return nullptr;
    }
}

}  // namespace tick_steppers
