/*
 * Holds one chart series as parallel slot arrays indexed from the newest end: blanks for coming
 * bars fill the lowest slots, the newest bar sits at the time axis's blank count, and higher
 * indexes are older. AddData loads history, SetRealData opens bars by using up blanks,
 * UpdateNewestBar writes live values and ModifyData rewrites past bars. The blank count comes from
 * the linked time cell, so arrays and axis have to move in step. Price series also keep averaged
 * candles, whose opens derive from the next older bar. Extremes are read from stored values or
 * searched over a range.
 */
#include "ChartEngineEx/series/CDataCell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ChartEngineEx/calc/CCalculater.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "series/model/SlotMoves.h"

namespace data_cell_detail {

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// x + 0.5 truncated toward zero, held inside 32 bits.
int32_t HalfUp(double x) {
    const double shifted = std::trunc(x + 0.5);
    // The comparisons are negated so that NaN, which fails every comparison, returns here instead
    // of reaching the integer cast, where it would be undefined behaviour.
    if (!(shifted > std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (!(shifted < std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(shifted);
}

}  // namespace data_cell_detail

CDataCell::CDataCell() {
    // The extremes start at the "nothing found" values, the same ones an empty range returns.
    m_lMin.fill(kNothingMin);
    m_lMax.fill(kNothingMax);
}

CDataCell::~CDataCell() {
    // Drops the pointers only; the signal cells themselves are not deleted here.
    m_arSignal.clear();
}

// Has to run after any change to the storage of the arrays, because growth can reallocate them and
// leave the cached pointers and limits stale.
void CDataCell::RefreshPointers() {
    for (size_t i = 0; i < m_Data.size(); ++i) {
        m_pData[i] = m_Data[i].empty() ? nullptr : m_Data[i].data();
    }
    for (size_t i = 0; i < m_News.size(); ++i) {
        m_pNewsData[i] = m_News[i].empty() ? nullptr : m_News[i].data();
    }
    // The bounds the real-time path checks once per update instead of once per array.
    m_nFilledArrays = 0;
    m_nSlotLimit = 0;
    // Counts only the unbroken run of filled arrays from index 0. Lengths 300, 300, 280, 0, 300
    // give 3 filled arrays and a slot limit of 280; the fifth is not reached.
    while (m_nFilledArrays < kMaxArrays && !m_Data[static_cast<size_t>(m_nFilledArrays)].empty()) {
        const int32_t length =
            static_cast<int32_t>(m_Data[static_cast<size_t>(m_nFilledArrays)].size());
        m_nSlotLimit = m_nFilledArrays == 0 ? length : std::min(m_nSlotLimit, length);
        ++m_nFilledArrays;
    }
    m_nAveragedLimit = static_cast<int32_t>(std::min(m_AvgOpen.size(), m_AvgClose.size()));
}

bool CDataCell::HistoryGrowth() const {
    return m_pPropSavePlace != nullptr && m_pPropSavePlace->m_nDataReservedOpt != 0;
}

bool CDataCell::BarEnd() const {
    return m_pPropSavePlace != nullptr && m_pPropSavePlace->m_nRealMode != 0;
}

// Four arrays hold open, high, low and close, three hold high, low and close, and anything else is
// read as a single value line in array 0.
int32_t CDataCell::CloseArray() const {
    if (m_nDataArrayCnt == 4) {
        return 3;
    }
    if (m_nDataArrayCnt == 3) {
        return 2;
    }
    return 0;
}

int32_t CDataCell::GetArrayLength(int32_t arrayIndex) const {
    if (arrayIndex < 0 || arrayIndex >= kMaxArrays) {
        return 0;
    }
    return static_cast<int32_t>(m_Data[static_cast<size_t>(arrayIndex)].size());
}

void CDataCell::SetMainKeyValue(std::string key, int32_t value) {
    m_strMainKey = std::move(key);
    m_lMainKeyValue = value;
}

void CDataCell::SetScale(int32_t multiplier, int32_t decimals) {
    // A zero multiplier is stored as 1.
    m_nMultiplier = multiplier == 0 ? 1 : multiplier;
    m_nDecimal = decimals;
}

// Loads one array with its newest value first, placed behind the blanks, and returns the slot
// count, or 0 when the arguments are refused. For a price series array 0 has to be loaded before
// array 3, because loading array 0 resets both averaged arrays and would wipe the averaged closes
// taken from array 3.
int32_t CDataCell::AddData(const int32_t* values, int32_t count, int32_t leadIn, int32_t arrayIndex,
                           int32_t withBlank, int32_t total) {
    ++m_nHistoryGen;
    if (arrayIndex < 0 || arrayIndex >= kMaxArrays || count < 0 || leadIn < 0 ||
        (values == nullptr && count + leadIn > 0)) {
        return 0;
    }
    int32_t blanks =
        m_pTimeDataCell != nullptr ? std::max(m_pTimeDataCell->GetFeedBlankCnt(), 0) : 0;
    int32_t slots = 0;
    // Padding to total: count 250 and total 300 give 50 blanks, and a lead-in of 20 makes 320
    // slots. A count above total would turn the blanks negative, so that case is sized from the
    // axis's blanks instead.
    if (withBlank == 1 && count <= total) {
        blanks = total - count;
        slots = leadIn + total;
    } else {
        // Room for the axis's blanks as well as the values.
        slots = blanks + count + leadIn;
    }
    const size_t size = static_cast<size_t>(slots);
    const auto loaded = [&] {
        SlotArray array;
        array.assign(size, kEmptySlot);
        // The source holds the lead-in values after the counted ones, so they land in the oldest
        // slots.
        std::copy_n(values, count + leadIn, array.begin() + blanks);
        return array;
    };
    m_Data[static_cast<size_t>(arrayIndex)] = loaded();
    if (arrayIndex == 0) {
        for (auto& marks : m_News) {
            marks.assign(size, kEmptySlot);
        }
    }
    if (m_nDataKind == kPrice) {
        if (arrayIndex == 0) {
            m_AvgOpen = loaded();
            m_AvgClose.assign(size, kEmptySlot);
        } else if (arrayIndex == 3) {
            // The array was sized when array 0 was loaded, so it is widened if the closes reach
            // further. Only the counted values are copied, not the lead-in.
            if (m_AvgClose.size() < static_cast<size_t>(blanks + count)) {
                m_AvgClose.resize(static_cast<size_t>(blanks + count), kEmptySlot);
            }
            std::copy_n(values, count, m_AvgClose.begin() + blanks);
        }
    }
    RefreshPointers();
    return slots;
}

// Opens n bars in the arrays by walking a local copy of the blank count downward. The axis is only
// read here, so it has to advance separately before UpdateNewestBar can find the new bar.
void CDataCell::SetRealData(int32_t n, int32_t targetCount) {
    // Clearing these makes the next price update write the whole bar instead of merging into it.
    m_nRealDataValid = 0;
    m_bLastDataValid = false;
    if (m_pTimeDataCell == nullptr) {
        return;
    }
    int32_t blanks = m_pTimeDataCell->GetFeedBlankCnt();
    for (int32_t bar = 0; bar < n; ++bar) {
        if (blanks <= 0) {
            // As the axis will: at most the total, at most the blanks in front.
            const int32_t inFront = MoveArrays(targetCount, HistoryGrowth());
            // The limit by m_nDataCnt keeps the slot about to be opened inside the counted data.
            blanks = std::min({m_pTimeDataCell->GetTotalFeedBlankCnt(), inFront, m_nDataCnt});
            if (blanks <= 0) {
                return;
            }
        }
        // The slot just below the blank count is the next bar, and the blank count itself is the
        // bar before it. With 5 blanks the first new bar goes to slot 4 and reads slot 5, the
        // second goes to slot 3 and reads slot 4.
        const int32_t slot = blanks - 1;
        const int32_t previous = blanks;
        blanks = slot;
        if (m_nDataKind == kPrice && BarEnd() && bar == n - 1) {
            continue;  // the bar stays empty until its first update
        }
        for (int32_t a = 0; a < m_nDataArrayCnt && a < kMaxArrays; ++a) {
            if (!HasSlot(a, slot)) {
                continue;
            }
            int32_t& value = m_Data[static_cast<size_t>(a)][static_cast<size_t>(slot)];
            switch (m_nDataKind) {
                case kVolume:
                case kVolumeLike:
                case kSignal:
                case kCompanion:
                    // These kinds start each bar from nothing, so a volume update adds to 0 rather
                    // than to the previous bar's total.
                    value = 0;
                    break;
                case kPrice: {
                    // The new bar starts at the previous bar's close.
                    const int32_t source =
                        (m_nDataArrayCnt == 4 || m_nDataArrayCnt == 3) ? CloseArray() : a;
                    value = HasSlot(source, previous)
                                ? m_Data[static_cast<size_t>(source)][static_cast<size_t>(previous)]
                                : kEmptySlot;
                    break;
                }
                default:
                    value = HasSlot(a, previous)
                                ? m_Data[static_cast<size_t>(a)][static_cast<size_t>(previous)]
                                : kEmptySlot;
                    break;
            }
        }
        // The averaged candle is carried over unchanged as a placeholder until the first update
        // recomputes it.
        if (m_nDataKind == kPrice && HasAveraged(slot) && HasAveraged(previous)) {
            m_AvgOpen[static_cast<size_t>(slot)] = m_AvgOpen[static_cast<size_t>(previous)];
            m_AvgClose[static_cast<size_t>(slot)] = m_AvgClose[static_cast<size_t>(previous)];
        }
    }
}

// Writes a live update into the newest bar and returns 1, or returns 0 before touching anything
// when the value count, time kind or slot does not fit. A nonzero replace overwrites the bar's
// high, low or volume instead of merging into them.
int32_t CDataCell::UpdateNewestBar(const int32_t* values, int32_t count, int32_t replace) {
    if (values == nullptr || count != m_nDataArrayCnt || m_pTimeDataCell == nullptr) {
        return 0;
    }
    const int32_t kind = m_pTimeDataCell->GetTimeKind();
    if (kind < CTimeDataCell::kTick || kind > CTimeDataCell::kMonthly) {
        return 0;
    }
    const int32_t idx = m_pTimeDataCell->GetFeedBlankCnt();
    if (idx < 0 || count > m_nFilledArrays || idx >= m_nSlotLimit) {
        return 0;  // no room for the update in some array
    }
    const size_t at = static_cast<size_t>(idx);
    const int32_t prev = idx + 1;
    // Every array holds the slot (checked above): written through the cached slot pointers.
    const auto write = [&](int32_t a, int32_t value) {
        m_pData[static_cast<size_t>(a)][at] = value;
        // The stored extremes are passed along with each value written, since GetMax and GetMin
        // read them when no range is asked for.
        CheckMinMax(value, m_lMax[static_cast<size_t>(a)], m_lMin[static_cast<size_t>(a)]);
    };
    const auto writeAll = [&] {
        for (int32_t a = 0; a < count; ++a) {
            write(a, values[a]);
        }
    };
    // The averaged open of the newest bar from the previous bar's averaged candle.
    const auto averagedOpenFromPrevious = [&] {
        // Averaged arrays can be shorter than the price arrays, so they are checked on their own.
        // With no older averaged bar to build on, the first incoming value serves as the open.
        if (!HasAveraged(idx)) {
            return;
        }
        m_AvgOpen[at] =
            HasAveraged(prev)
                ? AveragedValue<2>(static_cast<int64_t>(m_AvgOpen[static_cast<size_t>(prev)]) +
                                   m_AvgClose[static_cast<size_t>(prev)])
                : values[0];
    };
    const bool priced = m_nDataKind == kPrice;
    if (kind == CTimeDataCell::kTick) {
        writeAll();
        if (priced && HasAveraged(idx)) {
            // On a tick axis the averaged open blends the previous raw price with the previous
            // averaged open, and the averaged close is simply the tick.
            m_AvgOpen[at] =
                HasAveraged(prev) && HasSlot(0, prev)
                    ? AveragedValue<2>(static_cast<int64_t>(m_Data[0][static_cast<size_t>(prev)]) +
                                       m_AvgOpen[static_cast<size_t>(prev)])
                    : values[0];
            m_AvgClose[at] = values[0];
        }
    } else if (priced) {
        const bool fourPrices = m_nDataArrayCnt == 4 && count == 4;
        if (m_nRealDataValid == 0) {
            // The first update of a newly opened bar.
            writeAll();
            averagedOpenFromPrevious();
            if (HasAveraged(idx)) {
                // For four-price bars this is replaced further down by the average of all four
                // prices, so it lasts only for the other layouts.
                m_AvgClose[at] = values[0];
            }
        } else if (!fourPrices) {
            writeAll();
        } else {
            int32_t& open = m_pData[0][at];
            int32_t& high = m_pData[1][at];
            int32_t& low = m_pData[2][at];
            // The open belongs to the first update of a bar, so later updates leave it alone
            // unless the slot is still empty.
            if (!m_bLastDataValid || open == kEmptySlot) {
                write(0, values[0]);
                averagedOpenFromPrevious();
            }
            if (replace != 0 || !m_bLastDataValid) {
                write(1, values[1]);
                write(2, values[2]);
                write(3, values[3]);
            } else {
                // Merging only widens the bar: a held high of 105 stays when the update brings
                // 103, and becomes 108 when it brings 108. An empty slot holds a marker rather
                // than a price, so it is tested separately and takes the update as it is.
                write(1, (values[1] > high || high == kEmptySlot) ? values[1] : high);
                write(2, (values[2] < low || low == kEmptySlot) ? values[2] : low);
                write(3, values[3]);
            }
        }
        if (fourPrices && HasAveraged(idx)) {
            // Summed in 64 bits, because four 32-bit prices can overflow an int32_t. It runs after
            // the merge, so it uses the bar's final high and low.
            const int64_t sum = static_cast<int64_t>(m_pData[0][at]) + m_pData[1][at] +
                                m_pData[2][at] + m_pData[3][at];
            m_AvgClose[at] = AveragedValue<4>(sum);
        }
    } else if (m_nDataKind == kVolume || m_nDataKind == kVolumeLike) {
        // Volume accumulates within a bar.
        int64_t volume = values[0];
        if (replace == 0) {
            // A held 500 and an update of 200 give 700, or 200 when replace is set. Empty and
            // no-value slots count as 0, since their markers would otherwise be added as volume.
            const int32_t held = m_Data[0][at];
            volume += held == kEmptySlot || held == kNoValue ? 0 : held;
        }
        // Capped one below the empty marker, so that a huge total is not mistaken for an empty
        // slot.
        write(0, data_cell_detail::Clamp32(std::min<int64_t>(volume, kEmptySlot - 1)));
    } else if (m_nDataKind == kSignal || m_nDataKind == kCompanion) {
        writeAll();
    }
    // Off the tick axis, a kind without a branch above gets nothing written, yet the update still
    // counts as accepted.
    m_nRealDataValid = 1;
    m_bLastDataValid = true;
    return 1;
}

// Rewrites one four-price bar, its averaged candle and, for the bar just before the newest, the
// newest bar's open. Averaged candles of other newer bars are not recomputed, nor are the stored
// extremes.
int32_t CDataCell::ModifyData(int32_t index, int32_t open, int32_t high, int32_t low,
                              int32_t close) {
    if (index < 0 || index >= m_nDataCnt || m_nDataArrayCnt != 4) {
        return 0;
    }
    ++m_nHistoryGen;
    // All four slots are checked before the first write, so a refused bar is never left half
    // changed.
    for (int32_t a = 0; a < 4; ++a) {
        if (!HasSlot(a, index)) {
            return 0;
        }
    }
    const size_t at = static_cast<size_t>(index);
    m_Data[0][at] = open;
    m_Data[1][at] = high;
    m_Data[2][at] = low;
    m_Data[3][at] = close;
    const int32_t older = index + 1;
    if (older < m_nDataCnt && HasAveraged(index) && HasAveraged(older) && HasSlot(3, older)) {
        const size_t o = static_cast<size_t>(older);
        // The bar in the last counted slot has no older one behind it, so its four raw prices are
        // averaged in place of its averaged candle.
        if (older != m_nDataCnt - 1) {
            m_AvgOpen[at] = AveragedValue<2>(static_cast<int64_t>(m_AvgOpen[o]) + m_AvgClose[o]);
        } else {
            m_AvgOpen[at] = AveragedValue<4>(static_cast<int64_t>(m_Data[0][o]) + m_Data[1][o] +
                                             m_Data[2][o] + m_Data[3][o]);
        }
        m_AvgClose[at] =
            AveragedValue<4>(static_cast<int64_t>(open) + high + low + static_cast<int64_t>(close));
    }
    const int32_t newest = GetFeedBlankCnt();
    // With 5 blanks the newest bar is slot 5, so rewriting slot 6 with a close of 1200 sets the
    // open of slot 5 to 1200. Its averaged open follows, while its high, low and close stay.
    if (index == newest + 1 && HasSlot(0, newest)) {
        // The bar after the rewritten one opens at its new close.
        m_Data[0][static_cast<size_t>(newest)] = close;
        if (HasAveraged(newest) && HasAveraged(index)) {
            m_AvgOpen[static_cast<size_t>(newest)] =
                AveragedValue<2>(static_cast<int64_t>(m_AvgOpen[at]) + m_AvgClose[at]);
        }
    }
    return 1;
}

// Finds the bar to rewrite and passes it on: the one before the newest when previous is set,
// otherwise the one the axis finds for the time and date.
int32_t CDataCell::ModifyData(int32_t open, int32_t high, int32_t low, int32_t close, int32_t time,
                              int32_t date, bool useDate, bool previous) {
    const int32_t newest = GetFeedBlankCnt();
    if (previous) {
        return ModifyData(newest + 1, open, high, low, close);
    }
    if (m_pTimeDataCell == nullptr) {
        return 0;
    }
    const int32_t index = m_pTimeDataCell->GetTimeDataIndex(time, date, useDate);
    // Turns away the newest bar and the blanks as well as failed lookups with a negative index, so
    // a rewrite by time reaches completed bars only.
    if (index <= newest || index >= m_nDataCnt) {
        return 0;
    }
    return ModifyData(index, open, high, low, close);
}

void CDataCell::SetFeedBlank(int32_t targetCount) {
    MoveArrays(targetCount, false);
}

void CDataCell::SetFeedBlankEx(int32_t targetCount) {
    MoveArrays(targetCount, true);
}

// Makes room for new bars at the front of every filled array and returns the number of slots
// opened, or 0 without an axis. It must run before the axis moves, since it reads the axis's
// present blank and lack counts.
int32_t CDataCell::MoveArrays(int32_t targetCount, bool grow) {
    if (m_pTimeDataCell == nullptr) {
        return 0;
    }
    const int32_t total = std::max(m_pTimeDataCell->GetTotalFeedBlankCnt(), 0);
    // Positive when the axis ends short of the target: a target of 300 with a lack end of 250
    // gives 49, while a lack end of 299 gives 0.
    const int32_t g = targetCount - m_pTimeDataCell->GetLackEnd() - 1;
    const auto eachArray = [this](auto&& move) {
        for (auto& array : m_Data) {
            if (!array.empty()) {
                move(array);
            }
        }
        for (auto& marks : m_News) {
            if (!marks.empty()) {
                move(marks);
            }
        }
        if (!m_AvgOpen.empty()) {
            move(m_AvgOpen);
        }
        if (!m_AvgClose.empty()) {
            move(m_AvgClose);
        }
    };
    int32_t extra = 0;
    if (g <= 0) {
        // Without growth the values are shifted inside the existing arrays, so the data count and
        // the front and back indexes stay valid.
        if (!grow) {
            eachArray([total](SlotArray& a) {
                a.ShiftTowardOld(static_cast<size_t>(total), kEmptySlot);
            });
            return total;
        }
        extra = total;
    } else {
        // An axis shorter than the main one: the arrays grow as the axis does (by its lack
        // start, read before the axis moves, and the growth), so they stay index for index
        // with it; the values stay at the new end, behind the blanks.
        extra = std::max(m_pTimeDataCell->GetLackStart(), 0) +
                slot_moves::ShortAxisGrowth(g, total, grow);
    }
    eachArray([extra](SlotArray& a) {
        a.GrowFront(static_cast<size_t>(std::max(extra, 0)), kEmptySlot);
    });
    // Growing can move the storage, and the real-time path writes through the cached pointers.
    RefreshPointers();
    const bool leadInKind =
        m_nDataKind == kPrice || m_nDataKind == kVolume || m_nDataKind == kVolumeLike;
    m_nDataCnt += std::max(extra, 0);
    m_nBackIndex = 0;
    // The front index is the oldest slot, counting the lead-in where the kind has one. With 300
    // slots, 20 added and a lead-in of 10, it becomes 329 for a price series and 319 for kinds
    // without a lead-in.
    m_nFrontIndex = m_nDataCnt + (leadInKind ? m_nLeadIn : 0) - 1;
    return extra;
}

void CDataCell::SetMinMax(int32_t count, int32_t, int32_t) {
    for (int32_t a = 0; a < m_nDataArrayCnt && a < kMaxArrays; ++a) {
        const auto& array = m_Data[static_cast<size_t>(a)];
        if (array.empty()) {
            continue;
        }
        // This kind is drawn on a fixed scale, so its extremes come from the parameters and not
        // from the data.
        if (m_nDataKind == kRci) {
            m_lMax[static_cast<size_t>(a)] = m_Param.m_nFixMax;
            m_lMin[static_cast<size_t>(a)] = m_Param.m_nFixMin;
            continue;
        }
        const int32_t n = std::clamp(count, 0, static_cast<int32_t>(array.size()));
        m_lMax[static_cast<size_t>(a)] =
            CCalculater::DibMax(array.data(), n, m_bUseNoValue, m_lNoValue);
        m_lMin[static_cast<size_t>(a)] =
            CCalculater::DibMin(array.data(), n, m_bUseNoValue, m_lNoValue);
    }
}

// Clips a requested range to the array and returns its first slot and length, or null and 0 when
// nothing is left.
std::pair<const int32_t*, int32_t> CDataCell::RangeSlots(int32_t arrayIndex, int32_t count,
                                                         int32_t start) const {
    if (arrayIndex < 0 || arrayIndex >= kMaxArrays) {
        return {nullptr, 0};
    }
    const auto& array = m_Data[static_cast<size_t>(arrayIndex)];
    const int32_t size = static_cast<int32_t>(array.size());
    const int32_t from = std::max(start, 0);
    if (from >= size || count <= 0) {
        return {nullptr, 0};
    }
    // Slots before 0 are taken off the count: start -3 with count 10 leaves 7 slots from index 0.
    // Start 95 with count 10 in an array of 100 leaves 5.
    const int32_t n = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(count) - (from - start), size - from));
    if (n <= 0) {
        return {nullptr, 0};
    }
    return {array.data() + from, n};
}

int32_t CDataCell::RangeExtreme(int32_t arrayIndex, int32_t count, int32_t start, bool max) const {
    const auto [values, n] = RangeSlots(arrayIndex, count, start);
    if (n <= 0) {
        return max ? kNothingMax : kNothingMin;
    }
    return max ? CCalculater::DibMax(values, n, m_bUseNoValue, m_lNoValue)
               : CCalculater::DibMin(values, n, m_bUseNoValue, m_lNoValue);
}

// A useRange of 0 answers from the stored extremes and ignores count and start; otherwise the
// range is searched.
int32_t CDataCell::GetMax(int32_t useRange, int32_t count, int32_t start) const {
    switch (m_nDataKind) {
        case kPrice: {
            const int32_t high = m_nDataArrayCnt == 4 ? 1 : 0;
            return useRange == 0 ? m_lMax[static_cast<size_t>(high)]
                                 : RangeExtreme(high, count, start, true);
        }
        case kVolumeByPrice:
            return m_lMax[0];
        case kFibonacci:
            return useRange == 0 ? m_lMax[1]
                                 : RangeExtreme(0, count, m_nDataCnt - count - start, true);
        // For this kind the range is counted from the opposite end, so it is mirrored first: with
        // 300 slots, a count of 100 and a start of 50, the search begins at slot 150.
        default:
            break;
    }
    if (m_nDataArrayCnt <= 0) {
        return kNothingMax;
    }
    int32_t best = kNothingMax;
    for (int32_t a = 0; a < m_nDataArrayCnt && a < kMaxArrays; ++a) {
        best = std::max(best, useRange == 0 ? m_lMax[static_cast<size_t>(a)]
                                            : RangeExtreme(a, count, start, true));
    }
    return best;
}

int32_t CDataCell::GetMin(int32_t useRange, int32_t count, int32_t start) const {
    switch (m_nDataKind) {
        case kPrice: {
            // The low sits in array 2 with four arrays and in array 1 with three, which have no
            // open.
            const int32_t low = m_nDataArrayCnt == 4 ? 2 : m_nDataArrayCnt == 3 ? 1 : 0;
            return useRange == 0 ? m_lMin[static_cast<size_t>(low)]
                                 : RangeExtreme(low, count, start, false);
        }
        case kVolumeByPrice:
            return m_lMin[0];
        case kFibonacci:
            return useRange == 0 ? m_lMin[1]
                                 : RangeExtreme(1, count, m_nDataCnt - count - start, false);
        default:
            break;
    }
    if (m_nDataArrayCnt <= 0) {
        return kNothingMin;
    }
    int32_t best = kNothingMin;
    for (int32_t a = 0; a < m_nDataArrayCnt && a < kMaxArrays; ++a) {
        best = std::min(best, useRange == 0 ? m_lMin[static_cast<size_t>(a)]
                                            : RangeExtreme(a, count, start, false));
    }
    return best;
}

// Finds both extremes together, so the general kinds need one pass per array instead of the two
// that separate GetMax and GetMin calls would take.
CCalculater::Extremes CDataCell::GetMaxMin(int32_t useRange, int32_t count, int32_t start) const {
    switch (m_nDataKind) {
        case kPrice:
        case kVolumeByPrice:
        case kFibonacci:
            // Their highs and lows come from different arrays or stored extremes.
            return {GetMax(useRange, count, start), GetMin(useRange, count, start)};
        default:
            break;
    }
    CCalculater::Extremes best{kNothingMax, kNothingMin};
    for (int32_t a = 0; a < m_nDataArrayCnt && a < kMaxArrays; ++a) {
        CCalculater::Extremes e{m_lMax[static_cast<size_t>(a)], m_lMin[static_cast<size_t>(a)]};
        if (useRange != 0) {
            const auto [values, n] = RangeSlots(a, count, start);
            e = n > 0 ? CCalculater::DibMaxMin(values, n, m_bUseNoValue, m_lNoValue)
                      : CCalculater::Extremes{kNothingMax, kNothingMin};
        }
        best.max = std::max(best.max, e.max);
        best.min = std::min(best.min, e.min);
    }
    return best;
}

// Fits a least-squares line to the closes, sets first and last to its values at the oldest and
// newest slot, and returns an upper bound at the oldest end. The mode picks how far that bound
// lies above the line. When slots are missing it returns 0 and leaves first and last untouched.
int32_t CDataCell::GetLRTBound(int32_t count, int32_t start, int32_t& first, int32_t& last,
                               int32_t mode) const {
    const int32_t close = CloseArray();
    // Checking the oldest slot of the range covers the newer ones as well.
    if (count < 1 || start < 0 || !HasSlot(close, start + count - 1)) {
        return 0;
    }
    const bool four = m_nDataArrayCnt == 4;
    if (four && (!HasSlot(1, start + count - 1) || !HasSlot(2, start + count - 1))) {
        return 0;
    }
    const double n = count;
    double sx = 0;
    double sy = 0;
    double sxx = 0;
    double sxy = 0;
    double syy = 0;
    // x = 1 at the oldest slot of the range up to count at the newest.
    const auto xOf = [count](int32_t k) { return static_cast<int64_t>(count - k); };
    const auto& closes = m_Data[static_cast<size_t>(close)];
    for (int32_t k = 0; k < count; ++k) {
        const double x = xOf(k);
        const double y = closes[static_cast<size_t>(start + k)];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    const double spread = n * sxx - sx * sx;
    // Closes of 100, 110 and 120 from oldest to newest give a spread of 6, a slope of 60 / 6 = 10
    // and an intercept of 90, so first is 100 and last 120. A single slot has no spread and gives
    // a flat line through its close.
    const double slope = spread != 0 ? (n * sxy - sx * sy) / spread : 0;
    const double intercept = (sy - slope * sx) / n;
    const auto line = [&](double x) { return intercept + slope * x; };
    first = data_cell_detail::HalfUp(line(1));
    last = data_cell_detail::HalfUp(line(n));
    switch (mode) {
        case 1: {
            // Mode 1 uses the largest distance from the line, measured on highs and lows when the
            // series has them and on closes otherwise.
            double largest = 0;
            for (int32_t k = 0; k < count; ++k) {
                const size_t at = static_cast<size_t>(start + k);
                const double atLine = line(xOf(k));
                if (four) {
                    largest = std::max(largest, std::fabs(m_Data[1][at] - atLine));
                    largest = std::max(largest, std::fabs(m_Data[2][at] - atLine));
                } else {
                    largest = std::max(largest, std::fabs(closes[at] - atLine));
                }
            }
            return data_cell_detail::Clamp32(static_cast<int64_t>(first + largest));
        }
        case 2: {
            // Mode 2 measures spread around the mean close, not around the line. Rounding can push
            // the variance of nearly equal closes just below zero, and the floor keeps the square
            // root from returning NaN.
            const double variance = std::max(syy / n - (sy / n) * (sy / n), 0.0);
            return data_cell_detail::Clamp32(
                static_cast<int64_t>(first + 2 * std::sqrt(variance) + 1));
        }
        case 3: {
            double standardError = 0;
            // Mode 3 uses the standard error of the fit, whose divisor n * (n - 2) is zero at two
            // points, so short ranges keep an error of 0.
            if (count > 2) {
                const double explained =
                    spread != 0 ? (n * sxy - sx * sy) * (n * sxy - sx * sy) / spread : 0;
                const double residual = (n * syy - sy * sy - explained) / (n * (n - 2));
                standardError = residual > 0 ? std::sqrt(residual) : 0;
            }
            // The error is rounded before it is doubled: 12.6 becomes 13 and adds 26.
            return data_cell_detail::Clamp32(first + 2 * static_cast<int64_t>(standardError + 0.5));
        }
        default:
            return 0;
    }
}

DJIPYOPARAM* CDataCell::GetParam() {
    return &m_Param;
}

// Returns 1 when the first four values and the fixed-scale settings match; names and the parameter
// count are not compared.
int32_t CDataCell::CompareParam(const DJIPYOPARAM* param) const {
    if (param == nullptr) {
        return 0;
    }
    for (size_t slot = 0; slot < 4; ++slot) {
        if (param->m_nValue[slot] != m_Param.m_nValue[slot]) {
            return 0;
        }
    }
    return param->m_nFixFlag == m_Param.m_nFixFlag && param->m_nFixMax == m_Param.m_nFixMax &&
                   param->m_nFixMin == m_Param.m_nFixMin
               ? 1
               : 0;
}

int32_t CDataCell::GetMaParam() const {
    return m_nDataKind == 2 ? m_Param.m_nValue[0] : -1;
}

// The pointer is stored as given, so the signal cell has to stay alive until it is removed. Adding
// the same cell twice takes two removals.
int32_t CDataCell::AddSignalIndex(CDataCell* signal) {
    m_arSignal.push_back(signal);
    m_bSignal = 1;
    return 0;
}

int32_t CDataCell::RemoveSignalIndex(CDataCell* signal) {
    const auto found = std::find(m_arSignal.begin(), m_arSignal.end(), signal);
    if (found == m_arSignal.end()) {
        return 0;
    }
    m_arSignal.erase(found);
    if (m_arSignal.empty()) {
        m_bSignal = 0;
    }
    return 1;
}

void CDataCell::AddRightIndex(CDataCell* companion) {
    m_pRightCell = companion;
    m_bRight = 1;
}

void CDataCell::RemoveRightIndex() {
    m_pRightCell = nullptr;
    m_bRight = 0;
}

// Marks one slot of the first signal cell. It returns 0 only when there is no signal cell or it
// has no data.
int32_t CDataCell::SetSignalCell(int32_t index, int32_t mark) {
    if (m_arSignal.empty() || m_arSignal.front() == nullptr) {
        return 0;
    }
    CDataCell& signal = *m_arSignal.front();
    if (signal.m_Data[0].empty()) {
        return 0;
    }
    if (!signal.HasSlot(0, index)) {
        return 1;  // a slot outside the signal series is left alone
    }
    int32_t& value = signal.m_Data[0][static_cast<size_t>(index)];
    if (mark == 1) {
        // Marks 1 and 2 combine to 3 when both fall on the same slot, in either order, and
        // repeating a mark changes nothing. Other marks overwrite the slot, so 0 clears it.
        value = value == 0 ? 1 : value == 2 ? 3 : value;
    } else if (mark == 2) {
        value = value == 0 ? 2 : value == 1 ? 3 : value;
    } else {
        value = mark;
    }
    return 1;
}

void CDataCell::SetFrontBackIndex(int32_t front, int32_t back) {
    m_nFrontIndex = front;
    m_nBackIndex = back;
}

int32_t CDataCell::GetFeedBlankCnt() const {
    return m_pTimeDataCell != nullptr ? m_pTimeDataCell->GetFeedBlankCnt() : 0;
}

// Asks the main time axis rather than the cell's own, and answers 1 when there is none.
int32_t CDataCell::GetCurFeedBlankCnt() const {
    if (m_pPropSavePlace == nullptr || m_pPropSavePlace->m_pMainTimeData == nullptr) {
        return 1;
    }
    return m_pPropSavePlace->m_pMainTimeData->GetFeedBlankCnt();
}

int32_t CDataCell::RoundAveraged(double v) {
    const auto halfAway = [](double x) {
        return x > 0.0 ? std::trunc(x + 0.5) : (x < 0.0 ? std::trunc(x - 0.5) : 0.0);
    };
    // Rounds twice, to a whole number and then to the nearest hundred, with halves going away from
    // zero: 12349.5 becomes 12350 and then 12400, while 12349.4 becomes 12349 and then 12300.
    const double value = halfAway(halfAway(v) / 100.0) * 100.0;
    // The limits are tested on the double, because casting a value outside the int32_t range is
    // undefined.
    return value >= 2147483647.0    ? 2147483647
           : value <= -2147483648.0 ? -2147483647 - 1
                                    : static_cast<int32_t>(value);
}
