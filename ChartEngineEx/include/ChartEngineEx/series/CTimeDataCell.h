#pragma once
// CTimeDataCell: the time axis of a chart, one slot per bar, in the slot order of every series
// bound to it (CDataCell).
//
// Slots and values:
// - Time kinds: 0 ticks, 1 intraday bars, 2 days, 3 weeks, 4 months. The time array holds
//   HHMMSS for kinds 0 and 1, YYYYMMDD for kinds 2 and 3 and YYYYMM for kind 4; the date array
//   (kinds 0 and 1, when the caller supplies dates) YYYYMMDD.
// - Arrays run newest first. Index 0 is the first reserved empty future slot (a feed blank);
//   the newest bar stands at the index equal to the current feed-blank count; higher indexes are
//   older bars. 99999999 marks an empty slot. 199900 and 999900 stand for a slot without a time
//   of day: they are never converted to seconds, always count as a change of bar and searches
//   skip them.
// - The term is the bar length in seconds.
//
// Real time, as the chart window drives it: CalcuTimeNeed (or CalcuDayNeed, CalcuWeekNeed,
// CalcuMonthNeed) tells how many bars a new time needs; for a positive answer the window opens
// one bar in every series (CDataCell::SetRealData) and then here (AddRealTime / AddRealDay).
// A new bar takes the blank next to the newest bar; with no blank left the arrays are moved
// first: shifted by the total feed-blank count within their length (SetFeedBlank, the oldest
// bars drop off) or grown by it (SetFeedBlankEx, when the chart options ask for history
// growth). The series cells move their arrays by the same rule, so every array stays in step.
//
// The axis owns its arrays and its label drawer (CTimeDrawerEx, made by CreateTime).
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/seams/CSearchData.h"
#include "ChartEngineEx/seams/CTimeDrawerEx.h"
#include "ChartEngineEx/series/SlotArray.h"

#pragma GCC visibility push(default)

// Declared inside the exported region: a class's visibility is fixed where it is first
// declared.
class CProperties;

class CTimeDataCell {
public:
    static constexpr int32_t kEmptySlot = 99999999;
    static constexpr int32_t kNoTimeOfDay1 = 199900;
    static constexpr int32_t kNoTimeOfDay2 = 999900;
    // The time the day's last bar carries in bar-end mode: it ends at midnight.
    static constexpr int32_t kDayEnd = 240000;
    enum TimeKind : int32_t { kTick = 0, kIntraday = 1, kDaily = 2, kWeekly = 3, kMonthly = 4 };

    CTimeDataCell() = default;
    // A copy holds its own arrays and no drawer.
    CTimeDataCell(const CTimeDataCell& other);
    // Copies the counts, kind, term and feed-blank fields and the time array, and the date
    // array when the source has one in use.
    CTimeDataCell& operator=(const CTimeDataCell& other);
    virtual ~CTimeDataCell();

    // Frees the arrays and the drawer and returns the counts to their first values.
    void Initialize();

    unsigned int AddReference() { return ++m_nReference; }
    unsigned int ReleaseReference() { return m_nReference == 0 ? 0 : --m_nReference; }
    unsigned int GetReference() const { return m_nReference; }

    // Loads the times: with withBlank 1 and count <= total, total slots of which the first
    // total - count are blanks, else count slots. Sets the feed-blank count to the leading
    // blanks and the slot count; returns the slot count.
    int32_t AddData(const int32_t* times, int32_t count, int32_t withBlank, int32_t total);
    // The same for the date array (the feed-blank count is not touched).
    int32_t AddDateData(const int32_t* dates, int32_t count, int32_t withBlank, int32_t total);
    // This axis is its own main range: lack end = last index, lack start = 0.
    void SetBasicLackIndex();

    void SetTotalFeedBlankCnt(int32_t total) { m_nTotalFeedBlankCnt = total; }
    void SetMinTodayBase(int32_t today) { m_lToday = today; }
    // The market's opening and closing times (hhmmss); kept for the chart screen, not drawn.
    void SetMarketTime(int32_t open, int32_t close) {
        m_lMarketOpen = open;
        m_lMarketClose = close;
    }
    int32_t GetMarketOpenTime() const { return m_lMarketOpen; }
    int32_t GetMarketCloseTime() const { return m_lMarketClose; }
    void SetVolumeInfo(void* volume, int32_t id);
    void SetXScale(float xScale, int32_t dispStart, int32_t dispCnt);
    void SetTimeTerm(int32_t term) { m_nTimeTerm = term; }
    void SetTimeKind(int32_t kind) { m_nTimeKind = kind; }
    void SetDateDataUse(int32_t use) { m_bDateData = use; }
    void SetNewestValid(int32_t valid) { m_nNewestValid = valid; }
    void SetMaxValLength(std::string text) { m_strMaxValLength = std::move(text); }
    void SetIndexAddString(std::string text) { m_strIndexAddString = std::move(text); }
    // The number sample and suffix texts the labels of a numbered axis use.
    const std::string& GetMaxValLength() const { return m_strMaxValLength; }
    const std::string& GetIndexAddString() const { return m_strIndexAddString; }

    // Makes the label drawer and binds it to this axis and the chart options.
    void CreateTime();
    // Stores the chart options and passes them to the drawer.
    void SetPropPoint(CProperties* properties);
    // Forwards to the drawer (nothing without one).
    void DrawTime(const platform::ui::Rect& timeRect, platform::ui::DrawingContext* screenDC,
                  platform::ui::DrawingContext* workDC, platform::ui::MemorySurface* bitmap,
                  platform::ui::ColorRef backColor, platform::ui::ColorRef frameColor,
                  platform::ui::ColorRef textColor, std::vector<uint32_t>& timeGridX,
                  platform::ui::DrawingContext* secondDC);

    // Conversions.
    static int32_t ConvertSecUnit(int32_t hhmmss) {
        return (hhmmss / 10000) * 3600 + ((hhmmss % 10000) / 100) * 60 + hhmmss % 100;
    }
    static bool IsNoTimeOfDay(int32_t time) {
        return time == kNoTimeOfDay1 || time == kNoTimeOfDay2;
    }
    // Two-digit years made comparable: months get 190000 / 200000, other values 19000000 /
    // 20000000 added (at or above 8000 / 800000: the 1900s).
    int32_t ConvertY2k(int32_t value) const;
    int32_t GetNextTime(int32_t time, int32_t term, int32_t flag) const;
    // The start time of the bar that time falls into.
    int32_t GetCurTime(int32_t time, int32_t prev, int32_t term, int32_t flag) const;
    // The end of the bar that *time* falls into, the time a bar carries in bar-end mode: a time on
    // a bar boundary belongs to the bar that ends there, and the day's last bar ends at 240000
    // (midnight, 000000, too). A time without a time of day and terms outside one minute to four
    // hours take GetCurTime.
    int32_t GetEndTime(int32_t time, int32_t prev, int32_t term, int32_t flag) const;

    // How many bars a real-time value needs. A tick in the newest bar's minute (most ticks, for
    // bars of a minute or more) is answered here, inline in the caller, without a call into
    // the library.
    int32_t CalcuTimeNeed(int32_t time) { return InNewestMinute(time) ? 0 : TimeNeed(time); }
    int32_t CalcuDayNeed(int32_t date) const;
    int32_t CalcuWeekNeed(int32_t date) const;
    int32_t CalcuMonthNeed(int32_t date) const;

    // Take n new bars (see above); 1 when the arrays were moved, else 0.
    int32_t AddRealTime(int32_t kind, int32_t time, int32_t n, int32_t flag, int32_t term,
                        int32_t targetCount);
    int32_t AddRealDay(int32_t kind, int32_t date, int32_t n, int32_t targetCount);

    // Move the arrays when the blanks are used up; targetCount is the main axis's slot count.
    void SetFeedBlank(int32_t targetCount);
    void SetFeedBlankEx(int32_t targetCount);

    // The first slot whose time (and with useDate, date) matches; -1 if none.
    int32_t GetTimeDataIndex(int32_t time, int32_t date, bool useDate) const;
    // The position (from the oldest bar) of the visible bar holding that moment, or -1. A bar
    // holds the moments from its time up to the next bar's; in bar-end mode those after the
    // bar before it up to its time.
    int32_t GetIndexByTime(int32_t date, int32_t time) const;
    // Whether the axis is a minute axis whose bars carry dates.
    bool IsDatedIntraday() const { return m_nTimeKind == kIntraday && DatesInUse(); }
    // The array position (newest first) of the bar, shown or not, holding a time of the chart's
    // day on a dated minute axis, or -1: the moment is that time on *today* (the date the chart
    // gets with each tick, the main axis's today base), or with none (0) on the newest bar's
    // date; the bars hold moments as GetIndexByTime reads them. So a time finds the bar of its
    // own day across midnight; 000000 of the next day ends the day's last bar in bar-end mode.
    int32_t GetSlotByDayTime(int32_t today, int32_t time) const;
    // Joins another axis's times with this one: 0 equal, -1 this covers the other, -2 the other
    // covers this (its times are taken), -3 joined (or no common slot).
    int32_t MergeTimeData(const CTimeDataCell* other);
    // Where this axis's first and last slots stand in the main axis.
    void CalcuLack(const CTimeDataCell* main);

    void SetEquiVolBuffer();
    void ReleaseEquiVolBuffer();
    // Lays count bars from position start (from the oldest bar) across width pixels in
    // proportion to their volume (99999999 counts as nothing).
    void CaluEquiVolXScale(const int32_t* volume, int32_t start, int32_t count, int32_t width);

    // The data window's time row for a slot, and the data list's time columns.
    void GetSearchInfo(int32_t index, CSearchDataList* rows) const;
    void GetSearchDataList(CSearchDataList* rows) const;

    // The chart screen's entry points (out of line, so the library exports them).
    int32_t GetDataCnt() const;
    int32_t* GetTimeData();
    const int32_t* GetTimeData() const;
    int32_t* GetDateData();
    const int32_t* GetDateData() const;
    int32_t IsDateDataUse() const { return m_bDateData; }
    int32_t GetTimeKind() const { return m_nTimeKind; }
    int32_t GetTimeTerm() const { return m_nTimeTerm; }
    int32_t GetFeedBlankCnt() const { return m_nFeedBlankCnt; }
    int32_t GetTotalFeedBlankCnt() const { return m_nTotalFeedBlankCnt; }
    int32_t GetLackStart() const { return m_nLackStart; }
    int32_t GetLackEnd() const { return m_nLackEnd; }
    int32_t GetLastRealTime() const { return m_lLastRealTime; }
    int32_t GetDayChanged() const { return m_bDayChanged; }
    int32_t GetToday() const { return m_lToday; }
    float GetXScale() const { return m_fXScale; }
    int32_t GetDispStart() const { return m_nDispStart; }
    int32_t GetDispCnt() const { return m_nDispCnt; }
    CProperties* GetProperties() const { return m_pProperties; }
    CTimeDrawerEx* GetTimeDrawer() const { return m_pTimeDrawer.get(); }
    void* GetVolumeInfo() const { return m_pVolumeInfo; }
    int32_t GetVolumeInfoId() const { return m_nVolumeInfoId; }
    // The equi-volume layout, one right and one left edge per slot (null until laid out).
    const int32_t* GetEquiRight() const {
        return m_EquiRight.empty() ? nullptr : m_EquiRight.data();
    }
    const int32_t* GetEquiLeft() const { return m_EquiLeft.empty() ? nullptr : m_EquiLeft.data(); }

private:
    // The test that holds CalcuTimeNeed against the whole rule.
    friend struct RealTimePaths;

    // A tick at or after the newest bar's time within its minute, for bars of a minute or more
    // that start at their time: no new bar, as TimeNeed answers. A time without a time of day
    // (hhmm00) is the first second of its minute, so it never comes after a newest bar of that
    // minute that has a time of day.
    bool InNewestMinute(int32_t time) const {
        if (m_nDataCnt == 0 || m_nTimeTerm < 60 || BarEnd() || m_nFeedBlankCnt < 0 ||
            static_cast<size_t>(m_nFeedBlankCnt) >= m_TimeData.size()) {
            return false;
        }
        const int32_t newest = m_TimeData[static_cast<size_t>(m_nFeedBlankCnt)];
        if (newest == kEmptySlot || IsNoTimeOfDay(newest) || time < newest) {
            return false;
        }
        return static_cast<int64_t>(time) - newest < 100 - newest % 100;
    }
    // The whole rule of CalcuTimeNeed (out of line, and exported for the callers that inline
    // CalcuTimeNeed).
    int32_t TimeNeed(int32_t time);
    bool HistoryGrowth() const {
        return m_pProperties != nullptr && m_pProperties->m_nDataReservedOpt != 0;
    }
    bool BarEnd() const { return m_pProperties != nullptr && m_pProperties->m_nRealMode != 0; }
    bool DatesInUse() const { return m_bDateData != 0 && m_DateData.size() == m_TimeData.size(); }
    // The index of the newest bar, or -1 when the axis holds none.
    int32_t NewestIndex() const {
        return m_nFeedBlankCnt >= 0 && static_cast<size_t>(m_nFeedBlankCnt) < m_TimeData.size()
                   ? m_nFeedBlankCnt
                   : -1;
    }
    void MoveArrays(int32_t targetCount, bool grow);
    // The calendar day before a YYYYMMDD date (the date itself when it is not one).
    static int32_t DayBefore(int32_t date);
    // The array position of the bar holding that moment among slots first (the newest) to last,
    // or -1; a bar older than last bounds the oldest bar searched.
    int32_t SlotHolding(int32_t date, int32_t time, int32_t first, int32_t last) const;
    // A date and time as seconds on one scale across days (a day's 240000 is the next day's
    // 000000).
    static int64_t DayMoment(int32_t date, int32_t time);
    // Whether slot i holds a bar with a date and a time of day.
    bool DatedSlot(size_t i) const;
    // SlotHolding for bars that carry their end.
    int32_t BarEndSlotHolding(int32_t date, int32_t time, int32_t first, int32_t last) const;
    int64_t MomentKey(int32_t index, bool dates) const;

    void* m_pVolumeInfo = nullptr;
    int32_t m_nVolumeInfoId = -1;
    std::vector<int32_t> m_EquiRight;
    std::vector<int32_t> m_EquiLeft;
    int32_t m_nNewestValid = 1;
    CProperties* m_pProperties = nullptr;
    std::unique_ptr<CTimeDrawerEx> m_pTimeDrawer;
    SlotArray m_DateData;
    int32_t m_bDateData = 0;
    int32_t m_lToday = 0;
    int32_t m_lMarketOpen = 90000;
    int32_t m_lMarketClose = 0;
    std::string m_strMaxValLength;
    std::string m_strIndexAddString;
    SlotArray m_TimeData;
    int32_t m_nDataCnt = 0;
    int32_t m_nTimeKind = 0;
    int32_t m_nLackEnd = 0;
    int32_t m_nLackStart = 0;
    int32_t m_lLastRealTime = 0;
    int32_t m_bDayChanged = 0;
    float m_fXScale = 0;
    int32_t m_nDispCnt = 0;
    int32_t m_nDispStart = 0;
    int32_t m_nTotalFeedBlankCnt = 10;
    int32_t m_nFeedBlankCnt = 0;
    int32_t m_nTimeTerm = 60;
    unsigned int m_nReference = 0;
};

#pragma GCC visibility pop
