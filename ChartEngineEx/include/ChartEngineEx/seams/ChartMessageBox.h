#pragma once
// ChartMessageBox: the one door through which the chart engine's plain parts show a message box.
//
// The Qt library puts the program's message box behind it when it is loaded (the box then goes
// through the UI layer's message-box runner, which tests script); without it, and in tests of the
// plain parts that put a recorder in place, no window is shown. UI thread only.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <functional>
#include <string>

#pragma GCC visibility push(default)

// Shows text (UTF-8) with the application's usual caption and answers the pressed button's id;
// style is the UI layer's message-box style (0: an OK button).
using ChartMessageBoxRunner = std::function<int32_t(const std::string& text, int32_t style)>;

int32_t ChartMessageBox(const std::string& text, int32_t style = 0);

// Puts a runner in place and answers the previous one; an empty runner shows nothing and
// answers 1 (OK).
ChartMessageBoxRunner SetChartMessageBox(ChartMessageBoxRunner runner);

#pragma GCC visibility pop
