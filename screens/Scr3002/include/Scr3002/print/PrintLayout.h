#pragma once
// The size the chart's picture is printed at: scaled from the screen's resolution to the
// printer's by the whole factor k = printer dpi / screen dpi (at least 1, so a printer coarser
// than the screen prints the picture at its own size instead of at none), then shrunk to the
// page's width or height where it does not fit, keeping its proportions against the side that
// was cut.
//
// Layer: model. Qt-free, built into Scr3002-base and tested under the sanitizer build.

#include <cstdint>

namespace scr3002 {

// The screen's resolution the chart is drawn at.
inline constexpr int32_t kScreenDpi = 96;

struct PrintSize {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const PrintSize&, const PrintSize&) = default;
};

// The factor from screen to printer dots: printerDpi / screenDpi, at least 1.
int32_t PrintScale(int32_t printerDpi, int32_t screenDpi = kScreenDpi);

// The printed size of a w x h picture at the factor k on a page of pageWidth x pageHeight dots.
PrintSize PrintedSize(int32_t w, int32_t h, int32_t k, int32_t pageWidth, int32_t pageHeight);

// What the last print command did: whether a page was printed and the picture's printed size.
struct ChartPrintResult {
    bool printed = false;
    PrintSize size;
};

}  // namespace scr3002
