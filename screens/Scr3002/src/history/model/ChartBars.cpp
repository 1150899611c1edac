// Conversion of chart service history pages into the chart window's bar arrays.

#include "Scr3002/history/ChartBars.h"

#include <cstdlib>

#include "Scr3002/history/ChartPrice.h"
#include "platform/core/Text.h"

namespace scr3002 {
namespace {

// Searched both by text and by data, so each must stay unique; a lookup returns the first match.
constexpr ChartPeriod kPeriods[] = {
    {"TICK", 200, "TK", 1},    {"1分足", 1, "01", 2},     {"5分足", 5, "05", 2},
    {"15分足", 15, "15", 2},   {"30分足", 30, "30", 2},   {"60分足", 60, "60", 2},
    {"120分足", 120, "2H", 2}, {"240分足", 240, "4H", 2}, {"日足", 101, "DY", 3},
    {"週足", 107, "WK", 4},    {"月足", 130, "MN", 5},
};

constexpr std::string_view kMarkerDate = "ZZZZZZZZ";
// Compared with a record's open text: a record carrying it holds no bar and is skipped by AddPage.
constexpr std::string_view kNoBar = "99999999";
constexpr int32_t kEmptyPrice = 0x7FFFFFFF;

// The digits of a text as a number ("2026-12-15" 20261215, "09:30:00" 93000).
int32_t DigitsOf(std::string_view text) {
    int64_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
            // Checked after each digit, so the value never outgrows its type: eight digits such as
            // 20261215 pass, a ninth significant one gives kMissingPrice, as does a text without
            // digits.
            if (value > 99999999)
                return static_cast<int32_t>(kMissingPrice);
        }
    }
    return any ? static_cast<int32_t>(value) : kMissingPrice;
}

int32_t PriceOf(std::string_view text) {
    return ScaleChartPrice(text).value_or(kEmptyPrice);
}

}  // namespace

std::optional<ChartPeriod> PeriodOfText(std::string_view text) {
    for (const ChartPeriod& period : kPeriods) {
        if (period.text == text)
            return period;
    }
    return std::nullopt;
}

// Pads to seven bytes as counted in CP932, not in the string's own encoding: "日足" takes four bytes
// there and gets three blanks. Longer texts are returned uncut.
std::string PaddedPeriodText(std::string_view text) {
    std::string padded(text);
    const std::size_t bytes = platform::Cp932ByteLength(text);
    if (bytes < 7)
        padded.append(7 - bytes, ' ');
    return padded;
}

std::optional<ChartPeriod> PeriodOfData(int32_t data) {
    for (const ChartPeriod& period : kPeriods) {
        if (period.data == data)
            return period;
    }
    return std::nullopt;
}

// Only the first record is looked at. The pointer goes into the caller's vector and is valid only
// while that vector stays unchanged.
const HistoryRecord* MarkerOf(const std::vector<HistoryRecord>& records) {
    if (!records.empty() && records.front().date == kMarkerDate)
        return &records.front();
    return nullptr;
}

// A marker record wins for every period, its open text standing where the other branches put a
// date. Without one only ticks (200) get a start: the last record's date and time, or the business
// date from midnight when the page is empty.
RealStart RealStartOf(const std::vector<HistoryRecord>& records, int32_t data,
                      const std::string& businessDate) {
    const HistoryRecord* marker = MarkerOf(records);
    const bool tick = data == 200;
    if (marker != nullptr)
        return {marker->open, tick ? "000000" : marker->time};
    if (!tick)
        return {};
    if (!records.empty())
        return {records.back().date, records.back().time};
    return {businessDate, "000000"};
}

void BarCollector::Clear() {
    m_bars = {};
    m_nLastVolume = 0;
}

int32_t BarCollector::AddPage(const std::vector<HistoryRecord>& records, VolumeSource volume) {
    ChartBars page;
    for (const HistoryRecord& record : records) {
        // Neither the marker nor an empty record may reach the arrays, where it would count as a
        // bar.
        if (record.date == kMarkerDate || record.open == kNoBar)
            continue;
        page.time.push_back(DigitsOf(record.time));
        page.open.push_back(PriceOf(record.open));
        page.high.push_back(PriceOf(record.high));
        page.low.push_back(PriceOf(record.low));
        page.close.push_back(PriceOf(record.close));
        int32_t bar = 0;
        if (volume == VolumeSource::BarVolume)
            bar = std::atoi(record.volume.c_str());
        else if (volume == VolumeSource::CurrVolume)
            bar = std::atoi(record.currVolume.c_str());
        page.volume.push_back(bar);
        page.date.push_back(DigitsOf(record.date));
        // Overwritten by each bar, so the page's last one remains. It is taken from the volume
        // text whichever source fills the bars, and a page without bars leaves it as it was.
        m_nLastVolume = std::atoi(record.volume.c_str());
    }
    // The page came oldest first: reversed, it goes in front of the older bars held.
    const auto prepend = [](std::vector<int32_t>& held, const std::vector<int32_t>& newer) {
        // Held bars run newest first: with 3, 2, 1 held, a page of 4, 5 gives 5, 4, 3, 2, 1. Pages
        // must therefore be added in order of time.
        held.insert(held.begin(), newer.rbegin(), newer.rend());
    };
    // All seven arrays are extended together, because one index must mean the same bar in each.
    prepend(m_bars.time, page.time);
    prepend(m_bars.open, page.open);
    prepend(m_bars.high, page.high);
    prepend(m_bars.low, page.low);
    prepend(m_bars.close, page.close);
    prepend(m_bars.volume, page.volume);
    prepend(m_bars.date, page.date);
    // Counts the bars taken over, without the skipped records.
    return page.Count();
}

}  // namespace scr3002
