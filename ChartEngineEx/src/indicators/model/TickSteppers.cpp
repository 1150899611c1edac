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
        default:
            return nullptr;
    }
}

}  // namespace tick_steppers
