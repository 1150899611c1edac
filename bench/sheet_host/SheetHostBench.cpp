// 5,000 cells B1:B5000, each "=STUB(A1, <row>)", recalculated by the headless engine when A1
// changes, against 5,000 direct calls of the same stub with the same converted arguments and
// caller, made by a loop that keeps the results as the engine does. The stub adds its two numbers.
// Both sides run interleaved round by round after a warm-up; the medians are compared.

#include <cstdio>
#include <string>
#include <vector>

#include "Rounds.h"
#include "platform/sheet/HeadlessEngine.h"

namespace {

using platform::sheet::Argument;
using platform::sheet::ArgumentKind;
using platform::sheet::CallContext;
using platform::sheet::CellRef;
using platform::sheet::CellValue;

constexpr int kCells = 5000;

CellValue Stub(const CallContext& call) {
    return CellValue::Number(call.arguments[0].number + call.arguments[1].number);
}

}  // namespace

int main() {
    platform::sheet::HeadlessEngine engine;
    engine.registerFunction({"STUB", {ArgumentKind::Number, ArgumentKind::Number}}, Stub);
    (void)engine.enter({"Sheet1", 0, 0}, "1");
    for (int row = 0; row < kCells; ++row) {
        (void)engine.enter({"Sheet1", 1, row}, "=STUB(A1, " + std::to_string(row) + ")");
    }
    double input = 1;
    const auto ours = [&] {
        input += 1;
        (void)engine.enter({"Sheet1", 0, 0}, std::to_string(input));
    };

    std::vector<CellValue> results(kCells);
    const auto reference = [&] {
        input += 1;
        for (int row = 0; row < kCells; ++row) {
            CallContext call;
            call.caller = CellRef{"Sheet1", 1, row};
            call.arguments.resize(2);
            call.arguments[0].kind = Argument::Kind::Number;
            call.arguments[0].number = input;
            call.arguments[1].kind = Argument::Kind::Number;
            call.arguments[1].number = row;
            results[static_cast<size_t>(row)] = Stub(call);
        }
        kxbench::Keep(results.back().number);
    };

    // Both sides must compute the same values.
    ours();
    const double shown = engine.value({"Sheet1", 1, kCells - 1}).number;
    if (shown != input + kCells - 1) {
        std::fprintf(stderr, "the engine shows %g, not %g\n", shown, input + kCells - 1);
        return 1;
    }
    const size_t before = engine.evaluations();
    ours();
    if (engine.evaluations() - before != kCells) {
        std::fprintf(stderr, "one change evaluated %zu cells, not %d\n",
                     engine.evaluations() - before, kCells);
        return 1;
    }
    const int steps = kxbench::StepsFor(0.2, ours);
    kxbench::Rounds rounds("time per recalculation of " + std::to_string(kCells) + " cells", "ms",
                           1e3);
    rounds.add("headless engine", kxbench::Timed(steps, ours));
    rounds.add("direct calls", kxbench::Timed(steps * 4, reference));
    rounds.run(9);
    rounds.print();
    const double ratio = rounds.printRatio("headless engine", "direct calls");
    std::printf("  goal: at most 2 -> %s\n", ratio <= 2 ? "met" : "NOT met");
    return 0;
}
