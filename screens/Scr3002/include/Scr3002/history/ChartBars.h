// The chart screen's history in the chart window's form: the period table, and the bars of one
// load collected page by page into integer arrays, newest bar first.
//
// The chart service sends each page oldest bar first; a one-minute load asks for pages "4" to
// "1", each newer than the one before, so every page goes in front of the bars already held and
// the bars of page "4" end at the highest indexes. A first record dated "ZZZZZZZZ" is a marker,
// no bar: its open-price text is the date and its time text the time from which real time is
// requested. A record whose open price is "99999999" is no bar and is dropped.
//
// Qt-free; UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scr3002 {

// One period of the period list.
struct ChartPeriod {
    std::string_view text;  // the list entry, trimmed
    int32_t data;           // the form's period number
    std::string_view code;  // the period code sent to the chart service
    int32_t axisKind;       // 1 tick, 2 minutes, 3 daily, 4 weekly, 5 monthly
};

// The period of a trimmed list text, or nothing for another text.
std::optional<ChartPeriod> PeriodOfText(std::string_view text);
// A period's list entry: its text padded with blanks to 7 bytes of CP932 (a kanji counts two),
// the width the settings files were first written with. A longer text is left as it is.
std::string PaddedPeriodText(std::string_view text);

// The period of a period number, or nothing.
std::optional<ChartPeriod> PeriodOfData(int32_t data);

// One history record as the chart service gives it (texts).
struct HistoryRecord {
    std::string date;  // YYYYMMDD, YYYY-MM-DD, or "ZZZZZZZZ" for the marker
    std::string time;  // HHMMSS or HH:MM:SS
    std::string open, high, low, close;
    std::string volume;      // the bar's volume
    std::string currVolume;  // the volume of intraday bars
};

enum class VolumeSource { None, BarVolume, CurrVolume };

// Held bars, index 0 the newest.
struct ChartBars {
    std::vector<int32_t> time, open, high, low, close, volume, date;
    int32_t Count() const { return static_cast<int32_t>(time.size()); }
};

class BarCollector {
public:
    // Starts a new load: no bars held.
    void Clear();

    // Adds one page in front of the held bars (the page holds newer bars than those held).
    // Returns the number of bars taken from the page. volume says which volume text a bar
    // takes (None: 0, for bid-price charts).
    int32_t AddPage(const std::vector<HistoryRecord>& records, VolumeSource volume);

    const ChartBars& Bars() const { return m_bars; }
    int32_t Count() const { return m_bars.Count(); }
    // The volume text of the last bar record read, as a number (the carried volume).
    int32_t LastVolume() const { return m_nLastVolume; }

private:
    ChartBars m_bars;
    int32_t m_nLastVolume = 0;
};

// The marker of a page (its first record dated "ZZZZZZZZ"), if any.
const HistoryRecord* MarkerOf(const std::vector<HistoryRecord>& records);

// Where real time starts after the last page of a load: the marker's date (its open-price text)
// and time ("000000" for ticks). A tick page without a marker starts from its newest record (the
// last, pages come oldest first); an empty one from the business date at "000000". Other
// periods without a marker give empty texts.
struct RealStart {
    std::string date;
    std::string time;
};
RealStart RealStartOf(const std::vector<HistoryRecord>& records, int32_t data,
                      const std::string& businessDate);

}  // namespace scr3002
