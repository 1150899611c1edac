#pragma once
// TimeAxisDrawer: the chart's time-axis drawer (the CTimeDrawerEx every time axis makes through
// MakeTimeDrawer). It frames the axis strip, writes the bars' dates or times with separator
// ticks by one of five schemes chosen by the axis's time kind, and hands back the x positions of
// the panes' vertical grid lines.
//
// Schemes: 0 ticks ("hh:mm", an interval that grows with the ticks per minute), 1 minute bars
// ("%d:%02d", or with dates a bold "%d/%d" day label and "%2d:%02d" times that give way to it),
// 2-4 day, week and month bars (month starts: "%d" or "%02d" for months, "%02d/%02d" where the
// year changes), 5 numbered bars (the number and the axis's suffix text).
//
// Rules:
// - Empty bars (99999999) and market-close bars (199900, 999900) are never labelled; midnight
//   is never labelled on a minute or tick axis.
// - Labels never overlap: each scheme keeps the end of its last label and drops one that would
//   run into it.
// - Grid thinning (schemes 1-4): with n candidates and q = n / 4, when the options' thinning flag
//   is 0 and q > 1 only every q-th candidate becomes a grid line.
// - Every pen, font, colour and mode selected is put back before DrawTime returns. The strip is
//   drawn on workDC and, when the surface behind it is given (bitmap), copied to screenDC and
//   secondDC at the axis's place.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <vector>

#include "ChartEngineEx/seams/CTimeDrawerEx.h"

#pragma GCC visibility push(default)

class TimeAxisDrawer final : public CTimeDrawerEx {
public:
    void DrawTime(const platform::ui::Rect& timeRect, platform::ui::DrawingContext* screenDC,
                  platform::ui::DrawingContext* workDC, platform::ui::MemorySurface* bitmap,
                  platform::ui::ColorRef backColor, platform::ui::ColorRef frameColor,
                  platform::ui::ColorRef textColor, std::vector<uint32_t>& timeGridX,
                  platform::ui::DrawingContext* secondDC) override;
};

// The chart window's conversions between a date and time and a bar index over its main axis
// (n bars, b of them blanks after the newest bar; bar index 0 is the oldest):
// - TransDateToIndex: 0 and index written when found, 1 after the newest bar, -1 before the
//   oldest, not found, an empty-bar date or no bars; a tick axis (kind 0) answers 0 and leaves
//   index alone.
// - TransIndexToDate: the bar's date and time with offset 0; outside the bars the newest real
//   bar's, with offset = n - b - index - 1 (negative after the newest bar).
// - FindTimeDataIndexNew: the array position of the bar that contains time, or -1; on a dated
//   minute axis a time of the day *today* (CTimeDataCell::GetSlotByDayTime).
int32_t TransDateToIndex(const CTimeDataCell& axis, int32_t date, int32_t time, int32_t offset,
                         int32_t& index);
void TransIndexToDate(const CTimeDataCell& axis, int32_t index, int32_t& date, int32_t& time,
                      int32_t& offset);
int32_t FindTimeDataIndexNew(const CTimeDataCell* axis, int32_t time, int32_t today);

#pragma GCC visibility pop
