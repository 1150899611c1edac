/*
 * Paints the time axis strip into a work image, copies it to one or two targets, and converts
 * between dates and bar indexes. DrawTime lays out the band, sets up a Walk over the bars and
 * passes it to one labelling scheme picked by the axis's time kind. The schemes go from left to
 * right, use measured text widths to keep labels apart, and append x positions for the pane's grid
 * to timeGridX, which is not cleared here. Bars count from the oldest while the data arrays start
 * with the newest, so nearly all index arithmetic here turns one into the other. The conversion
 * functions at the end need just the axis data.
 */
#include "ChartEngineEx/panes/TimeAxisDrawer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "platform/ui/DrawingContext.h"
#include "platform/ui/MulDiv.h"

namespace timeaxis {

using platform::ui::DrawingContext;
using platform::ui::Point;
using platform::ui::Rect;

constexpr int32_t kEmpty = CTimeDataCell::kEmptySlot;

// Two marker values stand for a bar without a time of day. Splitting them into hour and minute
// would give a false label, so the time labels skip both.
bool MarketClose(int32_t v) {
    return v == CTimeDataCell::kNoTimeOfDay1 || v == CTimeDataCell::kNoTimeOfDay2;
}

std::string Format(const char* format, int32_t a, int32_t b) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

void Tick(DrawingContext& dc, int32_t x, int32_t top, int32_t length) {
    dc.moveTo({x, top});
    dc.lineTo({x, top + length});
}

// What every scheme works with: the axis, its options, the label rectangle and the bars walked.
struct Walk {
    const CTimeDataCell& axis;
    const CProperties& options;
    DrawingContext& dc;
    Rect r;
    int32_t first = 0;  // first bar walked
    int32_t last = 0;   // last bar walked (inclusive)
    int32_t count = 0;
    const int32_t* values = nullptr;

    // The array position of bar b (newest first).
    int32_t Position(int32_t b) const { return count - 1 - b; }
    int32_t Value(int32_t b) const { return values[Position(b)]; }
    // With equal-volume bars the widths differ, so the left edges come from a table indexed by
    // array position. Otherwise x follows from the scale: bar 12 with display start 10 and scale 8
    // lies 16 pixels right of r.left.
    int32_t X(int32_t b) const {
        const int32_t* equi = axis.GetEquiLeft();
        if (options.m_bEquiVolume != 0 && equi != nullptr) {
            return equi[Position(b)] + r.left;
        }
        return chartpx::ToPixel(static_cast<float>(b - axis.GetDispStart()) * axis.GetXScale()) +
               r.left;
    }
    bool Thinning() const { return options.m_nIndicatorStyle[1] != 0; }
    void DrawLabel(const std::string& text, int32_t left, int32_t width) {
        dc.drawText(text, {left, r.top + 3, left + width + 1, r.bottom + 3},
                    platform::ui::TextFormat::Left);
    }
};

// Every q-th candidate (q = n / 4) unless the thinning flag is on or q is at most 1.
void AddGrid(const std::vector<int32_t>& candidates, bool thinning,
             std::vector<uint32_t>& timeGridX) {
    // 18 candidates give q 4 and lines for numbers 0, 4, 8, 12 and 16. Fewer than 8 candidates
    // give q 0 or 1 and are all kept, and the q <= 1 test also shields the modulo from a zero.
    const size_t q = candidates.size() / 4;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (thinning || q <= 1 || i % q == 0) {
            timeGridX.push_back(static_cast<uint32_t>(candidates[i]));
        }
    }
}

// Rounds the minutes a label covers up to a step that reads well: 4 becomes 5 and 7 becomes 10.
// Above 10 the step stays 20, and the schemes' overlap tests deal with labels that are still too
// close.
int32_t IntervalOf(int32_t q) {
    return q < 2 ? 1 : q < 3 ? 2 : q < 6 ? 5 : q < 11 ? 10 : 20;
}

// Labels an axis on which several bars may share a minute. Each label gets a slot of the same
// width, and a strip no wider than one slot stays without labels.
void DrawTicks(Walk& w, std::vector<uint32_t>& timeGridX) {
    const int32_t slot = w.dc.textExtent("00:00").cx + 5;
    if (slot >= w.r.width()) {
        return;
    }
    // The most bars one minute holds.
    int32_t most = 0;
    int32_t run = 0;
    int32_t previous = -1;
    for (int32_t b = w.first; b <= w.last; ++b) {
        const int32_t v = w.Value(b);
        if (v == kEmpty || MarketClose(v)) {
            continue;
        }
        const int32_t minute = v / 100;
        if (previous >= 0 && minute == previous) {
            ++run;
        } else if (previous >= 0 && run > most) {
            most = run;
            run = 0;
        }
        previous = minute;
    }
    const float spacing = w.axis.GetXScale();
    // q is the number of minutes one slot covers. A slot of 40, at most 4 per minute and a spacing
    // of 2 give 40 / 8 = 5, so labels fall on every fifth minute. A zero in most or spacing would
    // divide by zero, so the interval is 1 then.
    const int32_t q =
        most == 0 || spacing == 0.0f
            ? 0
            : chartpx::ToPixel(static_cast<float>(slot) / (static_cast<float>(most) * spacing));
    const int32_t interval = most == 0 ? 1 : IntervalOf(q);
    std::string lastHour;
    std::string lastMinute;
    // Starting at the strip's left edge drops a label whose slot would begin further left; the
    // minute schemes move such a label to the edge instead.
    int32_t lastEnd = w.r.left;
    for (int32_t b = w.first; b <= w.last; ++b) {
        const int32_t v = w.Value(b);
        if (v == kEmpty || MarketClose(v) || v == 0) {
            continue;
        }
        // Padding to six digits keeps the substrings in place: 93005 becomes 093005, hence 09 and
        // 30.
        const std::string digits = Format("%06d", v, 0);
        const std::string hh = digits.substr(0, 2);
        const std::string mm = digits.substr(2, 2);
        const bool due = std::stoi(mm) % interval == 0 || b == w.first || hh != lastHour;
        if (!due || mm == lastMinute || (hh == "00" && mm == "00")) {
            continue;
        }
        const int32_t x = w.X(b);
        const int32_t left = x - slot / 2;
        if (left < lastEnd) {
            continue;
        }
        Tick(w.dc, x, w.r.top, 3);
        const std::string label = hh + ":" + mm;
        w.DrawLabel(label, left, slot);
        timeGridX.push_back(static_cast<uint32_t>(x));
        lastEnd = left + slot + 1;
        // Set just when a label is drawn. An hour whose first bar found no room therefore stays
        // due, and a later bar of that hour can still carry the label.
        lastHour = hh;
        lastMinute = mm;
    }
}

// Labels an intraday axis without dates. A bar is a candidate when its minute differs from the bar
// before and is a multiple of the interval, starts an hour or is the first one walked.
void DrawMinutes(Walk& w, std::vector<uint32_t>& timeGridX) {
    const float spacing = w.axis.GetXScale();
    if (spacing == 0.0f) {
        return;
    }
    const int32_t slot = w.dc.textExtent("00:00").cx + 5;
    // Takes the number of bars under one label as its minutes: a slot of 40 at spacing 4 covers 10
    // bars and gives a ten-minute step.
    const int32_t interval = IntervalOf(chartpx::ToPixel(static_cast<float>(slot) / spacing));
    std::vector<int32_t> candidates;
    int32_t lastEnd = -1000;
    int32_t prevHour = -1;
    int32_t prevMinute = -1;
    for (int32_t b = w.first; b <= w.last; ++b) {
        const int32_t v = w.Value(b);
        if (v == kEmpty || MarketClose(v)) {
            continue;
        }
        const int32_t h = v / 10000;
        const int32_t mi = (v % 10000) / 100;
        const bool changed = h != prevHour || mi != prevMinute;
        const bool due = mi % interval == 0 || b == w.first || h != prevHour;
        // 24:00, the end of the day's last bar in bar-end mode, is midnight as well.
        const bool midnight = h % 24 == 0 && mi == 0;
        // Moves on before the tests below, for unlabelled bars too. Otherwise the bar after a
        // skipped one would still be compared with an old hour and count as an hour start.
        prevHour = h;
        prevMinute = mi;
        if (!changed || midnight || !due) {
            continue;
        }
        const std::string label = Format("%d:%02d", h, mi);
        const int32_t width = w.dc.textExtent(label).cx;
        const int32_t x = w.X(b);
        // A label centred on a bar near the axis's left edge starts at that edge: its left part
        // was drawn under the left scale ("2:31" for 22:31).
        const int32_t left = std::max(x - width / 2, w.r.left);
        // With the thinning flag on, each due bar yields a grid line even if its label finds no
        // room. Without it just the labelled bars are candidates, and AddGrid may reduce them
        // further.
        if (w.Thinning()) {
            candidates.push_back(x);
        }
        if (left > lastEnd) {
            Tick(w.dc, x, w.r.top, 3);
            w.DrawLabel(label, left, width);
            if (!w.Thinning()) {
                candidates.push_back(x);
            }
            // Leaves a gap of five pixels: a label at 100 with width 30 sets 136, and the next one
            // must start at 137 or later.
            lastEnd = left + width + 1 + 5;
        }
    }
    AddGrid(candidates, w.Thinning(), timeGridX);
}

// Works in two passes over the same bars. The dates come first, in bold, and so get their room;
// the times follow and give way to them.
void DrawDatedMinutes(Walk& w, const platform::ui::LogicalFont& font,
                      std::vector<uint32_t>& timeGridX) {
    const float spacing = w.axis.GetXScale();
    if (spacing == 0.0f) {
        return;
    }
    const int32_t* dates = w.axis.GetDateData();
    const int32_t slot = w.dc.textExtent("XX/XX").cx + 5;
    std::vector<int32_t> candidates;
    std::vector<int32_t> dateLabels;
    {
        platform::ui::LogicalFont bold = font;
        bold.weight = platform::ui::kWeightBold;
        platform::ui::ScopedFont boldFont(w.dc, bold);
        int32_t lastEnd = -1000;
        int32_t prevDay = 0;
        for (int32_t b = w.first; b <= w.last; ++b) {
            const int32_t v = w.Value(b);
            if (v == kEmpty || v == CTimeDataCell::kNoTimeOfDay1) {
                continue;
            }
            const int32_t date = dates[w.Position(b)];
            const int32_t day = date % 100;
            // A new day shows as a change in the day of the month. The first bar has no
            // predecessor and gets no date. A bar whose day is 0 starts nothing, and neither does
            // the bar after it, because prevDay is then 0.
            const bool starts = prevDay > 0 && day > 0 && day != prevDay;
            prevDay = day;
            if (!starts) {
                continue;
            }
            // 20240315 is written as 3/15.
            const std::string label = Format("%d/%d", (date / 100) % 100, day);
            const int32_t width = w.dc.textExtent(label).cx;
            const int32_t x = w.X(b);
            // As on the undated axis, a label near the left edge starts at that edge.
            const int32_t left = std::max(x - width / 2, w.r.left);
            if (w.Thinning()) {
                candidates.push_back(x);
            }
            if (left > lastEnd) {
                Tick(w.dc, x, w.r.top, 5);
                w.DrawLabel(label, left, width);
                dateLabels.push_back(x);
                if (!w.Thinning()) {
                    candidates.push_back(x);
                }
                lastEnd = left + width + 1 + 5;
            }
        }
    }
    // The times start with their own end mark; their distance from the dates is checked separately
    // against dateLabels.
    int32_t lastEnd = -1000;
    int32_t prevHour = -1;
    int32_t lastMinute = -1;
    for (int32_t b = w.first; b <= w.last; ++b) {
        const int32_t v = w.Value(b);
        if (v == kEmpty || MarketClose(v)) {
            continue;
        }
        const int32_t h = v / 10000;
        const int32_t mi = (v % 10000) / 100;
        // lastMinute changes just with a drawn label, while prevHour follows each bar with a time.
        // A minute without room can therefore be tried again at the next bar.
        const bool due = b == w.first || mi != lastMinute || h != prevHour;
        prevHour = h;
        // Hour 0 (and 24:00, the end of the day's last bar in bar-end mode) is left to the date.
        if (h % 24 == 0 || !due) {
            continue;
        }
        const std::string label = Format("%2d:%02d", h, mi);
        const int32_t width = w.dc.textExtent(label).cx;
        const int32_t x = w.X(b);
        const int32_t left = std::max(x - width / 2, w.r.left);
        if (w.Thinning()) {
            candidates.push_back(x);
        }
        if (left <= lastEnd) {
            continue;
        }
        // The tick comes before the check against the dates, so a time hidden by a date still has
        // its mark on the axis.
        Tick(w.dc, x, w.r.top, 3);
        bool collides = false;
        for (const int32_t dx : dateLabels) {
            // Half a slot on either side of a date's bar is kept free. With dx 200 and slot 40
            // that is 180 to 220, so a time at 170 with width 20 ends at 191 and is left out.
            collides |= left < dx + slot / 2 && left + width + 1 > dx - slot / 2;
        }
        if (collides) {
            continue;
        }
        w.DrawLabel(label, left, width);
        if (!w.Thinning()) {
            candidates.push_back(x);
        }
        lastEnd = left + width + 1 + 5;
        lastMinute = mi;
    }
    // The list holds the dates' positions first and the times' after them, so the count by q runs
    // through that order and not from left to right.
    AddGrid(candidates, w.Thinning(), timeGridX);
}

// Labels month and year starts for kinds 2 to 4. It first chooses the labels and draws afterwards,
// because a later month start may still push out the last chosen one, and a label already drawn
// could not be taken back.
void DrawCalendar(Walk& w, int32_t kind, std::vector<uint32_t>& timeGridX) {
    const int32_t t = w.dc.textExtent("1234").cy;
    const int32_t height = w.r.height();
    const int32_t y0 = w.r.top + (height - t) / 2 - 3;
    const int32_t y1 = w.r.bottom - (height - t) / 2;
    struct Chosen {
        int32_t bar;
        int32_t yearMonth;
    };
    // A chosen month start's label as the drawing writes it: with its year ("%02d/%02d") when
    // it is the first label or its year differs from the label before it, else the month alone.
    const auto labelAfter = [kind](const Chosen* before, int32_t ym) {
        const int32_t year = ym / 100;
        if (before == nullptr || before->yearMonth / 100 != year) {
            return Format("%02d/%02d", year, ym % 100);
        }
        return Format(kind == 4 ? "%02d" : "%d", ym % 100, 0);
    };
    std::vector<Chosen> chosen;
    std::vector<int32_t> candidates;
    int32_t prevYearMonth = 0;
    // No year matches -1, so the first month found counts as a year start and gets a label with
    // its year.
    int32_t prevStartYear = -1;
    int32_t lastEnd = -1000;
    bool replaced = false;
    // Puts a month start in the place of the last chosen label, or after it; the end of its
    // label is measured from the text it will be drawn with.
    const auto choose = [&](const Chosen& c, bool replace) {
        // The old label has to go before the new text is made, since the text depends on the label
        // before it. If 2402 replaces 2401 after 2312, it is compared with 2312 and keeps its
        // year: 24/02.
        if (replace && !chosen.empty()) {
            chosen.pop_back();
        }
        const std::string label =
            labelAfter(chosen.empty() ? nullptr : &chosen.back(), c.yearMonth);
        chosen.push_back(c);
        lastEnd = w.X(c.bar) + 1 + w.dc.textExtent(label).cx;
    };
    for (int32_t b = w.first; b <= w.last; ++b) {
        const int32_t value = w.Value(b);
        if (value == kEmpty) {
            continue;
        }
        // A month axis holds YYYYMM; its month starts on the first.
        const int32_t date = kind == 4 && value < 1000000 ? value * 100 + 1 : value;
        // Keeps two digits of the year: a month value of 202403 becomes 20240301 and then 2403,
        // and a daily 20240315 gives 2403 too.
        const int32_t ym = (date % 1000000) / 100;
        // Just the first bar of each month goes on. The first bar walked always differs from the
        // initial 0, so it stands for its month even if the month began earlier.
        if (ym == prevYearMonth) {
            continue;
        }
        prevYearMonth = ym;
        const int32_t x = w.X(b);
        // Each month start may become a grid line, whether or not it gets a label.
        candidates.push_back(x);
        const int32_t year = ym / 100;
        const bool yearStart = year != prevStartYear;
        prevStartYear = year;
        const int32_t left = x + 1;
        if (yearStart) {
            // A year start always gets its label, taking the place of a label just before it.
            choose({b, ym}, left < lastEnd + 5);
        } else if (left > lastEnd) {
            choose({b, ym}, false);
        } else if (!replaced && !chosen.empty()) {
            // Once per drawing a month start that runs into the last label takes its place.
            choose({b, ym}, true);
            replaced = true;
        }
    }
    // Runs labelAfter along the final list, so the texts are the ones the widths were measured
    // with in choose.
    const Chosen* before = nullptr;
    for (const Chosen& c : chosen) {
        const std::string label = labelAfter(before, c.yearMonth);
        before = &c;
        const int32_t x = w.X(c.bar);
        w.dc.moveTo({x, y0});
        w.dc.lineTo({x, y1});
        const int32_t width = w.dc.textExtent(label).cx;
        w.dc.drawText(label, {x + 2, w.r.top, x + 2 + width, w.r.bottom},
                      platform::ui::TextFormat::Right | platform::ui::TextFormat::VCenter |
                          platform::ui::TextFormat::SingleLine);
    }
    AddGrid(candidates, w.Thinning(), timeGridX);
}

// Labels an axis of plain numbers, kind 5, with the suffix after each value. The slot comes from
// the axis's sample text, so labels are spaced evenly whatever their own width.
void DrawNumbers(Walk& w, std::vector<uint32_t>& timeGridX) {
    const std::string suffix = w.axis.GetIndexAddString();
    const int32_t sampleWidth = w.dc.textExtent(w.axis.GetMaxValLength() + suffix).cx;
    if (sampleWidth >= w.r.width()) {
        return;
    }
    const int32_t slot = sampleWidth + 5;
    int32_t lastEnd = -1000;
    for (int32_t b = w.first; b <= w.last; ++b) {
        const int32_t x = w.X(b);
        const int32_t start = x - slot / 2;
        if (start < lastEnd) {
            continue;
        }
        // x grows with the bar, so once a slot passes the right edge no later one can fit and the
        // walk ends.
        if (start + slot > w.r.right) {
            break;
        }
        const std::string label = std::to_string(w.Value(b)) + suffix;
        Tick(w.dc, x, w.r.top, 3);
        timeGridX.push_back(static_cast<uint32_t>(x));
        // A label centred on a bar at the axis's left edge starts at that edge instead.
        const int32_t left = std::max(x - (w.dc.textExtent(label).cx + 5) / 2, w.r.left);
        w.dc.drawText(label, {left, w.r.top + 3, std::max(start, w.r.left) + slot, w.r.bottom + 3},
                      platform::ui::TextFormat::Left);
        // Measured from the slot, not from a label moved to the left edge, so the spacing does not
        // depend on that move.
        lastEnd = start + slot;
    }
}

}  // namespace timeaxis

// Draws into workDC, then copies bitmap to the targets, so workDC has to be the context that draws
// into bitmap. Without workDC, time data or properties nothing is drawn, and a null bitmap skips
// the copy although timeGridX is still filled.
void TimeAxisDrawer::DrawTime(const platform::ui::Rect& timeRect,
                              platform::ui::DrawingContext* screenDC,
                              platform::ui::DrawingContext* workDC,
                              platform::ui::MemorySurface* bitmap, platform::ui::ColorRef backColor,
                              platform::ui::ColorRef frameColor, platform::ui::ColorRef textColor,
                              std::vector<uint32_t>& timeGridX,
                              platform::ui::DrawingContext* secondDC) {
    using namespace timeaxis;
    if (workDC == nullptr || m_pTimeDataCell == nullptr || m_pProperties == nullptr) {
        return;
    }
    const CProperties& o = *m_pProperties;
    const CTimeDataCell& axis = *m_pTimeDataCell;
    DrawingContext& dc = *workDC;
    // Holds the context's state for the whole call, since font, text colour, background mode and
    // pen are all changed below.
    platform::ui::ScopedDrawingState keep(dc);
    const bool derived = o.m_nExChart != 0;
    const int32_t l = o.GetIndexWidth(derived ? 0 : 1);
    const int32_t rw = o.m_nRightIndexWidth;
    const int32_t h = timeRect.height();
    const int32_t width = timeRect.width();

    // The band is laid out in the work image where the labels go, at (l, 0): a strip further
    // right in the window (the right column side by side) is drawn there as the first one is,
    // and its band covers what an earlier strip left in the work image.
    const int32_t shift = std::max(0, timeRect.left - (l + 6));
    const int32_t left = timeRect.left - shift;
    const int32_t right = timeRect.right - shift;
    const Rect band{left - o.m_nLeftIndexGap - 6, 0, right + o.m_nRightIndexGap - 5, h};
    dc.fillRect(band, backColor);
    dc.frameRect(band, o.m_crIndexFrame);
    dc.fillRect({0, 0, l - o.m_nLeftIndexGap, h}, o.m_crIndexBack);
    dc.fillRect({right + o.m_nRightIndexGap - 5, 0, right + rw - 6, h}, o.m_crIndexBack);

    const int32_t kind = axis.GetTimeKind();
    // Labels start at x = l in the work image. The copy at the end puts l onto timeRect.left, so
    // something drawn at l + 40 appears at timeRect.left + 40.
    Walk w{axis, o, dc, Rect{l, 0, l + width, h}};
    w.count = axis.GetDataCnt();
    w.values = axis.GetTimeData();
    if (derived) {
        // A derived chart walks its whole data and not the display range. Kind 5 includes the last
        // bar, the other kinds stop one before it: with 100 bars, 99 or 98.
        w.first = 0;
        w.last = kind == 5 ? w.count - 1 : w.count - 2;
    } else {
        w.first = axis.GetDispStart();
        w.last = axis.GetDispStart() + axis.GetDispCnt() - (kind == 5 ? 1 : 2);
    }
    // Keeps the bars between 0 and count - 1, which Walk needs, because Position turns them into
    // array indexes without a check.
    w.last = std::min(w.last, w.count - 1);
    w.first = std::max(w.first, 0);

    platform::ui::LogicalFont font;
    // Converts points to pixels: 9 points at 96 dpi give -12.
    font.height = -platform::ui::MulDiv(o.m_nFontSize, platform::ui::kScreenDpi, 72);
    font.weight = platform::ui::kWeightNormal;
    font.charSet = kind == 1 ? platform::ui::kCharSetDefault : platform::ui::kCharSetAnsi;
    font.pitchAndFamily = platform::ui::kPitchFixed;
    font.face = "VIVadi";
    dc.selectFont(font);
    dc.setTextColor(textColor);
    dc.setBackgroundMode(platform::ui::BackgroundMode::Transparent);
    dc.selectPen(platform::ui::Pen::solid(frameColor));
    if (kind == 5) {
        dc.moveTo({w.r.left + 1, w.r.top});
        dc.lineTo({w.r.right - 1, w.r.top});
    } else {
        dc.moveTo({w.r.left - o.m_nLeftIndexGap + 1, w.r.top});
        dc.lineTo({w.r.right + o.m_nRightIndexGap, w.r.top});
    }

    const bool nothing = axis.GetDispCnt() < 1 || w.count < 1 || w.values == nullptr;
    const bool calendar = kind >= 2 && kind <= 4;
    // With nothing to show, a calendar axis that is not derived still enters its scheme. Its walk
    // is then empty, because last lies below first, so neither labels nor grid positions result.
    if (w.values != nullptr && !(nothing && (!calendar || derived))) {
        switch (kind) {
            case 0:
                DrawTicks(w, timeGridX);
                break;
            case 1:
                // Both tests are needed, as DrawDatedMinutes reads the date array without checking
                // it.
                if (axis.IsDateDataUse() != 0 && axis.GetDateData() != nullptr) {
                    DrawDatedMinutes(w, font, timeGridX);
                } else {
                    DrawMinutes(w, timeGridX);
                }
                break;
            case 2:
            case 3:
            case 4:
                DrawCalendar(w, kind, timeGridX);
                break;
            case 5:
                DrawNumbers(w, timeGridX);
                break;
            default:
                break;
        }
    }

    if (bitmap != nullptr) {
        // The target rectangle covers the left index column, the strip and the right index column,
        // so it begins l pixels left of the strip.
        const Rect dest{timeRect.left - l, timeRect.top, timeRect.left - l + l + width + rw,
                        timeRect.top + h};
        for (DrawingContext* target : {screenDC, secondDC}) {
            if (target != nullptr) {
                target->bitBlt(dest, bitmap, {0, 0}, platform::ui::BlitOp::Copy);
            }
        }
    }
}

// Finds the bar of a date, and of a time for kind 1. Returns 0 with index set when found, 1 when
// the moment is newer than the newest bar, and -1 when it is older, not on the axis or cannot be
// looked up. Kind 0 also returns 0 but leaves index as it was, so the caller needs a valid value
// in it beforehand.
int32_t TransDateToIndex(const CTimeDataCell& axis, int32_t date, int32_t time, int32_t offset,
                         int32_t& index) {
    const int32_t kind = axis.GetTimeKind();
    if (kind == 0) {
        return 0;
    }
    if (date == CTimeDataCell::kEmptySlot) {
        return -1;
    }
    const int32_t n = axis.GetDataCnt();
    const int32_t b = axis.GetFeedBlankCnt();
    const int32_t* values = axis.GetTimeData();
    if (n < 1 || values == nullptr || b >= n) {
        return -1;
    }
    if (kind == 1) {
        const int32_t* dates = axis.GetDateData();
        if (dates == nullptr) {
            return -1;
        }
        // The arrays start with the newest bar behind the feed blanks, so b is the newest real bar
        // and n - 1 the oldest. Moments outside that range are answered before the search.
        if ((date == dates[b] && time > values[b]) || date > dates[b]) {
            return 1;
        }
        if ((date == dates[n - 1] && time < values[n - 1]) || date < dates[n - 1]) {
            return -1;
        }
        for (int32_t p = b; p < n; ++p) {
            if (dates[p] != date) {
                continue;
            }
            for (int32_t q = p; q < n; ++q) {
                if (values[q] == time) {
                    // Turns the array position back into a bar number: with n 100, q 9 and offset
                    // 0 the index is 90. An offset of 3 gives 87, three bars earlier.
                    index = n - q - offset - 1;
                    return 0;
                }
            }
            return -1;
        }
        return -1;
    }
    // Both sides go through ConvertY2k here and in the loop, so the range test and the search
    // compare the same form of date.
    const int32_t wanted = axis.ConvertY2k(date);
    if (wanted > axis.ConvertY2k(values[b])) {
        return 1;
    }
    if (wanted < axis.ConvertY2k(values[n - 1])) {
        return -1;
    }
    for (int32_t q = b; q < n; ++q) {
        if (values[q] == date || axis.ConvertY2k(values[q]) == wanted) {
            index = n - q - offset - 1;
            return 0;
        }
    }
    return -1;
}

// The reverse of TransDateToIndex, for an index that may lie outside the data. On an axis of kind
// 0 or without a real bar it returns with date, time and offset untouched.
void TransIndexToDate(const CTimeDataCell& axis, int32_t index, int32_t& date, int32_t& time,
                      int32_t& offset) {
    const int32_t kind = axis.GetTimeKind();
    const int32_t n = axis.GetDataCnt();
    const int32_t b = axis.GetFeedBlankCnt();
    const int32_t* values = axis.GetTimeData();
    if (kind == 0 || values == nullptr || b < 0 || b >= n) {
        return;
    }
    int32_t e = n - index - 1;
    offset = 0;
    // An index without a real bar is tied to the newest one, and offset keeps the distance. With n
    // 100, 3 blanks and index 105, e is 3 and offset is -9; TransDateToIndex then computes 100 - 3
    // + 9 - 1 = 105 again.
    if (e < b || e >= n) {
        e = b;
        offset = n - b - index - 1;
    }
    const int32_t* dates = axis.GetDateData();
    if (kind == 1) {
        date = dates != nullptr ? dates[e] : 0;
        time = values[e];
    } else {
        date = values[e];
        time = 0;
    }
}

// Returns an array position counted from the newest value, not a bar number, or -1 when there is
// no match or fewer than two values.
int32_t FindTimeDataIndexNew(const CTimeDataCell* axis, int32_t time, int32_t today) {
    if (axis == nullptr || axis->GetDataCnt() < 2 || axis->GetTimeData() == nullptr) {
        return -1;
    }
    // Minute bars with dates: the bar of the moment on the chart's day, not the first bar whose
    // time of day fits, which across midnight is a bar of the wrong day.
    if (axis->IsDatedIntraday()) {
        return axis->GetSlotByDayTime(today, time);
    }
    const int32_t* values = axis->GetTimeData();
    for (int32_t i = 0; i + 1 < axis->GetDataCnt(); ++i) {
        // Finds the earliest bar whose time is not before the wanted one. In 93200, 93100, 93000 a
        // time of 93030 lies between the last two and gives 1. A time after the first value or not
        // after the last one matches no pair.
        if (values[i] >= time && values[i + 1] < time) {
            return i;
        }
    }
    return -1;
}
