#pragma once
// CDataCell: the numbers of one chart series: a price series (open, high, low, close), a volume
// series, an indicator computed from other series, or the data of a derived chart. Every cell is
// bound to one time axis (CTimeDataCell) and shares its slots index for index.
//
// Values:
// - 32-bit fixed point: the real value times the multiplier, shown with m_nDecimal decimals. A
//   price series carries two digits more than are shown.
// - 99999999 marks a slot without a value in price data (feed blanks, gaps); indicator cells
//   fill their arrays with 2147483647. Searches for extremes skip both (and m_lNoValue when
//   m_bUseNoValue is set) and answer -2147483648 / 2147483647 when nothing is left.
// - Arrays run newest first: index 0 is the first empty future slot, the newest bar stands at
//   the index equal to the axis's feed-blank count, higher indexes are older bars.
// - The last value array of a price or volume series may carry m_nLeadIn older values behind
//   the last bar for calculations that need a warm-up.
//
// Data kinds: 0 price, 1 and 3 volume-like (accumulating within a bar), 2-75 indicators,
// 1005-1012 derived charts, 1013 signal series, 1014 companion series.
//
// Real time, as the chart window drives it: SetRealData opens a bar in every cell (moving the
// arrays in step with the time axis when no feed blank is left), then AddGeneralRealData writes
// each update into the newest bar of its series. After a successful update the cell counts its
// newest bar as updated (m_nRealDataValid, m_bLastDataValid), so the next update extends the
// bar instead of starting it.
//
// Averaged candles: a price series keeps an averaged open and close per slot; every average is
// stored rounded to the nearest display unit (100 stored units, halves away from zero), so the
// rounding of one bar never biases the next.
//
// The cell owns its value, mark and averaged-candle arrays; it owns neither its time axis, nor
// its sources, signal or companion cells, nor the calculation object or the chart options.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ChartEngineEx/calc/CCalculater.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/series/SlotArray.h"

#pragma GCC visibility push(default)

// Declared inside the exported region: a class's visibility is fixed where it is first
// declared.
class CCalculater;
class CProperties;
class CTimeDataCell;

class CDataCell {
public:
    static constexpr int32_t kMaxArrays = 7;
    static constexpr int32_t kEmptySlot = 99999999;
    static constexpr int32_t kNoValue = 2147483647;
    static constexpr int32_t kNothingMax = -2147483647 - 1;
    static constexpr int32_t kNothingMin = 2147483647;
    enum DataKind : int32_t {
        kPrice = 0,
        kVolume = 1,
        kVolumeLike = 3,
        kFibonacci = 8,
        kVolumeByPrice = 21,
        kIchimoku = 31,
        kMaWeave = 37,
        kRci = 72,
        kSignal = 1013,
        kCompanion = 1014,
    };

    CDataCell();
    CDataCell(const CDataCell&) = delete;
    CDataCell& operator=(const CDataCell&) = delete;
    virtual ~CDataCell();

    unsigned int AddReference() { return ++m_nReference; }
    // Never deletes: the chart window deletes the cell when the count comes back to 0.
    unsigned int ReleaseReference() { return m_nReference == 0 ? 0 : --m_nReference; }
    unsigned int GetReference() const { return m_nReference; }

    // Loads value array arrayIndex (0-6): the axis's feed blanks (or, with withBlank 1 and
    // count <= total, total - count blanks) as 99999999, then count + leadIn values. Array 0
    // also makes the four mark arrays; for a price series arrays 0 and 3 also fill the averaged
    // open and close. Returns the slots allocated (0 when refused).
    int32_t AddData(const int32_t* values, int32_t count, int32_t leadIn, int32_t arrayIndex,
                    int32_t withBlank, int32_t total);

    // Opens n new bars ahead of the time axis (see the header comment); targetCount is the main
    // axis's slot count.
    void SetRealData(int32_t n, int32_t targetCount);
    // Writes one update into the newest bar: 1 done, 0 refused (a count other than the number
    // of arrays, an axis kind beyond 4, no room). The plain update of a started bar (most
    // ticks) is written here, inline in the caller, without a call into the library, as
    // UpdateNewestBar writes it.
    int32_t AddGeneralRealData(const int32_t* values, int32_t count, int32_t replace) {
        return ExtendStartedBar(values, count, replace) ? 1
                                                        : UpdateNewestBar(values, count, replace);
    }
    // Rewrites a finished bar of a four-array series: 1 done, 0 refused.
    int32_t ModifyData(int32_t index, int32_t open, int32_t high, int32_t low, int32_t close);
    int32_t ModifyData(int32_t open, int32_t high, int32_t low, int32_t close, int32_t time,
                       int32_t date, bool useDate, bool previous);

    // Move every per-slot array in step with the time axis.
    void SetFeedBlank(int32_t targetCount);
    void SetFeedBlankEx(int32_t targetCount);

    // Raises max to value when higher, else lowers min when lower.
    static void CheckMinMax(int32_t value, int32_t& max, int32_t& min) {
        if (value > max) {
            max = value;
        } else if (value < min) {
            min = value;
        }
    }
    // The stored extremes of the first count slots of every array (the RCI kind: its fixed
    // range).
    void SetMinMax(int32_t count, int32_t unused1 = 0, int32_t unused2 = 0);
    int32_t GetMax(int32_t useRange, int32_t count, int32_t start) const;
    int32_t GetMin(int32_t useRange, int32_t count, int32_t start) const;
    // Both, what GetMax and GetMin answer, reading each array's shown slots once.
    CCalculater::Extremes GetMaxMin(int32_t useRange, int32_t count, int32_t start) const;
    // The least-squares line through count slots from start of the close array: first and last
    // are the line at the oldest and newest slot; the result is the upper band of a mode (1 the
    // largest distance, 2 two standard deviations, 3 two standard errors), 0 for other modes
    // and for count < 1.
    int32_t GetLRTBound(int32_t count, int32_t start, int32_t& first, int32_t& last,
                        int32_t mode) const;

    // Indicators (src/indicators/model/IndicatorCatalogue.cpp). MakeJipyo fills this cell as
    // indicator `kind` (2-75) from src1 (and src2 for the volume kinds): 1 built, 0 refused (a
    // kind without a builder, a source whose array count the kind does not take, a missing
    // source); a refusal leaves the arrays as they were. Called with (-1, null, -1, null) it
    // recomputes from the sources saved by the first build with the current parameters,
    // reusing the arrays (the Ichimoku's leading spans and the MA weave's averages are made
    // anew). Every call ends by refreshing the stored extremes.
    int32_t MakeJipyo(int32_t kind, int32_t srcKey1, CDataCell* src1, int32_t srcKey2,
                      CDataCell* src2);
    // Recomputes an indicator cell after a real-time update of its source(s). When nothing
    // older changed (the same sources, parameters and history, the arrays grown in step with
    // the axis or a feed blank taken) only the newest bar and the bars opened since the last
    // call are computed: a kind whose values read a window of the newest bars from a copy of
    // that window, a kind that carries a state from bar to bar (recursive averages, Wilder
    // smoothing, running totals) from its state after the bar before, both as a build over the
    // whole history gives them. Any other change recomputes the whole history.
    void AddJipyoRealData();
    // Ichimoku (kind 31): the two leading spans for the slots beyond the newest bar; slot k
    // belongs to the bar k slots ahead of the newest (first parameter slots; null before).
    int32_t* GetSpanAhead1() { return m_SpanAhead1.empty() ? nullptr : m_SpanAhead1.data(); }
    int32_t* GetSpanAhead2() { return m_SpanAhead2.empty() ? nullptr : m_SpanAhead2.data(); }
    int32_t GetSpanAheadCnt() const { return static_cast<int32_t>(m_SpanAhead1.size()); }
    // MA weave (kind 37): the averages of the weave, m_nWeaveCnt arrays of m_nDataCnt slots.
    int32_t** GetWeave() { return m_ppWeave.empty() ? nullptr : m_ppWeave.data(); }
    int32_t m_nWeaveCnt = 0;

    // Derived charts (src/derived/model/DerivedSeries.cpp): the series a Renko (1012), Kagi or
    // swing (1010/1011) or zigzag (1009) chart draws, built from the price series src with the
    // walks of ChartEngineEx/derived/DerivedWalks.h. Make* sets the brick size or reversal
    // amount P1 from src's whole range (the zigzag keeps its percentage) and builds; 1 built, 0
    // refused (no source, or one without a close array). ChangeData* rebuilds from the saved
    // source at its current slot count with the current P1 (0 when there is none). MakePf and
    // MakeSamsun only bind the series to src: the point-and-figure and three-line-break charts
    // walk the closes themselves.
    int32_t MakeRenko(CDataCell* src);
    int32_t ChangeDataRenko();
    int32_t MakeKakiSwing(CDataCell* src);
    int32_t ChangeDataKakiSwing();
    int32_t MakeZigZag(CDataCell* src);
    int32_t ChangeDataZigZag();
    int32_t MakePf(CDataCell* src);
    int32_t MakeSamsun(CDataCell* src);
    // The reverse clock (1006): array 0 the moving average of price's closes, array 1 that of
    // volume's first array, both over P1 bars; 0 refused (a missing source or one without bars).
    // ChangeDataRevClock rebuilds both at the price source's current slot count.
    int32_t MakeRevclock(CDataCell* price, CDataCell* volume);
    int32_t ChangeDataRevClock(CDataCell* volume);
    // Volume by price (1005): P1 bands of price's close range with their shares of volume's
    // first array (arrays: upper, lower, share in hundredths of a percent, volume); 0 refused
    // (a missing source, or fewer than 1 band). ChangeDataMeamul rebuilds with the current P1.
    int32_t MakeMaemul(CDataCell* price, CDataCell* volume);
    int32_t ChangeDataMeamul(CDataCell* volume);
    // The close array of a price series (null without one).
    const int32_t* GetCloseData() const;

    DJIPYOPARAM* GetParam();  // out of line: an entry point of the chart screen
    void SetParam(const DJIPYOPARAM& param) { m_Param = param; }
    int32_t CompareParam(const DJIPYOPARAM* param) const;
    int32_t GetMaParam() const;
    void SetCalculater(void* calculater) { m_pCalculater = static_cast<CCalculater*>(calculater); }

    int32_t AddSignalIndex(CDataCell* signal);
    int32_t RemoveSignalIndex(CDataCell* signal);
    void AddRightIndex(CDataCell* companion);
    void RemoveRightIndex();
    int32_t SetSignalCell(int32_t index, int32_t mark);
    void SetFrontBackIndex(int32_t front, int32_t back);

    void SetTimeDataCell(CTimeDataCell* axis) { m_pTimeDataCell = axis; }
    void SetPropSavePlace(CProperties* properties) { m_pPropSavePlace = properties; }
    void SetDataKind(int32_t kind) { m_nDataKind = kind; }
    void SetMainKeyValue(std::string key, int32_t value);
    // The multiplier (0 is stored as 1) and the decimals shown.
    void SetScale(int32_t multiplier, int32_t decimals);

    int32_t** GetData() { return m_pData.data(); }
    int32_t* GetAvgOpen() { return m_AvgOpen.empty() ? nullptr : m_AvgOpen.data(); }
    int32_t* GetAvgClose() { return m_AvgClose.empty() ? nullptr : m_AvgClose.data(); }
    // The one rounding of every averaged-candle value, stored or updated in real time: to whole
    // units, then to the nearest display unit (prices carry two digits more than are shown),
    // halves away from zero at both steps as CCalculater::Round rounds; saturated to 32 bits.
    static int32_t RoundAveraged(double v);
    // The average of `parts` values from their sum (below 2^35 in magnitude), rounded as
    // RoundAveraged(sum / parts) rounds it, worked out in integers: the real-time path averages
    // every update, and the floating-point divisions cost more than the rest of the update.
    template <int32_t parts>
    static int32_t AveragedValue(int64_t sum) {
        static_assert(parts > 0);
        // n / d to the nearest whole number, halves away from zero.
        const auto halfAway = [](int64_t n, int64_t d) {
            return n >= 0 ? (2 * n + d) / (2 * d) : -((2 * -n + d) / (2 * d));
        };
        const int64_t shown = halfAway(halfAway(sum, parts), 100) * 100;
        return static_cast<int32_t>(std::clamp<int64_t>(shown, INT32_MIN, INT32_MAX));
    }
    int32_t** GetNewsData() { return m_pNewsData.data(); }
    // Slots of value array i (0 when it does not exist).
    int32_t GetArrayLength(int32_t arrayIndex) const;
    int32_t GetDataArrayCnt() const { return m_nDataArrayCnt; }
    int32_t GetDataCnt() const { return m_nDataCnt; }
    int32_t GetDataKind() const { return m_nDataKind; }
    int32_t GetFrontIndex() const { return m_nFrontIndex; }
    int32_t GetBackIndex() const { return m_nBackIndex; }
    int32_t GetTimeDataIndex() const { return m_nTimeDataIndex; }
    CTimeDataCell* GetTimeDataCell() const { return m_pTimeDataCell; }
    std::vector<CDataCell*>* GetSignalArray() { return &m_arSignal; }
    CDataCell* GetRightCell() const { return m_pRightCell; }
    CProperties* GetPropSavePlace() const { return m_pPropSavePlace; }
    int32_t GetRealDataValid() const { return m_nRealDataValid; }
    int32_t GetLastDataValid() const { return m_bLastDataValid ? 1 : 0; }
    const std::string& GetMainKey() const { return m_strMainKey; }
    int32_t GetMainKeyValue() const { return m_lMainKeyValue; }
    // The current feed-blank count of this cell's axis / of the main axis (1 without one).
    int32_t GetFeedBlankCnt() const;
    int32_t GetCurFeedBlankCnt() const;

    // Fields the chart window and the indicator builders set after loading.
    bool m_bLastDataValid = true;
    int32_t m_bSignal = 0;
    int32_t m_bRight = 0;
    DJIPYOPARAM m_Param;
    int32_t m_nSrcKey1 = -1;
    int32_t m_nSrcKey2 = -1;
    CDataCell* m_pSrcCell1 = nullptr;
    CDataCell* m_pSrcCell2 = nullptr;
    std::array<std::string, kMaxArrays> m_strLabel;
    std::string m_strTitle;
    int32_t m_nDataArrayCnt = 0;
    int32_t m_nDataCnt = 0;  // slots (feed blanks and bars, lead-in excluded)
    int32_t m_nLeadIn = 0;
    int32_t m_nTimeDataIndex = 0;
    int32_t m_lNoValue = kEmptySlot;
    int32_t m_bUseNoValue = 0;
    int32_t m_nDecimal = 0;
    int32_t m_nMultiplier = 1;
    int32_t m_bOscFlag = 0;
    int32_t m_bDotFlag = 0;
    std::string m_strUnit;
    std::array<int32_t, kMaxArrays> m_lMin;
    std::array<int32_t, kMaxArrays> m_lMax;
    int32_t m_nRealDataValid = 1;

private:
    friend struct IndicatorBuilder;
    // The test that holds AddGeneralRealData against UpdateNewestBar.
    friend struct RealTimePaths;

    // Takes over what a derived series shares with its source and builds its one array.
    int32_t BindDerived(CDataCell* src, int32_t kind);
    // A derived series takes its source's bar range, time axis, calculator, options record (when
    // it has none of its own) and key value, and marks its gaps with the no-value marker.
    void AdoptSourceAxis(const CDataCell* src);
    int32_t RebuildDerived(int32_t kind);

    bool HistoryGrowth() const;
    bool BarEnd() const;
    // Index of the close array (the last of four or three, else the first).
    int32_t CloseArray() const;
    // The small helpers of the real-time path are defined here so that they are inlined.
    bool HasSlot(int32_t arrayIndex, int32_t slot) const {
        return arrayIndex >= 0 && arrayIndex < kMaxArrays && slot >= 0 &&
               static_cast<size_t>(slot) < m_Data[static_cast<size_t>(arrayIndex)].size();
    }
    bool HasAveraged(int32_t slot) const { return slot >= 0 && slot < m_nAveragedLimit; }
    // AddGeneralRealData in every case (out of line, and exported for the callers that inline
    // AddGeneralRealData).
    int32_t UpdateNewestBar(const int32_t* values, int32_t count, int32_t replace);
    // The plain update of a started bar, written as UpdateNewestBar writes it: of an intraday
    // (or longer) bar, not a replacement; a four-price series whose bar has its open, or a
    // volume series. The high and low widen, the close and the averaged close follow, the
    // volume adds up. False, with nothing written, for every other update.
    bool ExtendStartedBar(const int32_t* values, int32_t count, int32_t replace) {
        if (replace != 0 || values == nullptr || count != m_nDataArrayCnt ||
            m_pTimeDataCell == nullptr) {
            return false;
        }
        const int32_t kind = m_pTimeDataCell->GetTimeKind();
        const int32_t idx = m_pTimeDataCell->GetFeedBlankCnt();
        if (kind <= CTimeDataCell::kTick || kind > CTimeDataCell::kMonthly || idx < 0 ||
            count > m_nFilledArrays || idx >= m_nSlotLimit) {
            return false;
        }
        const size_t at = static_cast<size_t>(idx);
        if (m_nDataKind == kPrice) {
            if (count != 4 || m_nRealDataValid == 0 || !m_bLastDataValid ||
                m_pData[0][at] == kEmptySlot) {
                return false;
            }
            int32_t& high = m_pData[1][at];
            int32_t& low = m_pData[2][at];
            const int32_t newHigh = (values[1] > high || high == kEmptySlot) ? values[1] : high;
            const int32_t newLow = (values[2] < low || low == kEmptySlot) ? values[2] : low;
            const int32_t close = values[3];
            high = newHigh;
            CheckMinMax(newHigh, m_lMax[1], m_lMin[1]);
            low = newLow;
            CheckMinMax(newLow, m_lMax[2], m_lMin[2]);
            m_pData[3][at] = close;
            CheckMinMax(close, m_lMax[3], m_lMin[3]);
            if (HasAveraged(idx)) {
                m_AvgClose[at] = AveragedValue<4>(static_cast<int64_t>(m_pData[0][at]) + newHigh +
                                                  newLow + close);
            }
        } else if (m_nDataKind == kVolume || m_nDataKind == kVolumeLike) {
            int32_t& held = m_pData[0][at];
            const int64_t sum = static_cast<int64_t>(values[0]) +
                                (held == kEmptySlot || held == kNoValue ? 0 : held);
            // Below the empty-slot marker, within 32 bits.
            const int32_t volume = static_cast<int32_t>(
                std::max<int64_t>(std::min<int64_t>(sum, kEmptySlot - 1), INT32_MIN));
            held = volume;
            CheckMinMax(volume, m_lMax[0], m_lMin[0]);
        } else {
            return false;
        }
        m_nRealDataValid = 1;
        m_bLastDataValid = true;
        return true;
    }
    // Returns the blank slots in front after the move.
    int32_t MoveArrays(int32_t targetCount, bool grow);
    void RefreshPointers();
    // The slots of an array that count (up to count from start, within the array): the values
    // and how many; none for a bad index or an empty overlap.
    std::pair<const int32_t*, int32_t> RangeSlots(int32_t arrayIndex, int32_t count,
                                                  int32_t start) const;
    int32_t RangeExtreme(int32_t arrayIndex, int32_t count, int32_t start, bool max) const;

    // Counts every rewrite of loaded history (AddData, ModifyData), so an indicator built on
    // this cell knows when continuing from its last build would miss a change.
    uint32_t m_nHistoryGen = 0;
    // What an indicator's last build saw, for the real-time continuation (IndicatorCatalogue).
    struct TickMark {
        bool valid = false;
        const CDataCell* src1 = nullptr;
        const CDataCell* src2 = nullptr;
        uint32_t gen1 = 0;
        uint32_t gen2 = 0;
        int32_t count = 0;   // the source's slots
        int32_t start = 0;   // its newest bar
        int32_t arrays = 0;  // its array count
        int32_t leadIn = 0;
        std::array<int32_t, DJIPYOPARAM::kSlots> params{};
        // Slots behind the newest bar that a tick rewrites too (values drawn behind their bar).
        int32_t zone = 0;
        // The extremes of every array over the bars older than the newest and the zone.
        std::array<int32_t, kMaxArrays> olderMax{};
        std::array<int32_t, kMaxArrays> olderMin{};
        // A recursive kind's state after the bar before the newest (IndicatorCatalogue).
        std::vector<unsigned char> state;
    };
    TickMark m_TickMark;

    std::array<SlotArray, 4> m_News;
    std::array<int32_t*, 4> m_pNewsData{};
    // Kept by RefreshPointers: the leading value arrays that exist, the slots all of them hold,
    // the slots both averaged-candle arrays hold.
    int32_t m_nFilledArrays = 0;
    int32_t m_nSlotLimit = 0;
    int32_t m_nAveragedLimit = 0;
    std::vector<CDataCell*> m_arSignal;
    CDataCell* m_pRightCell = nullptr;
    CProperties* m_pPropSavePlace = nullptr;
    CTimeDataCell* m_pTimeDataCell = nullptr;
    int32_t m_nDataKind = 0;
    CCalculater* m_pCalculater = nullptr;
    unsigned int m_nReference = 0;
    std::array<SlotArray, kMaxArrays> m_Data;
    std::array<int32_t*, kMaxArrays> m_pData{};
    SlotArray m_AvgOpen;
    SlotArray m_AvgClose;
    int32_t m_nFrontIndex = 0;
    int32_t m_nBackIndex = 0;
    std::string m_strMainKey;
    int32_t m_lMainKeyValue = 0;
    SlotArray m_SpanAhead1;
    SlotArray m_SpanAhead2;
    std::vector<SlotArray> m_Weave;
    std::vector<int32_t*> m_ppWeave;
};

#pragma GCC visibility pop
