/*
 * Holds the time axis of a chart as slots that run from newest to oldest: blank slots for coming
 * bars in front, then the bars, with a parallel date array when dates are in use. AddData and
 * AddDateData load it. For live data, TimeNeed or one of the Calcu...Need methods tells how many
 * bars a tick calls for, and AddRealTime or AddRealDay writes them into the blanks from the back
 * forward; MoveArrays makes new blanks when they run out. Other methods find the slot of a moment,
 * merge or align two axes, and work out volume-scaled bar edges.
 */
#include "ChartEngineEx/series/CTimeDataCell.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "ChartEngineEx/records/CProperties.h"
#include "series/model/SlotMoves.h"

namespace time_data_cell_detail {

constexpr int32_t kSecondsPerDay = 86400;

// Wraps into one day before packing, so 86400 gives 0 and -60 becomes 86340, packed as 235900.
int32_t ToHhmmss(int64_t seconds) {
    seconds %= kSecondsPerDay;
    // The remainder of a negative number is negative or zero in C++, so a day is added to bring it
    // into range.
    if (seconds < 0) {
        seconds += kSecondsPerDay;
    }
    const int64_t hours = seconds / 3600;
    const int64_t minutes = (seconds % 3600) / 60;
    return static_cast<int32_t>(hours * 10000 + minutes * 100 + seconds % 60);
}

// A packed YYYYMMDD (or YYYYMM, the first of the month) as a calendar day; nullopt when it is
// not a valid date.
std::optional<std::chrono::sys_days> CalendarDay(int32_t packed) {
    if (packed <= 0) {
        return std::nullopt;
    }
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 1;
    // Below seven digits the number is read as year and month: 202403 gives 1 March 2024, while
    // 20240315 splits into 2024, 3 and 15.
    if (packed < 1000000) {
        year = packed / 100;
        month = packed % 100;
    } else {
        year = packed / 10000;
        month = (packed / 100) % 100;
        day = packed % 100;
    }
    if (year < 100 || year > 9999) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Refuses days the calendar lacks, such as 20230229, before the conversion to a day count.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date};
}

// The Monday that starts the week of a day.
std::chrono::sys_days WeekStart(std::chrono::sys_days day) {
    const std::chrono::weekday weekday{day};
    // The difference of two weekdays counts round the week from 0 to 6, so a Sunday goes back six
    // days and a Monday stays.
    return day - (weekday - std::chrono::Monday);
}

// The reverse of CalendarDay for a full date: 5 March 2024 gives 20240305.
int32_t Packed(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    return static_cast<int32_t>(date.year()) * 10000 +
           static_cast<int32_t>(static_cast<unsigned>(date.month())) * 100 +
           static_cast<int32_t>(static_cast<unsigned>(date.day()));
}

}  // namespace time_data_cell_detail

// The time drawer is left out of the copy, since CreateTime ties a drawer to one axis; the copy
// needs its own CreateTime call before it can draw. The volume and properties pointers are shared
// with the source.
CTimeDataCell::CTimeDataCell(const CTimeDataCell& other)
    : m_pVolumeInfo(other.m_pVolumeInfo),
      m_nVolumeInfoId(other.m_nVolumeInfoId),
      m_EquiRight(other.m_EquiRight),
      m_EquiLeft(other.m_EquiLeft),
      m_nNewestValid(other.m_nNewestValid),
      m_pProperties(other.m_pProperties),
      m_DateData(other.m_DateData),
      m_bDateData(other.m_bDateData),
      m_lToday(other.m_lToday),
      m_strMaxValLength(other.m_strMaxValLength),
      m_strIndexAddString(other.m_strIndexAddString),
      m_TimeData(other.m_TimeData),
      m_nDataCnt(other.m_nDataCnt),
      m_nTimeKind(other.m_nTimeKind),
      m_nLackEnd(other.m_nLackEnd),
      m_nLackStart(other.m_nLackStart),
      m_lLastRealTime(other.m_lLastRealTime),
      m_bDayChanged(other.m_bDayChanged),
      m_fXScale(other.m_fXScale),
      m_nDispCnt(other.m_nDispCnt),
      m_nDispStart(other.m_nDispStart),
      m_nTotalFeedBlankCnt(other.m_nTotalFeedBlankCnt),
      m_nFeedBlankCnt(other.m_nFeedBlankCnt),
      m_nTimeTerm(other.m_nTimeTerm),
      m_nReference(other.m_nReference) {}

// Takes over less than the copy constructor: the slots, the kind, the term and the blank counts.
// The shown range, lack indexes, properties and drawer stay those of this axis.
CTimeDataCell& CTimeDataCell::operator=(const CTimeDataCell& other) {
    if (this == &other) {
        return *this;
    }
    m_nDataCnt = other.m_nDataCnt;
    m_nTimeKind = other.m_nTimeKind;
    m_nTimeTerm = other.m_nTimeTerm;
    m_nTotalFeedBlankCnt = other.m_nTotalFeedBlankCnt;
    m_nFeedBlankCnt = other.m_nFeedBlankCnt;
    m_TimeData = other.m_TimeData;
    m_bDateData = other.m_bDateData;
    if (other.DatesInUse()) {
        m_DateData = other.m_DateData;
    } else {
        // Dates left from the former data would not match the new time slots, so they go.
        m_DateData.clear();
    }
    return *this;
}

CTimeDataCell::~CTimeDataCell() {
    Initialize();
}

// Back to an axis without slots or drawer. The time kind, the date flag, today's date and the
// properties pointer are kept, so a reload need not set them again.
void CTimeDataCell::Initialize() {
    m_TimeData.clear();
    m_DateData.clear();
    m_pTimeDrawer.reset();
    ReleaseEquiVolBuffer();
    m_nDataCnt = 0;
    // A new chart shows nothing until it is laid out: a volume-by-price series added before
    // then must not take the shown range of the chart this axis held before.
    m_nDispStart = 0;
    m_nDispCnt = 0;
    m_nLackEnd = 0;
    m_nLackStart = 0;
    // The number of blanks MoveArrays works with when it makes room; the term below is in seconds,
    // so one minute.
    m_nTotalFeedBlankCnt = 10;
    m_nFeedBlankCnt = 0;
    m_nTimeTerm = 60;
    m_nReference = 0;
    m_pVolumeInfo = nullptr;
    m_nVolumeInfoId = -1;
}

namespace time_data_cell_detail {

// The slots AddData and AddDateData lay out: leading blanks, then the values.
SlotArray LoadSlots(const int32_t* values, int32_t count, int32_t withBlank, int32_t total,
                    int32_t& blanks) {
    count = std::max(count, 0);
    blanks = 0;
    size_t slots = static_cast<size_t>(count);
    // Pads up to the total when the values fit: 3 values with a total of 10 give 7 blanks, and the
    // values go to slots 7 to 9. More values than the total are loaded without blanks.
    if (withBlank == 1 && count <= total) {
        blanks = total - count;
        slots = static_cast<size_t>(total);
    }
    SlotArray loaded;
    loaded.assign(slots, slot_moves::kEmptySlot);
    // Without values the slots stay empty, but the blank count and the length are the same as with
    // them.
    if (values != nullptr) {
        std::copy_n(values, count, loaded.begin() + blanks);
    }
    return loaded;
}

}  // namespace time_data_cell_detail

// Replaces the time slots; the count kept and returned includes the leading blanks, and
// m_nFeedBlankCnt becomes the index of the newest bar.
int32_t CTimeDataCell::AddData(const int32_t* times, int32_t count, int32_t withBlank,
                               int32_t total) {
    int32_t blanks = 0;
    m_TimeData = time_data_cell_detail::LoadSlots(times, count, withBlank, total, blanks);
    m_nFeedBlankCnt = blanks;
    m_nDataCnt = static_cast<int32_t>(m_TimeData.size());
    return m_nDataCnt;
}

// Leaves the data count and blank count alone, so it must be called with the same count, blank
// flag and total as AddData; otherwise date and time at one index belong to different bars.
int32_t CTimeDataCell::AddDateData(const int32_t* dates, int32_t count, int32_t withBlank,
                                   int32_t total) {
    int32_t blanks = 0;
    m_DateData = time_data_cell_detail::LoadSlots(dates, count, withBlank, total, blanks);
    return static_cast<int32_t>(m_DateData.size());
}

int32_t CTimeDataCell::GetDataCnt() const {
    return m_nDataCnt;
}

// Points into the axis's own slots, so the pointer should not be kept across a call that reloads
// or grows them. An empty axis gives null.
int32_t* CTimeDataCell::GetTimeData() {
    return m_TimeData.empty() ? nullptr : m_TimeData.data();
}

const int32_t* CTimeDataCell::GetTimeData() const {
    return m_TimeData.empty() ? nullptr : m_TimeData.data();
}

int32_t* CTimeDataCell::GetDateData() {
    return m_DateData.empty() ? nullptr : m_DateData.data();
}

const int32_t* CTimeDataCell::GetDateData() const {
    return m_DateData.empty() ? nullptr : m_DateData.data();
}

// Marks this axis as covering the whole range, as the main axis does. MoveArrays called with this
// axis's own count then finds a gap of 0 and takes its equal-length branch.
void CTimeDataCell::SetBasicLackIndex() {
    m_nLackEnd = m_nDataCnt - 1;
    m_nLackStart = 0;
}

void CTimeDataCell::SetVolumeInfo(void* volume, int32_t id) {
    m_pVolumeInfo = volume;
    m_nVolumeInfoId = id;
}

// The shown range counts bars from the oldest one, the opposite way to the slots; GetIndexByTime
// converts between the two.
void CTimeDataCell::SetXScale(float xScale, int32_t dispStart, int32_t dispCnt) {
    m_fXScale = xScale;
    m_nDispStart = dispStart;
    m_nDispCnt = dispCnt;
}

void CTimeDataCell::CreateTime() {
    m_pTimeDrawer = MakeTimeDrawer();
    // The drawer is handed the address of this axis, so it must not be used after the axis is
    // gone.
    m_pTimeDrawer->SetTimeDataCell(this);
    m_pTimeDrawer->SetPropPoint(m_pProperties);
}

void CTimeDataCell::SetPropPoint(CProperties* properties) {
    m_pProperties = properties;
    // A drawer that exists already has to be told of the new properties; one made later gets them
    // in CreateTime.
    if (m_pTimeDrawer) {
        m_pTimeDrawer->SetPropPoint(properties);
    }
}

void CTimeDataCell::DrawTime(const platform::ui::Rect& timeRect,
                             platform::ui::DrawingContext* screenDC,
                             platform::ui::DrawingContext* workDC,
                             platform::ui::MemorySurface* bitmap, platform::ui::ColorRef backColor,
                             platform::ui::ColorRef frameColor, platform::ui::ColorRef textColor,
                             std::vector<uint32_t>& timeGridX,
                             platform::ui::DrawingContext* secondDC) {
    // Before CreateTime nothing is drawn and timeGridX is left as it came.
    if (m_pTimeDrawer) {
        m_pTimeDrawer->DrawTime(timeRect, screenDC, workDC, bitmap, backColor, frameColor,
                                textColor, timeGridX, secondDC);
    }
}

// Puts the century in front of a two-digit year, with 80 as the turning point. In the monthly kind
// 9912 becomes 199912 and 103 becomes 200103; otherwise 991231 becomes 19991231 and 240315 becomes
// 20240315. Times of day pass through here too for the merge keys, and as they lie below 800000
// they get the same offset and keep their order.
int32_t CTimeDataCell::ConvertY2k(int32_t value) const {
    if (m_nTimeKind == kMonthly) {
        return value + (value >= 8000 ? 190000 : 200000);
    }
    // 99999999 stays above every converted value, so an empty slot stays the newest.
    const int64_t converted = static_cast<int64_t>(value) + (value >= 800000 ? 19000000 : 20000000);
    // The sum is made in 64 bits and cut at the int32 maximum, so a very large value cannot
    // overflow.
    return static_cast<int32_t>(std::min<int64_t>(converted, 2147483647));
}

// With a usable previous time and flag 0, the result is that time plus the term: 235900 plus 60
// seconds wraps to 0. Otherwise the last real time is rounded down to the term, so 093047 with a
// term of 60 gives 093000. A last real time that is no time of day is returned as it is in both
// cases.
int32_t CTimeDataCell::GetNextTime(int32_t time, int32_t term, int32_t flag) const {
    if (!IsNoTimeOfDay(time) && flag == 0) {
        if (IsNoTimeOfDay(m_lLastRealTime)) {
            return m_lLastRealTime;
        }
        return time_data_cell_detail::ToHhmmss(static_cast<int64_t>(ConvertSecUnit(time)) + term);
    }
    // The test of the term also keeps the remainder below from dividing by zero.
    if (IsNoTimeOfDay(m_lLastRealTime) || term <= 0) {
        return m_lLastRealTime;
    }
    const int32_t seconds = ConvertSecUnit(m_lLastRealTime);
    return time_data_cell_detail::ToHhmmss(seconds - seconds % term);
}

// Gives the start of the bar that holds a time. Terms outside one minute to four hours, and ticks
// without a time of day, are left to GetNextTime, which steps from the previous bar instead.
int32_t CTimeDataCell::GetCurTime(int32_t time, int32_t prev, int32_t term, int32_t flag) const {
    if (IsNoTimeOfDay(time) || term > 14400 || term < 60) {
        return GetNextTime(prev, term, flag);
    }
    if (term > 3600) {
        // Bars longer than an hour start at multiples of the term counted from midnight.
        const int32_t seconds = ConvertSecUnit(time);
        // With a term of 7200, 093000 is 34200 seconds, and taking off the remainder 5400 gives
        // 080000.
        return time_data_cell_detail::ToHhmmss(seconds - seconds % term);
    }
    if (term == 3600) {
        return (time / 10000) * 10000;
    }
    const int32_t step = term / 60;
    const int32_t minutes = (time % 10000) / 100;
    // Minutes are rounded within their hour: 093747 with a term of 300 has step 5, so 37 becomes
    // 35 and the result is 093500. A step that does not divide 60 starts afresh at the full hour.
    return (time / 10000) * 10000 + (minutes - minutes % step) * 100;
}

// Gives the end of the bar that holds a time: 093747 with a term of 300 starts at 093500 and ends
// at 094000. Where GetCurTime falls back on GetNextTime, that answer is returned without adding
// the term.
int32_t CTimeDataCell::GetEndTime(int32_t time, int32_t prev, int32_t term, int32_t flag) const {
    const int32_t start = GetCurTime(time, prev, term, flag);
    if (IsNoTimeOfDay(time) || term > 14400 || term < 60) {
        return start;
    }
    const int32_t startSeconds = ConvertSecUnit(start);
    // A time right on a boundary closes the bar before it, so 093500 is its own end and does not
    // move on to 094000.
    if (ConvertSecUnit(time) == startSeconds) {
        // Midnight itself ends the day's last bar.
        return startSeconds == 0 ? kDayEnd : start;
    }
    // Not wrapped to 000000: against a newest bar of 000000 TimeNeed would read the day's later
    // times as a day's worth of bars after it.
    const int32_t end = std::min(startSeconds + term, time_data_cell_detail::kSecondsPerDay);
    return end / 3600 * 10000 + end / 60 % 60 * 100 + end % 60;
}

// Tells how many new bars a tick needs: 0 when it falls into the newest bar, 2 when there is no
// bar yet, -1 when the term is not positive. It also records the tick's time in some branches and
// marks a change of day for MoveArrays.
int32_t CTimeDataCell::TimeNeed(int32_t time) {
    const int32_t newestIndex = NewestIndex();
    if (m_nDataCnt == 0 || newestIndex < 0) {
        m_lLastRealTime = time;
        return 2;
    }
    if (m_nTimeTerm <= 0) {
        return -1;
    }
    const int32_t newest = m_TimeData[static_cast<size_t>(newestIndex)];
    // A newest bar without a time of day gives nothing to measure from: a tick that also lacks one
    // stays in that bar, a tick with a real time opens one.
    if (IsNoTimeOfDay(newest) || newest == kEmptySlot) {
        if (IsNoTimeOfDay(time)) {
            return 0;
        }
        m_lLastRealTime = time;
        return 1;
    }
    if (IsNoTimeOfDay(time)) {
        m_lLastRealTime = time;
        return 1;
    }
    // Most ticks come in the newest bar's minute: less than a minute after it, so no new bar
    // for bars of a minute or more.
    if (!BarEnd() && m_nTimeTerm >= 60 && time >= newest && time / 100 == newest / 100) {
        return 0;
    }
    int32_t difference = ConvertSecUnit(time) - ConvertSecUnit(newest);
    // A time earlier in the day than the newest bar came after midnight.
    const bool pastMidnight = newest > time;
    int32_t need = 0;
    if (BarEnd()) {
        // A bar's time is its end here: a time less than a term before it still falls into it.
        if (pastMidnight && -difference >= m_nTimeTerm) {
            difference += time_data_cell_detail::kSecondsPerDay;
            // The day changes with the first tick after midnight: a tick at 00:00:00 is the end
            // of the day's last bar (240000), which belongs to the day before.
            if (ConvertSecUnit(time) != 0) {
                m_bDayChanged = 1;
            }
        }
        // An end belongs to its own bar, hence the minus one. With a newest end of 093500 and a
        // term of 300, a tick at 094000 gives 299 / 300 + 1 = 1, and one at 094001 gives 2.
        need = difference <= 0 ? 0 : (difference - 1) / m_nTimeTerm + 1;
    } else if (pastMidnight) {
        // A tick at 00:00:00 after a 23:59:00 bar opens the next bar, as a tick at any other
        // bar start does.
        if (difference + time_data_cell_detail::kSecondsPerDay < m_nTimeTerm) {
            return 0;
        }
        m_lLastRealTime = time;
        m_bDayChanged = 1;
        // One bar is asked for here, however long the gap over midnight was.
        return 1;
    } else if (difference < m_nTimeTerm) {
        need = 0;  // most ticks fall into the newest bar: no division
    } else {
        // Whole terms passed since the newest bar's start: from 090000 to 090310 with a term of 60
        // is 190 / 60 = 3.
        need = difference / m_nTimeTerm;
    }
    if (need > 1) {
        m_lLastRealTime = time;
    }
    return need;
}

// Counts calendar days from the newest bar to the date, weekends included: 20240301 to 20240304
// gives 3. A newest bar without a readable date gives 1; an unreadable date, or one not later than
// the newest bar, gives -1.
int32_t CTimeDataCell::CalcuDayNeed(int32_t date) const {
    const int32_t newestIndex = NewestIndex();
    const auto newest =
        newestIndex < 0
            ? std::nullopt
            : time_data_cell_detail::CalendarDay(m_TimeData[static_cast<size_t>(newestIndex)]);
    if (!newest) {
        return 1;
    }
    const auto target = time_data_cell_detail::CalendarDay(date);
    if (!target || *target <= *newest) {
        return -1;
    }
    return static_cast<int32_t>((*target - *newest).count());
}

// Answers 1 for a later week and -1 otherwise, however many weeks lie between. 20241230 and
// 20250103 share the Monday 20241230, so they need no new bar.
int32_t CTimeDataCell::CalcuWeekNeed(int32_t date) const {
    const int32_t newestIndex = NewestIndex();
    const auto newest =
        newestIndex < 0
            ? std::nullopt
            : time_data_cell_detail::CalendarDay(m_TimeData[static_cast<size_t>(newestIndex)]);
    if (!newest) {
        return 1;
    }
    // Weeks start on Monday and are compared by that Monday's date, so a week that runs over
    // New Year is one week.
    const auto target = time_data_cell_detail::CalendarDay(date);
    return target && time_data_cell_detail::WeekStart(*target) >
                         time_data_cell_detail::WeekStart(*newest)
               ? 1
               : -1;
}

int32_t CTimeDataCell::CalcuMonthNeed(int32_t date) const {
    const int32_t newestIndex = NewestIndex();
    const auto newest =
        newestIndex < 0
            ? std::nullopt
            : time_data_cell_detail::CalendarDay(m_TimeData[static_cast<size_t>(newestIndex)]);
    if (!newest) {
        return 1;
    }
    const auto target = time_data_cell_detail::CalendarDay(date);
    if (!target) {
        return -1;
    }
    const auto month = [](std::chrono::sys_days day) {
        // Cutting off the day leaves year and month, which compare rightly across years: 202501 is
        // above 202412. A newest value stored as 202412 is read as its first day and gives the
        // same number.
        return time_data_cell_detail::Packed(day) / 100;
    };
    return month(*target) > month(*newest) ? 1 : -1;
}

// Writes n bars in front of the newest one, using up a feed blank for each. The result is 1 when
// MoveArrays had to make room, which means slot indexes held from before no longer fit.
int32_t CTimeDataCell::AddRealTime(int32_t kind, int32_t time, int32_t n, int32_t flag,
                                   int32_t term, int32_t targetCount) {
    if (m_TimeData.empty() || n < 1) {
        return 0;
    }
    int32_t moved = 0;
    for (int32_t bar = 0; bar < n; ++bar) {
        // Room is made before the write, because the slot index below comes from decrementing this
        // count.
        if (m_nFeedBlankCnt <= 0) {
            MoveArrays(targetCount, HistoryGrowth());
            moved = 1;
            if (m_nFeedBlankCnt <= 0 || static_cast<size_t>(m_nFeedBlankCnt) > m_TimeData.size()) {
                break;  // no room was made (a total of 0 blanks)
            }
        }
        const size_t newest = static_cast<size_t>(m_nFeedBlankCnt);
        // Read afresh for each bar, since a tick without a time of day gets its bar time by
        // stepping from this one.
        const int32_t previous = newest < m_TimeData.size() ? m_TimeData[newest] : kEmptySlot;
        // In bar-end mode a bar carries its end, as TimeNeed reads the newest bar's time.
        int32_t stored = time;
        if (kind == kIntraday) {
            stored = BarEnd() ? GetEndTime(time, previous, term, flag)
                              : GetCurTime(time, previous, term, flag);
        }
        // The blank count is also the index of the newest bar, so after the decrement it names the
        // last blank: with 10 blanks the newest bar is at 10 and the new one goes to 9.
        --m_nFeedBlankCnt;
        m_TimeData[static_cast<size_t>(m_nFeedBlankCnt)] = stored;
        if (DatesInUse()) {
            m_DateData[static_cast<size_t>(m_nFeedBlankCnt)] =
                stored == kDayEnd && ConvertSecUnit(time) == 0 ? DayBefore(m_lToday) : m_lToday;
        }
    }
    return moved;
}

int32_t CTimeDataCell::DayBefore(int32_t date) {
    // A tick at 00:00:00 comes with the new day's date but opens the bar that ends the day
    // before.
    const auto day = time_data_cell_detail::CalendarDay(date);
    // 20240301 gives 20240229. A year-and-month value or an unreadable date comes back unchanged.
    return day && date >= 1000000 ? time_data_cell_detail::Packed(*day - std::chrono::days{1})
                                  : date;
}

// Works through the blanks as AddRealTime does, but stores the given date as it is, without
// rounding to a term.
int32_t CTimeDataCell::AddRealDay(int32_t kind, int32_t date, int32_t n, int32_t targetCount) {
    (void)kind;
    if (m_TimeData.empty() || n < 1) {
        return 0;
    }
    int32_t moved = 0;
    for (int32_t bar = 0; bar < n; ++bar) {
        if (m_nFeedBlankCnt <= 0) {
            MoveArrays(targetCount, HistoryGrowth());
            moved = 1;
            if (m_nFeedBlankCnt <= 0 || static_cast<size_t>(m_nFeedBlankCnt) > m_TimeData.size()) {
                break;
            }
        }
        --m_nFeedBlankCnt;
        m_TimeData[static_cast<size_t>(m_nFeedBlankCnt)] = date;
        if (DatesInUse()) {
            m_DateData[static_cast<size_t>(m_nFeedBlankCnt)] = m_lToday;
        }
    }
    return moved;
}

// On an axis as long as the main one the length stays the same, so the move toward the old end
// pushes out the oldest slots. SetFeedBlankEx grows the array there and keeps them.
void CTimeDataCell::SetFeedBlank(int32_t targetCount) {
    MoveArrays(targetCount, false);
}

void CTimeDataCell::SetFeedBlankEx(int32_t targetCount) {
    MoveArrays(targetCount, true);
}

// Makes blanks at the new end of the axis. Dates move by the same amount as times, which keeps the
// two arrays matched index by index.
void CTimeDataCell::MoveArrays(int32_t targetCount, bool grow) {
    const int32_t total = std::max(m_nTotalFeedBlankCnt, 0);
    // The number of slots of the target length beyond this axis's last one: a target of 300 with
    // m_nLackEnd at 249 gives 50.
    const int32_t g = targetCount - m_nLackEnd - 1;
    const bool dates = DatesInUse();
    // Blank slots in front after the move: the feed blanks are at most these, so a new bar
    // never lands on an old value.
    int32_t blanks = total;
    if (g <= 0) {
        // The main axis (or one as long): shift within the length, or grow by the total.
        if (grow) {
            m_TimeData.GrowFront(static_cast<size_t>(total), kEmptySlot);
            if (dates) {
                m_DateData.GrowFront(static_cast<size_t>(total), kEmptySlot);
            }
            // Growing changes the length, so the count and the lack end must follow; the shift in
            // the other branch leaves both valid.
            m_nDataCnt = static_cast<int32_t>(m_TimeData.size());
            m_nLackEnd = m_nDataCnt - 1;
        } else {
            m_TimeData.ShiftTowardOld(static_cast<size_t>(total), kEmptySlot);
            if (dates) {
                m_DateData.ShiftTowardOld(static_cast<size_t>(total), kEmptySlot);
            }
        }
    } else {
        // An axis shorter than the main one: grown, the old values at the new end.
        const int32_t extra =
            std::max(m_nLackStart, 0) + slot_moves::ShortAxisGrowth(g, total, grow);
        blanks = extra;
        const size_t added = static_cast<size_t>(std::max(extra, 0));
        m_TimeData.GrowFront(added, kEmptySlot);
        if (dates) {
            m_DateData.GrowFront(added, kEmptySlot);
        }
        m_nDataCnt = static_cast<int32_t>(m_TimeData.size());
        // The grown axis is now treated as running from the first slot to its own last one,
        // without a gap in front.
        m_nLackEnd = m_nDataCnt - 1;
        m_nLackStart = 0;
    }
    // Cut to the blanks really made and to the length of the axis, so that the count stays a
    // usable slot index for the next bar.
    m_nFeedBlankCnt = std::min({total, blanks, m_nDataCnt});
    if (dates && m_bDayChanged != 0) {
        if (!m_DateData.empty() && m_DateData[0] != kEmptySlot) {
            if (const auto day = time_data_cell_detail::CalendarDay(m_DateData[0])) {
                m_DateData[0] = time_data_cell_detail::Packed(*day + std::chrono::days{1});
            }
        }
        // The mark from TimeNeed is used up by one move, so a later move does not advance a date
        // again.
        m_bDayChanged = 0;
    }
}

// Searches from the newest slot. Without dates the same time on several days gives the newest of
// them; with dates both values must match.
int32_t CTimeDataCell::GetTimeDataIndex(int32_t time, int32_t date, bool useDate) const {
    const bool dates = useDate && DatesInUse();
    for (size_t i = 0; i < m_TimeData.size(); ++i) {
        if (m_TimeData[i] == time && (!dates || m_DateData[i] == date)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Searches the shown range and answers with a position counted from the oldest bar. With 100
// slots, a start of 20 and 30 shown, slots 50 to 79 are searched, and a hit in slot 60 gives
// position 39.
int32_t CTimeDataCell::GetIndexByTime(int32_t date, int32_t time) const {
    const int32_t first = std::max(m_nDataCnt - m_nDispStart - m_nDispCnt, 0);
    const int32_t last =
        std::min(m_nDataCnt - m_nDispStart - 1, static_cast<int32_t>(m_TimeData.size()) - 1);
    const int32_t slot = SlotHolding(date, time, first, last);
    return slot < 0 ? -1 : m_nDataCnt - slot - 1;
}

// Searches the whole axis and returns a slot index, not a position as GetIndexByTime does. A date
// of 0 or less stands for the newest bar's own date.
int32_t CTimeDataCell::GetSlotByDayTime(int32_t today, int32_t time) const {
    if (!IsDatedIntraday()) {
        return -1;
    }
    const int32_t newest = NewestIndex();
    const int32_t date = today > 0     ? today
                         : newest >= 0 ? m_DateData[static_cast<size_t>(newest)]
                                       : 0;
    return SlotHolding(date, time, 0, static_cast<int32_t>(m_TimeData.size()) - 1);
}

// Finds the bar that covers a moment within a range of slots, going from newest to oldest. The
// range must lie inside the arrays, since the slots are read without a further check.
int32_t CTimeDataCell::SlotHolding(int32_t date, int32_t time, int32_t first, int32_t last) const {
    if (m_nTimeKind == kTick) {
        return -1;
    }
    bool firstValid = true;
    if (m_nTimeKind == kIntraday) {
        if (!DatesInUse()) {
            return -1;
        }
        if (BarEnd()) {
            return BarEndSlotHolding(date, time, first, last);
        }
        const int64_t wanted = DayMoment(date, time);
        for (int32_t i = first; i <= last; ++i) {
            if (!DatedSlot(static_cast<size_t>(i))) {
                continue;
            }
            const int64_t start =
                DayMoment(m_DateData[static_cast<size_t>(i)], m_TimeData[static_cast<size_t>(i)]);
            // The newest bar holds one term; a later moment has no bar yet.
            if (firstValid) {
                firstValid = false;
                // With a newest bar at 093000 and a term of 300, 093459 still belongs to it, while
                // 093500 has no bar.
                if (wanted >= start + m_nTimeTerm) {
                    return -1;
                }
            }
            if (start <= wanted) {
                return i;
            }
        }
        return -1;
    }
    for (int32_t i = first; i <= last; ++i) {
        const int32_t slotDate = m_TimeData[static_cast<size_t>(i)];
        if (slotDate == kEmptySlot || slotDate == kNoTimeOfDay1) {
            continue;
        }
        if (firstValid) {
            firstValid = false;
            // In the daily kind a date after the newest bar has no bar. The other kinds that reach
            // this loop go on, and the newest bar takes the later date.
            if (m_nTimeKind == kDaily && slotDate < date) {
                return -1;
            }
        }
        // A date that falls between two bars goes to the older one: with bars at 20240304 and
        // 20240301, a search for 20240302 finds the latter.
        if (slotDate <= date) {
            return i;
        }
    }
    return -1;
}

int64_t CTimeDataCell::DayMoment(int32_t date, int32_t time) {
    // Seconds on one scale across days, so that a day's 240000 is the next day's 000000.
    const auto calendar = time_data_cell_detail::CalendarDay(date);
    // A date that is no calendar day counts by its raw number, so it still gives a moment; eight
    // digits times the seconds of a day need the 64 bits.
    const int64_t days = calendar ? calendar->time_since_epoch().count() : date;
    return days * time_data_cell_detail::kSecondsPerDay + ConvertSecUnit(time);
}

// Tells whether a slot has both a date and a time of day, so that blanks and bars without a time
// stay out of the comparisons. Dates must be in use, as both arrays are read at the index.
bool CTimeDataCell::DatedSlot(size_t i) const {
    const int32_t slotDate = m_DateData[i];
    const int32_t slotTime = m_TimeData[i];
    return slotDate != kEmptySlot && slotDate != kNoTimeOfDay1 && slotTime != kEmptySlot &&
           !IsNoTimeOfDay(slotTime);
}

// With bars that end at 094000, 093500 and 093000, a moment of 093700 gives the 094000 bar,
// because the next end lies before it. A moment of exactly 093500 gives the bar that ends there,
// and 094100 gives -1.
int32_t CTimeDataCell::BarEndSlotHolding(int32_t date, int32_t time, int32_t first,
                                         int32_t last) const {
    const int64_t wanted = DayMoment(date, time);
    // Newest first: the holder is the oldest bar seen that ends at or after the moment; the
    // first bar that ends before it closes the search.
    int32_t holder = -1;
    int64_t holderEnd = 0;
    for (int32_t i = first; i <= last; ++i) {
        if (!DatedSlot(static_cast<size_t>(i))) {
            continue;
        }
        const int64_t end =
            DayMoment(m_DateData[static_cast<size_t>(i)], m_TimeData[static_cast<size_t>(i)]);
        if (end < wanted) {
            return holder;
        }
        holder = i;
        holderEnd = end;
    }
    if (holder < 0) {
        return -1;
    }
    // The oldest bar searched: the bar before it, searched or not, or else its term, bounds it.
    for (size_t i = static_cast<size_t>(last) + 1; i < m_TimeData.size(); ++i) {
        if (DatedSlot(i)) {
            return DayMoment(m_DateData[i], m_TimeData[i]) < wanted ? holder : -1;
        }
    }
    // Without an older bar the term sets the start: an end of 093500 with a term of 300 covers
    // moments after 093000, that moment itself excluded.
    return wanted > holderEnd - m_nTimeTerm ? holder : -1;
}

// Makes one number in which the date outweighs the time, so two slots compare in a single step:
// date 240315 and time 93000 give 2024031520093000.
int64_t CTimeDataCell::MomentKey(int32_t index, bool dates) const {
    const int64_t time = ConvertY2k(m_TimeData[static_cast<size_t>(index)]);
    if (!dates) {
        return time;
    }
    return static_cast<int64_t>(ConvertY2k(m_DateData[static_cast<size_t>(index)])) * 100000000 +
           time;
}

// Joins another axis into this one by comparing their newest and oldest keys. Returns 0 when
// nothing differs, -1 when the other adds nothing, -2 when the other's slots were taken over, and
// -3 when each axis reaches past the other at one end.
int32_t CTimeDataCell::MergeTimeData(const CTimeDataCell* other) {
    if (other == nullptr || other->m_TimeData.empty()) {
        return m_TimeData.empty() ? 0 : -1;
    }
    const bool dates = DatesInUse() && other->DatesInUse();
    const auto takeOther = [this, other, dates] {
        m_TimeData = other->m_TimeData;
        if (dates) {
            m_DateData = other->m_DateData;
        }
        m_nDataCnt = static_cast<int32_t>(m_TimeData.size());
        // The lack indexes belong to the slots taken over, so they come along with them.
        m_nLackEnd = other->m_nLackEnd;
        m_nLackStart = other->m_nLackStart;
        return -2;
    };
    if (m_TimeData.empty()) {
        return takeOther();
    }
    const int32_t count = static_cast<int32_t>(m_TimeData.size());
    const int32_t otherCount = static_cast<int32_t>(other->m_TimeData.size());
    // Keys of both axes are made by this axis's rule (its time kind).
    const auto otherKey = [this, other, dates](int32_t index) {
        const int64_t time = ConvertY2k(other->m_TimeData[static_cast<size_t>(index)]);
        if (!dates) {
            return time;
        }
        return static_cast<int64_t>(ConvertY2k(other->m_DateData[static_cast<size_t>(index)])) *
                   100000000 +
               time;
    };
    const int64_t first = MomentKey(0, dates);
    const int64_t last = MomentKey(count - 1, dates);
    const int64_t otherFirst = otherKey(0);
    const int64_t otherLast = otherKey(otherCount - 1);
    // The same ends and the same count are taken as the same axis; the slots between are not
    // compared.
    if (first == otherFirst && count == otherCount && last == otherLast) {
        return 0;
    }
    // Slot 0 is the newest, so a first key at or above the other's and a last key at or below it
    // mean that the other lies within this axis.
    if (first >= otherFirst && last <= otherLast) {
        return -1;
    }
    // newer[0 .. slot-1] ahead of all of older, where slot is newer's slot equal to older's
    // first value.
    const auto join = [this, dates](const SlotArray& newerTimes, const SlotArray& newerDates,
                                    int32_t slot, const SlotArray& olderTimes,
                                    const SlotArray& olderDates) {
        // Both joined arrays are built in full before they are stored, so the inputs may be this
        // axis's own arrays.
        std::vector<int32_t> times(newerTimes.begin(), newerTimes.begin() + slot);
        times.insert(times.end(), olderTimes.begin(), olderTimes.end());
        if (dates) {
            std::vector<int32_t> joined(newerDates.begin(), newerDates.begin() + slot);
            joined.insert(joined.end(), olderDates.begin(), olderDates.end());
            m_DateData = SlotArray(std::move(joined));
        }
        m_TimeData = SlotArray(std::move(times));
        m_nDataCnt = static_cast<int32_t>(m_TimeData.size());
        m_nLackEnd = m_nDataCnt - 1;
        m_nLackStart = 0;
        return -3;
    };
    // This axis is newer at both ends. With own keys 9, 8, 7, 6 and other keys 7, 6, 5, 4 the
    // match is in slot 2, and the result is 9, 8 followed by 7, 6, 5, 4.
    if (first > otherFirst && last > otherLast) {
        for (int32_t slot = 0; slot < count; ++slot) {
            if (MomentKey(slot, dates) == otherFirst) {
                return join(m_TimeData, m_DateData, slot, other->m_TimeData, other->m_DateData);
            }
        }
        return -3;
    }
    if (otherFirst > first && last < otherLast) {
        for (int32_t slot = 0; slot < otherCount; ++slot) {
            if (otherKey(slot) == first) {
                const SlotArray times = m_TimeData;
                const SlotArray ownDates = m_DateData;
                return join(other->m_TimeData, other->m_DateData, slot, times, ownDates);
            }
        }
        return -3;
    }
    // What is left is the other axis covering this one at both ends, so it replaces it.
    return takeOther();
}

// Finds where this axis's newest and oldest slots sit on the main axis: own 104, 103 on a main
// axis of 105, 104, 103, 102 gives start 1 and end 2. An end without a match stays at -1.
void CTimeDataCell::CalcuLack(const CTimeDataCell* main) {
    if (main == nullptr || main->m_TimeData.empty() || m_TimeData.empty()) {
        m_nLackStart = -1;
        m_nLackEnd = -1;
        return;
    }
    const bool dates = DatesInUse() && main->DatesInUse();
    const size_t last = m_TimeData.size() - 1;
    const auto same = [&](size_t mainIndex, size_t ownIndex) {
        return main->m_TimeData[mainIndex] == m_TimeData[ownIndex] &&
               (!dates || main->m_DateData[mainIndex] == m_DateData[ownIndex]);
    };
    m_nLackStart = -1;
    m_nLackEnd = -1;
    for (size_t i = 0; i < main->m_TimeData.size(); ++i) {
        if (m_nLackStart < 0 && same(i, 0)) {
            m_nLackStart = static_cast<int32_t>(i);
        }
        // The search does not stop at a match, so with repeated times the end is the oldest match,
        // while the start is the newest.
        if (same(i, last)) {
            m_nLackEnd = static_cast<int32_t>(i);
        }
    }
}

void CTimeDataCell::SetEquiVolBuffer() {
    // A negative count is held at 0, as it would turn into a huge size when cast.
    m_EquiRight.assign(static_cast<size_t>(std::max(m_nDataCnt, 0)), kEmptySlot);
    m_EquiLeft.assign(static_cast<size_t>(std::max(m_nDataCnt, 0)), kEmptySlot);
}

void CTimeDataCell::ReleaseEquiVolBuffer() {
    m_EquiRight.clear();
    m_EquiLeft.clear();
}

// Gives bars a width in proportion to their volume: volumes 10, 30 and 60 from old to new on a
// width of 100 get right edges 10, 40 and 100. The volume array is read by slot index, so it must
// be as long as the time slots and run from newest to oldest.
void CTimeDataCell::CaluEquiVolXScale(const int32_t* volume, int32_t start, int32_t count,
                                      int32_t width) {
    if (m_EquiRight.size() != m_TimeData.size() || m_EquiLeft.size() != m_TimeData.size()) {
        SetEquiVolBuffer();
    }
    const int32_t slots = static_cast<int32_t>(m_TimeData.size());
    if (volume == nullptr || start < 0 || start >= slots || count <= 0) {
        return;
    }
    // Positions count from the oldest bar; the window is cut at the newest bar.
    const int32_t newestPosition = slots - 1 - std::max(m_nFeedBlankCnt, 0);
    // Added in 64 bits, as start plus count could pass the int32 range.
    const int64_t requestedEnd = static_cast<int64_t>(start) + count - 1;
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(requestedEnd, newestPosition));
    if (end < start) {
        return;
    }
    const auto indexOf = [slots](int32_t position) {
        return static_cast<size_t>(slots - 1 - position);
    };
    int64_t total = 0;
    for (int32_t position = start; position <= end; ++position) {
        const int32_t value = volume[indexOf(position)];
        if (value != kEmptySlot) {
            total += value;
        }
    }
    // Without volume there is nothing to share out, and the division below would fail.
    if (total == 0) {
        return;
    }
    int64_t span = width;
    const int64_t blanks = requestedEnd - end;
    if (blanks > 0) {
        // The part of the window beyond the newest bar keeps its share of the width: 10 blanks in
        // a window of 100 on a width of 500 leave 450 for the bars.
        span -= blanks * width / count;
    }
    int64_t running = 0;
    int32_t previousRight = 0;
    for (int32_t position = start; position <= end; ++position) {
        const size_t index = indexOf(position);
        // A bar without a volume adds nothing, so its left and right edges are equal.
        if (volume[index] != kEmptySlot) {
            running += volume[index];
        }
        m_EquiLeft[index] = previousRight;
        // Worked out from the running sum instead of adding up widths, so rounding does not pile
        // up and the last right edge is exactly the span.
        m_EquiRight[index] = static_cast<int32_t>(span * running / total);
        previousRight = m_EquiRight[index];
    }
}

// Adds one row with the time under a slot index. An index outside the axis, or too far ahead of
// the newest bar, adds none.
void CTimeDataCell::GetSearchInfo(int32_t index, CSearchDataList* rows) const {
    if (rows == nullptr || m_TimeData.empty()) {
        return;
    }
    int32_t newest = m_nFeedBlankCnt;
    if (m_nNewestValid == 0) {
        ++newest;  // the newest slot holds no finished bar yet
    }
    if (newest < 0 || newest >= static_cast<int32_t>(m_TimeData.size())) {
        return;
    }
    // With an Ichimoku shown, its leading spans reach shift - 1 slots beyond the newest bar.
    int32_t reachAhead = -1;
    if (m_pProperties != nullptr && m_pProperties->m_nIchimokuCnt > 0) {
        reachAhead = m_pProperties->m_nIchimokuShift - 1;
    }
    if (reachAhead >= 0) {
        // With a shift of 26 the reach is 25, so for a newest bar in slot 10 an index of -15 is
        // accepted and -16 is not.
        if (newest - index > reachAhead) {
            return;
        }
    } else if (index < 0) {
        return;
    }
    if (index >= static_cast<int32_t>(m_TimeData.size())) {
        return;
    }
    // Ahead of the newest bar there is no time to show, so that bar's time is used and unit tells
    // how far ahead the index is: newest 10 and index 4 give slot 10 and unit 6.
    const int32_t slot = std::max(index, newest);
    auto row = std::make_unique<CSearchData>();
    row->SetLabel("日付");
    row->timeKind = m_nTimeKind;
    row->value = m_TimeData[static_cast<size_t>(slot)];
    row->unit = index < newest ? newest - index : 0;
    if (m_nTimeKind == kIntraday && DatesInUse()) {
        const int32_t date = m_DateData[static_cast<size_t>(slot)];
        // Month and day go in front of the time of day: 20240315 and 93000 give 315093000, and the
        // date field gets 240315.
        row->value += (date % 10000) * 1000000;
        row->date = date % 1000000;
    }
    rows->push_back(std::move(row));
}

// Adds whole columns instead of a single value: the dates first for an intraday axis that has
// them, then the time slots.
void CTimeDataCell::GetSearchDataList(CSearchDataList* rows) const {
    if (rows == nullptr || m_TimeData.empty()) {
        return;
    }
    const auto column = [this, rows](const char* label, const SlotArray& values) {
        auto row = std::make_unique<CSearchData>();
        row->SetLabel(label);
        row->timeKind = m_nTimeKind;
        // The row points at the axis's own slots, so it must not be read after they are reloaded
        // or grown, or after the axis is gone.
        row->values = values.data();
        row->valueCount = m_nDataCnt;
        row->unit = m_bDateData;
        rows->push_back(std::move(row));
    };
    if (m_nTimeKind == kIntraday && DatesInUse()) {
        column("日付", m_DateData);
    }
    // Tick and intraday axes hold times of day in these slots, the other kinds hold dates, hence
    // the two labels.
    column(m_nTimeKind == kTick || m_nTimeKind == kIntraday ? "時間" : "日付", m_TimeData);
}
