// Real-time records of the chart feed turned into queued entries.

#include "Scr3002/history/RealTimeQueue.h"

#include <cstdlib>

#include "Scr3002/history/ChartPrice.h"

namespace scr3002 {
namespace {

// Turns raw real-time chart records into parsed entries and holds them until a consumer drains
// them. MakeRealData filters and parses one record at a time, and carries volume from one record
// to the next through a variable the caller owns. RealDataQueue keeps entries in arrival order.
// The remaining functions turn an entry's date and time texts into numbers, with IsDayPeriod
// deciding whether the trade date alone counts.
constexpr std::string_view kMissing = "99999999";

bool IsDayPeriod(int32_t data) {
    return data == 101 || data == 107 || data == 130;
}

std::string_view TrimRealText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The leading decimal digits of a text as a number; 0 without any.
int64_t LeadingNumber(std::string_view text) {
    text = TrimRealText(text);
    int64_t value = 0;
    for (char c : text) {
        // The size test comes before the multiplication, so the value stops growing at 12 digits
        // and cannot overflow 64 bits.
        if (c < '0' || c > '9' || value > 99999999999LL)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// Only "241" messages are filtered by period, and among them "TK" passes whatever period is
// subscribed.
bool AcceptRealRecord(std::string_view messageType, std::string_view periodType,
                      std::string_view subscribedPeriod) {
    return messageType != "241" || periodType == "TK" || periodType == subscribedPeriod;
}

std::optional<ChartRealData> MakeRealData(const RealRecord& record, const RealPeriod& period,
                                          int32_t& lastVolume) {
    const std::string_view close = TrimRealText(record.close);
    if (close.empty() || close == kMissing)
        return std::nullopt;
    ChartRealData entry;
    entry.tradeDate = std::string(TrimRealText(record.tradeDate));
    entry.dataDate = std::string(TrimRealText(record.dataDate));
    entry.dataTime = std::string(TrimRealText(record.dataTime));
    entry.isBar = record.messageType == "241";
    const std::optional<int32_t> o = ScaleChartPrice(record.open);
    const std::optional<int32_t> h = ScaleChartPrice(record.high);
    const std::optional<int32_t> l = ScaleChartPrice(record.low);
    const std::optional<int32_t> c = ScaleChartPrice(close);
    // Prices are settled before lastVolume is touched, so a record refused here leaves the carried
    // volume as it was.
    if (!o || !h || !l || !c)
        return std::nullopt;
    entry.open = *o;
    entry.high = *h;
    entry.low = *l;
    entry.close = *c;
    if (!period.tradePrice)
        return entry;  // bid charts carry no volume
    const auto volume = static_cast<int32_t>(LeadingNumber(record.volume));
    const auto current = static_cast<int32_t>(LeadingNumber(record.currVolume));
    // Without this reset, the first bar of a new period would add volume carried from the previous
    // one.
    if (period.newPeriod)
        lastVolume = 0;
    if (entry.isBar) {
        if (period.data == 101) {
            entry.volume = volume;
        } else if (period.data == 107 || period.data == 130) {
            entry.volume = lastVolume + volume;
            lastVolume = volume;
        } else {
            // For the other periods, a bar whose currVolume is zero or has no leading digits
            // yields no entry.
            if (current == 0)
                return std::nullopt;
            entry.volume = current;
        }
    } else {
        lastVolume = volume;
        entry.volume = current;
    }
    return entry;
}

// Packs date and time into one number that sorts by time: "20240315" and "093000" give
// 20240315093000. Day periods get zeros for the time, and 0 means the date was unusable.
int64_t RealMoment(std::string_view date, std::string_view time, int32_t data) {
    const int64_t day = LeadingNumber(date);
    if (day < 19000101 || day > 99991231)
        return 0;
    if (IsDayPeriod(data))
        return day * 1000000;
    const int64_t clock = LeadingNumber(time);
    // 240000 is let through besides the normal range; other values above 235959 count as midnight.
    return day * 1000000 + (clock <= 235959 || clock == 240000 ? clock : 0);
}

int32_t RealTimeValue(const ChartRealData& entry, int32_t data) {
    if (IsDayPeriod(data))
        return static_cast<int32_t>(LeadingNumber(entry.tradeDate));
    return static_cast<int32_t>(LeadingNumber(entry.dataTime));
}

int32_t RealDateValue(const ChartRealData& entry, int32_t data) {
    return static_cast<int32_t>(
        LeadingNumber(IsDayPeriod(data) ? entry.tradeDate : entry.dataDate));
}

// Each column receives exactly one element, so the parallel vectors stay equally long. For day
// periods, time and date both hold the trade date.
ChartBars OneBarOf(const ChartRealData& entry, int32_t data) {
    ChartBars bars;
    const int32_t date = RealDateValue(entry, data);
    bars.time.push_back(IsDayPeriod(data) ? date : RealTimeValue(entry, data));
    bars.date.push_back(date);
    bars.open.push_back(entry.open);
    bars.high.push_back(entry.high);
    bars.low.push_back(entry.low);
    bars.close.push_back(entry.close);
    bars.volume.push_back(entry.volume);
    return bars;
}

// A full queue gives up its oldest entry and counts it, so the newest data survives.
void RealDataQueue::Push(ChartRealData entry) {
    if (m_entries.size() >= kMaxPendingRealData) {
        m_entries.pop_front();
        ++m_dropped;
    }
    m_entries.push_back(std::move(entry));
}

// The swap hands over the entries, oldest first, and leaves the queue empty without copying them.
// The dropped count stays.
std::deque<ChartRealData> RealDataQueue::TakeAll() {
    std::deque<ChartRealData> taken;
    taken.swap(m_entries);
    return taken;
}

}  // namespace scr3002
