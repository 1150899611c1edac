// History pages into bar arrays: page order of a one-minute load, markers, dropped records and
// the volume each kind of chart takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scr3002/history/ChartBars.h"

namespace {

using namespace scr3002;

// Feeds hand-made history records to BarCollector and reads back its parallel arrays, where index
// 0 is the newest bar. The same records, with or without a marker, decide where real time starts.
// The period table is checked by text and by number, since both lookups must reach the same entry.
// Bar() puts the close into all four price fields, so a test sets only the values it checks.
HistoryRecord Bar(const std::string& date, const std::string& time, const std::string& close,
                  const std::string& volume = "10", const std::string& curr = "3") {
    return {date, time, close, close, close, close, volume, curr};
}

TEST(ChartBars, OneMinutePagesPutTheFirstPageAtTheHighestIndexes) {
    BarCollector bars;
    // Pages "4" to "1", each newer than the one before, each oldest bar first.
    bars.AddPage({Bar("20261215", "090000", "100"), Bar("20261215", "090100", "101")},
                 VolumeSource::CurrVolume);
    bars.AddPage({Bar("20261215", "090200", "102")}, VolumeSource::CurrVolume);
    // An empty page adds no bar and does not disturb the order: the next page still goes in ahead
    // of the three bars held, making five.
    bars.AddPage({}, VolumeSource::CurrVolume);
    bars.AddPage({Bar("20261215", "090300", "103"), Bar("20261215", "090400", "104")},
                 VolumeSource::CurrVolume);
    const ChartBars& held = bars.Bars();
    ASSERT_EQ(5, held.Count());
    // Times are held as plain integers, so "090400" loses its leading zero and becomes 90400.
    // Closes are held times 100, so "104" becomes 10400.
    EXPECT_EQ((std::vector<int32_t>{90400, 90300, 90200, 90100, 90000}), held.time);
    EXPECT_EQ((std::vector<int32_t>{10400, 10300, 10200, 10100, 10000}), held.close);
    // Bar() gives volume 10 and current volume 3 by default, so five 3s show that CurrVolume read
    // the second field.
    EXPECT_EQ(std::vector<int32_t>(5, 3), held.volume);
    EXPECT_EQ(std::vector<int32_t>(5, 20261215), held.date);
}

TEST(ChartBars, MarkersAndMissingBarsAreNoBars) {
    BarCollector bars;
    // Two of these four records are kept. The ZZZZZZZZ record is the marker and carries its date
    // in the open field; the record with 99999999 as its open is dropped although its other prices
    // are readable. Dates and times with separators are read like plain ones.
    std::vector<HistoryRecord> page = {
        {"ZZZZZZZZ", "235900", "20261214", "", "", "", "", ""},
        Bar("2026-12-12", "00:00:00", "150.12"),
        {"20261213", "000000", "99999999", "1", "1", "1", "7", "7"},
        Bar("20261214", "000000", "150.5", "42"),
    };
    ASSERT_NE(nullptr, MarkerOf(page));
    EXPECT_EQ("20261214", MarkerOf(page)->open);
    EXPECT_EQ(2, bars.AddPage(page, VolumeSource::BarVolume));
    EXPECT_EQ((std::vector<int32_t>{20261214, 20261212}), bars.Bars().date);
    EXPECT_EQ((std::vector<int32_t>{15050, 15012}), bars.Bars().close);
    EXPECT_EQ((std::vector<int32_t>{42, 10}), bars.Bars().volume);
    // The last volume is that of the newest bar, 20261214, not the 10 of the older one.
    EXPECT_EQ(42, bars.LastVolume());
    EXPECT_EQ(nullptr, MarkerOf({Bar("20261214", "000000", "1")}));

    BarCollector bid;
    // With VolumeSource::None the 99 is ignored, but a 0 is still stored so that the volume array
    // keeps one entry per bar.
    bid.AddPage({Bar("20261214", "000000", "1", "99")}, VolumeSource::None);
    EXPECT_EQ(std::vector<int32_t>{0}, bid.Bars().volume);
    bid.Clear();
    EXPECT_EQ(0, bid.Count());
}

TEST(ChartBars, PeriodTable) {
    struct Case {
        const char* text;
        int32_t data;
        const char* code;
        int32_t axisKind;
    };
    // Minute charts use their minutes as the data number, such as 120 for "120分足"; ticks, days,
    // weeks and months have numbers of their own.
    const Case cases[] = {
        {"TICK", 200, "TK", 1}, {"1分足", 1, "01", 2},  {"120分足", 120, "2H", 2},
        {"日足", 101, "DY", 3}, {"週足", 107, "WK", 4}, {"月足", 130, "MN", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto byText = PeriodOfText(c.text);
        ASSERT_TRUE(byText.has_value());
        EXPECT_EQ(c.data, byText->data);
        EXPECT_EQ(c.code, byText->code);
        EXPECT_EQ(c.axisKind, byText->axisKind);
        EXPECT_EQ(c.code, PeriodOfData(c.data)->code);
    }
    EXPECT_FALSE(PeriodOfText("2分足").has_value());
    EXPECT_FALSE(PeriodOfData(2).has_value());
}

// Real time starts from the marker; a tick page without one from its newest record (a fault
// before: the from-date stayed empty and real-time records stayed queued for ever).
TEST(ChartBars, RealTimeStartsFromTheMarkerOrTheNewestTick) {
    const HistoryRecord marker{"ZZZZZZZZ", "093000", "20261215", "", "", "", "", ""};
    const HistoryRecord older{"20261215", "090001", "150000", "", "", "150000", "1", "1"};
    const HistoryRecord newer{"20261215", "090007", "150010", "", "", "150010", "1", "1"};
    struct Case {
        const char* name;
        std::vector<HistoryRecord> records;
        int32_t data;
        const char* date;
        const char* time;
    };
    // A daily chart keeps the marker's 093000, while a tick chart takes only its date and starts
    // at 000000. The business date passed in is used only for a tick chart with no records; bars
    // without a marker give an empty start.
    const Case cases[] = {
        {"daily marker", {marker, older}, 101, "20261215", "093000"},
        {"tick marker starts at midnight", {marker, older}, 200, "20261215", "000000"},
        {"ticks without a marker: the newest", {older, newer}, 200, "20261215", "090007"},
        {"no ticks: the business date", {}, 200, "20261214", "000000"},
        {"bars without a marker", {older}, 101, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RealStart start = RealStartOf(c.records, c.data, "20261214");
        EXPECT_EQ(c.date, start.date);
        EXPECT_EQ(c.time, start.time);
    }
}

// List entries are padded by CP932 bytes, never by characters: "1分足" is 5 bytes and gets 2
// blanks, "日足" 4 and gets 3.
TEST(ChartBars, PeriodEntriesArePaddedToSevenCp932Bytes) {
    EXPECT_EQ("TICK   ", PaddedPeriodText("TICK"));
    EXPECT_EQ("1分足  ", PaddedPeriodText("1分足"));
    EXPECT_EQ("日足   ", PaddedPeriodText("日足"));
    // Three digits and two double-byte characters make exactly 7 bytes, so no blank is added. The
    // longer text below comes back whole, not cut.
    EXPECT_EQ("120分足", PaddedPeriodText("120分足"));
    EXPECT_EQ("12345678", PaddedPeriodText("12345678"));
}

}  // namespace
