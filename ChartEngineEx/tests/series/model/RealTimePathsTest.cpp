// The real-time shortcuts against the whole rules: CalcuTimeNeed answers a tick in the newest
// bar's minute inline, and AddGeneralRealData writes the plain update of a started bar inline;
// both must leave a chart exactly as TimeNeed and UpdateNewestBar leave a twin of it, over
// random ticks with bar rolls, gaps of several minutes, midnight, out-of-order ticks, bars
// left empty, replacements, loaded gaps, rewritten bars and the history grown or dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"

// Reaches the whole rules the shortcuts stand in front of (a friend of both classes).
struct RealTimePaths {
    static bool InNewestMinute(const CTimeDataCell& axis, int32_t time) {
        return axis.InNewestMinute(time);
    }
    static int32_t TimeNeed(CTimeDataCell& axis, int32_t time) { return axis.TimeNeed(time); }
    static int32_t UpdateNewestBar(CDataCell& cell, const int32_t* values, int32_t count,
                                   int32_t replace) {
        return cell.UpdateNewestBar(values, count, replace);
    }
};

namespace real_time_paths_test {

constexpr int32_t kGap = 99999999;
constexpr int32_t kLoaded = 40;
constexpr int32_t kBlanks = 5;

// A second of the day later by `seconds`, as hhmmss.
int32_t Later(int32_t hhmmss, int32_t seconds) {
    const int32_t s = ((CTimeDataCell::ConvertSecUnit(hhmmss) + seconds) % 86400 + 86400) % 86400;
    return s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
}

struct Options {
    int32_t term;
    bool growth;
    bool barEnd;
};

// A loaded one-axis chart: a four-price series and a volume series with a few gaps.
struct Chart {
    CProperties options;
    CTimeDataCell axis;
    CDataCell price;
    CDataCell volume;

    explicit Chart(const Options& o) {
        options.m_nDataReservedOpt = o.growth ? 1 : 0;
        options.m_nRealMode = o.barEnd ? 1 : 0;
        const int32_t total = kLoaded + kBlanks;
        std::vector<int32_t> times(kLoaded);
        std::vector<std::vector<int32_t>> ohlc(4, std::vector<int32_t>(kLoaded));
        std::vector<int32_t> volumes(kLoaded);
        for (int32_t i = 0; i < kLoaded; ++i) {
            times[static_cast<size_t>(i)] = Later(232000, -i * o.term);  // newest at 23:20
            const int32_t p = 15000000 + (i % 7) * 300 - 900;
            ohlc[0][static_cast<size_t>(i)] = p;
            ohlc[1][static_cast<size_t>(i)] = i == 3 ? kGap : p + 500;
            ohlc[2][static_cast<size_t>(i)] = i == 3 ? kGap : p - 400;
            ohlc[3][static_cast<size_t>(i)] = p + 100;
            volumes[static_cast<size_t>(i)] = i == 5 ? kGap : i == 6 ? 2147483647 : 10 + i;
        }
        axis.AddData(times.data(), kLoaded, 1, total);
        axis.SetTimeTerm(o.term);
        axis.SetTimeKind(CTimeDataCell::kIntraday);
        axis.SetBasicLackIndex();
        axis.SetPropPoint(&options);
        axis.SetTotalFeedBlankCnt(kBlanks);
        price.SetTimeDataCell(&axis);
        price.SetPropSavePlace(&options);
        for (int32_t a = 0; a < 4; ++a) {
            price.AddData(ohlc[static_cast<size_t>(a)].data(), kLoaded, 0, a, 1, total);
        }
        price.m_nDataArrayCnt = 4;
        price.m_nDataCnt = total;
        price.SetMinMax(total);
        volume.SetDataKind(CDataCell::kVolume);
        volume.SetTimeDataCell(&axis);
        volume.SetPropSavePlace(&options);
        volume.AddData(volumes.data(), kLoaded, 0, 0, 1, total);
        volume.m_nDataArrayCnt = 1;
        volume.m_nDataCnt = total;
        volume.SetMinMax(total);
    }

    void OpenBar(int32_t time, int32_t need) {
        const int32_t target = axis.GetDataCnt();
        price.SetRealData(1, target);
        volume.SetRealData(1, target);
        axis.AddRealTime(CTimeDataCell::kIntraday, time, 1, need > 1 ? 1 : 0, axis.GetTimeTerm(),
                         target);
    }
};

std::vector<int32_t> Slots(const int32_t* data, int32_t count) {
    return data == nullptr ? std::vector<int32_t>{} : std::vector<int32_t>(data, data + count);
}

// Every slot, extreme and flag of a cell, for comparing twins.
std::vector<std::vector<int32_t>> State(CDataCell& cell) {
    std::vector<std::vector<int32_t>> state;
    for (int32_t a = 0; a < CDataCell::kMaxArrays; ++a) {
        state.push_back(Slots(cell.GetData()[a], cell.GetArrayLength(a)));
        state.push_back({cell.m_lMax[static_cast<size_t>(a)], cell.m_lMin[static_cast<size_t>(a)]});
    }
    state.push_back(Slots(cell.GetAvgOpen(), cell.GetArrayLength(0)));
    state.push_back(Slots(cell.GetAvgClose(), cell.GetArrayLength(0)));
    state.push_back({cell.GetRealDataValid(), cell.GetLastDataValid(), cell.GetDataCnt()});
    return state;
}

std::vector<std::vector<int32_t>> State(CTimeDataCell& axis) {
    return {Slots(axis.GetTimeData(), axis.GetDataCnt()),
            {axis.GetFeedBlankCnt(), axis.GetLastRealTime(), axis.GetDayChanged()}};
}

// The first difference of two states, for the failure message.
std::string Difference(const std::vector<std::vector<int32_t>>& a,
                       const std::vector<std::vector<int32_t>>& b) {
    std::ostringstream out;
    for (size_t row = 0; row < a.size() && row < b.size(); ++row) {
        if (a[row] == b[row]) {
            continue;
        }
        out << "row " << row << " of " << a[row].size() << " / " << b[row].size() << " values";
        for (size_t i = 0; i < a[row].size() && i < b[row].size(); ++i) {
            if (a[row][i] != b[row][i]) {
                out << ", first at " << i << ": " << a[row][i] << " / " << b[row][i];
                break;
            }
        }
        return out.str();
    }
    return a.size() == b.size() ? "" : "row counts differ";
}

TEST(RealTimePathsTest, ShortcutsLeaveTheChartAsTheWholeRulesDo) {
    const Options runs[] = {{60, true, false},
                            {60, false, false},
                            {300, true, false},
                            {60, true, true},
                            {30, true, false}};
    for (const Options& o : runs) {
        SCOPED_TRACE(::testing::Message()
                     << "term " << o.term << " growth " << o.growth << " bar end " << o.barEnd);
        Chart fast(o);
        Chart whole(o);
        std::mt19937 random(7u + static_cast<uint32_t>(o.term) + (o.growth ? 100u : 0u) +
                            (o.barEnd ? 1000u : 0u));
        int32_t time = 232030;
        int32_t price = 15000000;
        int32_t timeShortcuts = 0;
        int32_t priceShortcuts = 0;
        for (int32_t step = 0; step < 3000; ++step) {
            const uint32_t draw = random() % 1000;
            if (draw < 700) {
                time = Later(time, static_cast<int32_t>(random() % 4));  // the same second too
            } else if (draw < 900) {
                time = Later(time, 5 + static_cast<int32_t>(random() % 60));
            } else if (draw < 960) {
                time = Later(time, 60 * (2 + static_cast<int32_t>(random() % 5)));  // a gap
            } else if (draw < 985) {
                time = Later(time, -static_cast<int32_t>(random() % 30));  // out of order
            } else if (draw < 990) {
                time = time / 100 * 100 == 199900 ? 999900 : 199900;  // no time of day
            } else {
                time = Later(time / 100 * 100, 60);  // the first second of the next minute
            }
            if (RealTimePaths::InNewestMinute(fast.axis, time)) {
                ++timeShortcuts;
            }
            const int32_t need = fast.axis.CalcuTimeNeed(time);
            ASSERT_EQ(need, RealTimePaths::TimeNeed(whole.axis, time))
                << "time " << time << " step " << step;
            if (need > 0) {
                fast.OpenBar(time, need);
                whole.OpenBar(time, need);
            }
            const uint32_t event = random() % 100;
            if (event < 2) {
                // The chart window marks the newest bar as not yet valid.
                fast.price.m_bLastDataValid = false;
                whole.price.m_bLastDataValid = false;
            } else if (event < 4) {
                // The bar before the newest rewritten: the newest opens at its close.
                const int32_t slot = fast.axis.GetFeedBlankCnt() + 1;
                fast.price.ModifyData(slot, price, price + 800, price - 700, price - 100);
                whole.price.ModifyData(slot, price, price + 800, price - 700, price - 100);
            }
            price += static_cast<int32_t>(random() % 2001) - 1000;
            int32_t values[4] = {price, price, price, price};
            if (random() % 10 == 0) {  // a bar's own open, high and low
                values[0] = price - 200;
                values[1] = price + static_cast<int32_t>(random() % 900);
                values[2] = price - static_cast<int32_t>(random() % 900);
            }
            const int32_t replace = random() % 30 == 0 ? 1 : 0;
            const int32_t newest = fast.axis.GetFeedBlankCnt();
            if (replace == 0 && fast.price.GetRealDataValid() != 0 &&
                fast.price.GetLastDataValid() != 0 && newest >= 0 &&
                fast.price.GetData()[0][newest] != kGap) {
                ++priceShortcuts;
            }
            ASSERT_EQ(fast.price.AddGeneralRealData(values, 4, replace),
                      RealTimePaths::UpdateNewestBar(whole.price, values, 4, replace));
            // Now and then a volume that reaches the cap below the empty-slot marker.
            const int32_t traded =
                random() % 200 == 0 ? 60000000 : 1 + static_cast<int32_t>(random() % 9);
            ASSERT_EQ(fast.volume.AddGeneralRealData(&traded, 1, replace),
                      RealTimePaths::UpdateNewestBar(whole.volume, &traded, 1, replace));
            ASSERT_EQ(Difference(State(fast.axis), State(whole.axis)), "") << "step " << step;
            ASSERT_EQ(Difference(State(fast.price), State(whole.price)), "") << "step " << step;
            ASSERT_EQ(Difference(State(fast.volume), State(whole.volume)), "") << "step " << step;
        }
        // The shortcuts took most ticks (of a longer bar, those in its first minute).
        if (!o.barEnd && o.term >= 60) {
            EXPECT_GT(timeShortcuts, o.term == 60 ? 1500 : 300) << "time shortcuts";
        }
        // (With bar-end times nearly every tick opens a bar here, and a bar's first update is
        // not a plain one.)
        EXPECT_GT(priceShortcuts, o.barEnd ? 50 : 1000) << "price shortcuts";
        if (o.growth) {  // the history grew many times over (else the oldest bars dropped)
            EXPECT_GT(whole.axis.GetDataCnt(), kLoaded + kBlanks + 100);
        }
    }
}

}  // namespace real_time_paths_test
