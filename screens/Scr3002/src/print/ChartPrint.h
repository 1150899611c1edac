#pragma once
// Printing the chart: the chart window's finished picture (its off-screen view, without the
// cross cursor) is drawn straight onto one page of the printer the print dialog set up, at the
// size PrintLayout.h gives, under the document name "チャート 印刷". Nothing is written to the
// user's folder on the way.
//
// UI thread only. Layer: view.

#include "Scr3002/print/PrintLayout.h"

class QImage;
class QPrinter;

namespace scr3002 {

// Prints the picture on one page at the top-left corner; printed is false (and no page is
// begun) when the printer cannot be drawn on or the picture is empty.
ChartPrintResult PrintChartPicture(const QImage& picture, QPrinter& printer);

}  // namespace scr3002
