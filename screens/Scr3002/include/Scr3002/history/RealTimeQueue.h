// Real-time records of the chart feed as the chart screen keeps them: which records a running
// subscription takes, the entry a record becomes (prices scaled with exact integers, the bar
// volume of the price kind and period), and the queue the entries wait in until the chart has a
// newest-bar time to compare them with.
//
// The queue is bounded: while a history load is pending (or the service replays a long day of
// ticks) it keeps at most kMaxPendingRealData entries and lets the oldest go first, so a load
// that never ends cannot grow it without end. A later record of the same bar carries everything
// an earlier one did, so only tick charts lose ticks, and only the oldest ones.
//
// Moments are compared as one number, date * 1000000 + time. Daily, weekly and monthly charts
// compare dates alone: their bars carry no time of day (the feed sends "999999"). A bar that
// ends a day at 240000 lies after every tick of that day and before the next day's 000000.
//
// Qt-free; UI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "Scr3002/history/ChartBars.h"

namespace scr3002 {

constexpr std::size_t kMaxPendingRealData = 20000;

// One real-time record as the chart service gives it (texts).
struct RealRecord {
    std::string symbol;       // the currency pair
    std::string messageType;  // "211" tick, "241" bar
    std::string periodType;   // "TK", "01" ... "MN"
    std::string tradeDate, dataDate, dataTime;
    std::string open, high, low, close;
    std::string volume, currVolume;
};

// Whether a running subscription of `subscribedPeriod` takes the record: ticks always, bars of
// its own period and of "TK".
bool AcceptRealRecord(std::string_view messageType, std::string_view periodType,
                      std::string_view subscribedPeriod);

// One queued record, ready for the chart window.
struct ChartRealData {
    std::string tradeDate, dataDate, dataTime;
    int32_t open = 0, high = 0, low = 0, close = 0;
    int32_t volume = 0;
    bool isBar = false;
};

// The period facts an entry needs.
struct RealPeriod {
    int32_t data = 101;       // the form's period number (200 tick, 1..240 minutes, 101/107/130)
    bool tradePrice = false;  // "約定値": volumes are kept; bids carry none
    // The record's trade date opens a new day, week or month after the newest bar (daily,
    // weekly, monthly charts with bars only).
    bool newPeriod = false;
};

// The entry of a record, or nothing for a record the chart does not take (no close or a
// missing one, a malformed price, an intraday bar without volume on a trade-price chart).
// lastVolume is the carried volume of weekly and monthly bars and of ticks; it is updated as
// the record says.
std::optional<ChartRealData> MakeRealData(const RealRecord& record, const RealPeriod& period,
                                          int32_t& lastVolume);

// The moment of an entry as compared with the newest bar (see above); 0 for a text that is not
// a date.
int64_t RealMoment(std::string_view date, std::string_view time, int32_t data);

// The time value the chart's time axis takes for an entry: the trade date for daily, weekly and
// monthly charts, else the time of day (HHMMSS).
int32_t RealTimeValue(const ChartRealData& entry, int32_t data);
// The date value of an entry: the trade date for daily, weekly and monthly charts, else the
// data date.
int32_t RealDateValue(const ChartRealData& entry, int32_t data);

// A chart of one bar made of one entry (the first record after a history without bars).
ChartBars OneBarOf(const ChartRealData& entry, int32_t data);

class RealDataQueue {
public:
    // Appends an entry; with the queue full, the oldest entry goes first. The number of entries
    // let go so far.
    void Push(ChartRealData entry);
    std::deque<ChartRealData> TakeAll();
    void Clear() { m_entries.clear(); }
    std::size_t Size() const { return m_entries.size(); }
    std::size_t Dropped() const { return m_dropped; }

private:
    std::deque<ChartRealData> m_entries;
    std::size_t m_dropped = 0;
};

}  // namespace scr3002
