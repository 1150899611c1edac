#pragma once
// The symbol tool's pictures (Image/chart/symbol5080.png, the 25 glyphs in 5 x 5 cells of
// 16 x 14, and symbol5079.png, their masks), shared by every chart window of the process: the
// first chart window reads them and lends them here; a tool holder without pictures of its own
// draws with these. Null until lent (a symbol then draws as its box).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#pragma GCC visibility push(default)

namespace platform::ui {
class Bitmap;
}  // namespace platform::ui

void SetTrendSymbolPictures(const platform::ui::Bitmap* glyphs, const platform::ui::Bitmap* masks);
const platform::ui::Bitmap* TrendSymbolGlyphs();
const platform::ui::Bitmap* TrendSymbolMasks();

#pragma GCC visibility pop
