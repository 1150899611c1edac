/*
 * Routes message boxes to one replaceable runner and answers 1 when none is set.
 */
#include "ChartEngineEx/seams/ChartMessageBox.h"

namespace {

ChartMessageBoxRunner& CurrentChartMessageBox() {
    static ChartMessageBoxRunner runner;
    return runner;
}

}  // namespace

int32_t ChartMessageBox(const std::string& text, int32_t style) {
    const ChartMessageBoxRunner& runner = CurrentChartMessageBox();
    return runner ? runner(text, style) : 1;
}

// Hands back the replaced runner, so a caller can restore it later.
ChartMessageBoxRunner SetChartMessageBox(ChartMessageBoxRunner runner) {
    ChartMessageBoxRunner previous = std::move(CurrentChartMessageBox());
    CurrentChartMessageBox() = std::move(runner);
    return previous;
}
