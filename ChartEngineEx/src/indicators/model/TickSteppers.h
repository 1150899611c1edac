#pragma once
// Real time of the indicator kinds that carry a state from bar to bar (recursive averages,
// Wilder smoothing, running totals): a stepper walks a run of bars from the oldest to the
// newest as the kind's routine does, with the same arithmetic in the same order, so that the
// state it holds after the bar before the newest gives the newest bar's values exactly as a
// build over the whole history does. A missing bar (a marker in any array the kind reads) ends
// a run, as the routines split their runs there.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tick_steppers {

// The arrays of the sources a kind reads, newest first (null: not read).
struct Sources {
    const int32_t* open = nullptr;
    const int32_t* high = nullptr;
    const int32_t* low = nullptr;
    const int32_t* close = nullptr;
    const int32_t* volume = nullptr;
    // The first source's array the moving average reads.
    const int32_t* average = nullptr;
    // The kind's first line as it stands (a signal line averages its older values), the slots
    // of the arrays and the newest bar's slot.
    const int32_t* line0 = nullptr;
    int32_t count = 0;
    int32_t newest = 0;
    // The largest value of the moving average's array (its weighted type scales by it).
    int32_t averageMax = 0;
    // The automatic trend lines' window.
    int32_t trendWindow = 0;
};

class Stepper {
public:
    virtual ~Stepper() = default;
    // True when bar i is missing for the kind: it ends the run and holds no value.
    virtual bool Gap(int32_t i) const = 0;
    // Forgets the run: the next step is the oldest bar of a new run.
    virtual void Reset() = 0;
    // Steps over bar i (the bar after the last one stepped, or the oldest of a run) and gives
    // every line's value at i.
    virtual void Step(int32_t i, int32_t* values) = 0;
    // True after a step the stepper cannot give as the build would (a case its routine decides
    // from bars newer than the one stepped): the caller recomputes the whole history.
    virtual bool Failed() const { return false; }
    // Bars behind the newest whose values still read newer bars (values confirmed some bars
    // later): a tick steps them again from the state saved before them.
    virtual int32_t Lookahead() const { return 0; }
    // The state between steps, as plain bytes.
    virtual void Save(std::vector<unsigned char>& state) const = 0;
    virtual bool Load(const std::vector<unsigned char>& state) = 0;

    // Steps over bar i, or ends the run there when it is missing (every line then has no value).
    void StepOrEnd(int32_t i, int32_t lines, int32_t* values);
};

// The stepper of a kind with these parameters over these sources; null for a kind that has
// none (or parameters its routine refuses).
std::unique_ptr<Stepper> Make(int32_t kind, const std::array<int32_t, 4>& p, const Sources& s);

}  // namespace tick_steppers
