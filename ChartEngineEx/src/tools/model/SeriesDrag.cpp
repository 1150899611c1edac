// A series dragged between panes and chart windows (SeriesDrag.h): the block, the drop and the
// date of a bar.
#include "ChartEngineEx/tools/SeriesDrag.h"

#include <algorithm>
#include <cstdio>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/series/CDataCell.h"

namespace {

// The id under which a map holds an object, or -1.
int32_t SeriesDragKeyOf(const CMapIntToOb& map, const void* object) {
    // The map gives a position for an object, not its id, so a second lookup turns the position
    // into the key. Both must succeed.
    const int32_t position = map.GetIndexFromObj(object);
    int32_t key = -1;
    void* found = nullptr;
    return position >= 0 && map.GetAtWithIndex(position, key, found) != 0 ? key : -1;
}

}  // namespace

// Checks the header against the real length of the block before anything is read by offset. After
// the header each slot takes d + 1 + k words: with dates and 4 arrays that is 6, so 720 words make
// 120 slots and can hold 100 bars, while 594 words make 99 and are refused. On false, shape is
// left as it was.
bool SeriesDragShapeOf(const std::vector<int32_t>& words, SeriesDragShape* shape) {
    if (words.size() < static_cast<size_t>(seriesdrag::kHeaderWords)) {
        return false;
    }
    const int64_t n = words[3];
    const int64_t k = words[4];
    // Any non-zero date word counts as exactly one date array.
    const int64_t d = words[11] != 0 ? 1 : 0;
    if (n <= 0 || k < 1 || k > CDataCell::kMaxArrays) {
        return false;
    }
    const int64_t room = static_cast<int64_t>(words.size()) - seriesdrag::kHeaderWords;
    const int64_t perSlot = d + 1 + k;
    if (room % perSlot != 0 || room / perSlot < n) {
        return false;
    }
    shape->bars = static_cast<int32_t>(n);
    shape->arrays = static_cast<int32_t>(k);
    shape->dates = static_cast<int32_t>(d);
    shape->slotCount = static_cast<int32_t>(room / perSlot);
    return true;
}

// Writes each word lowest byte first whatever the machine's own order, so 0x01020304 becomes 04 03
// 02 01. SeriesDragWords reads the same order back.
std::string SeriesDragBytes(const std::vector<int32_t>& words) {
    std::string bytes(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
        const auto v = static_cast<uint32_t>(words[i]);
        for (size_t b = 0; b < 4; ++b) {
            bytes[4 * i + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
        }
    }
    return bytes;
}

bool SeriesDragWords(const std::string& bytes, std::vector<int32_t>* words) {
    // The length must be whole words and cover at least the header; otherwise words is left
    // unchanged.
    if (bytes.size() % 4 != 0 || bytes.size() < 4u * seriesdrag::kHeaderWords) {
        return false;
    }
    words->assign(bytes.size() / 4, 0);
    for (size_t i = 0; i < words->size(); ++i) {
        uint32_t v = 0;
        for (size_t b = 0; b < 4; ++b) {
            // The step through unsigned char matters where char is signed: a byte FF would
            // otherwise widen to FFFFFFFF and overwrite the bits of its neighbours.
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 * i + b])) << (8 * b);
        }
        (*words)[i] = static_cast<int32_t>(v);
    }
    return true;
}

// Follows pane, active object, data cell and time axis, where a null at any step ends in -1. The
// block is written only after the bar and array counts have passed, so a failure leaves it
// untouched.
int32_t CCanvasBase::MakeDragBlock(int32_t paneId, SeriesDropBlock* block) const {
    CRegionCanvas* pane = GetRegion(paneId);
    CDrawObject* object = pane == nullptr ? nullptr : pane->GetDrawObject(m_nActiveDrawObject);
    CDataCell* cell = object == nullptr ? nullptr : object->GetDataCell();
    CTimeDataCell* axis = cell == nullptr ? nullptr : cell->GetTimeDataCell();
    if (axis == nullptr || axis->GetTimeData() == nullptr) {
        return -1;
    }
    const int32_t slotTotal = axis->GetDataCnt();
    const int32_t b = axis->GetFeedBlankCnt();
    // Feed blanks sit in front of the real bars. With 120 slots and 20 blanks, n is 100 and copy
    // reads slots 20 to 119.
    const int32_t n = slotTotal - b;
    const int32_t k = cell->GetDataArrayCnt();
    const int32_t d = axis->IsDateDataUse() != 0 && axis->GetDateData() != nullptr ? 1 : 0;
    if (n <= 0 || k < 1 || k > CDataCell::kMaxArrays) {
        return -1;
    }
    std::vector<int32_t>& w = block->words;
    // Sized for all slots though copy packs just n values per array. With dates, 4 arrays, 120
    // slots and 100 bars there are 720 words after the header: the first 600 are filled and the
    // last 120 stay 0.
    w.assign(static_cast<size_t>(seriesdrag::kHeaderWords) +
                 static_cast<size_t>(d + 1 + k) * static_cast<size_t>(slotTotal),
             0);
    w[3] = n;
    w[4] = k;
    w[5] = object->GetChartStyle();
    w[6] = axis->GetTimeKind();
    w[7] = axis->GetTimeTerm();
    w[8] = SeriesDragKeyOf(m_mapTimeDataCell, axis);
    w[9] = SeriesDragKeyOf(m_mapDataCell, cell);
    w[10] = cell->GetDataKind();
    w[11] = d;
    w[12] = object->GetBaseValue();
    w[13] = object->GetBaseUseFlag();
    // The values are stored scaled: the receiver needs the scale to show them as prices.
    w[seriesdrag::kMultiplierWord] = cell->m_nMultiplier;
    w[seriesdrag::kDecimalsWord] = cell->m_nDecimal;
    block->style = *object->GetAllProp();
    block->style.m_nReserved = object->GetAllProp()->m_nReserved;
    size_t at = seriesdrag::kHeaderWords;
    const auto copy = [&](const int32_t* from, int32_t length) {
        for (int32_t i = 0; i < n; ++i) {
            // A missing or short source array yields 0 for the bars it lacks. Each array thus
            // stays n words long, which the receiver relies on to find the next one.
            w[at++] = from != nullptr && b + i < length ? from[b + i] : 0;
        }
    };
    // The order is fixed: times, then dates if used, then the data arrays. OnDropOccur finds them
    // by this order alone.
    copy(axis->GetTimeData(), slotTotal);
    if (d != 0) {
        copy(axis->GetDateData(), slotTotal);
    }
    for (int32_t a = 0; a < k; ++a) {
        copy(cell->GetData()[a], cell->GetArrayLength(a));
    }
    return 0;
}

// Adds the dragged series to the pane under the point. A drag from this window shares the stored
// series by its ids; one from elsewhere is rebuilt from the block's words. The result is 0 when
// the drop was carried out and -1 when it was refused.
int32_t CCanvasBase::OnDropOccur(const SeriesDropBlock& block, platform::ui::Point pt) {
    CRegionCanvas* pane = nullptr;
    const int32_t target = GetRegionFromPt(pt, &pane);
    if (target < 0 || pane == nullptr || target == m_nDragSourceRegion) {
        return -1;
    }
    SeriesDragShape shape;
    if (!SeriesDragShapeOf(block.words, &shape)) {
        return -1;  // the block does not hold what its header says
    }
    DIndexOptionMembers option;
    // The option starts at 2 when the pane already has objects and at 0 when it is empty. Its
    // value after the dialog goes to AddDrawObject.
    option.m_nIndexOption = pane->GetSizeDrawObject() > 0 ? 2 : 0;
    if (CurrentChartDialogs().DoModal(seriesdrag::kIndexOptionDialog, option) !=
        chartdialogs::kIdOk) {
        return -1;
    }
    const std::vector<int32_t>& w = block.words;
    const DALLPROP style = block.style;
    const int32_t kind = w[10];
    int32_t series = -1;
    if (m_nDragSourceRegion != -1) {
        // Another pane of this window: the series is shared, not copied.
        if (GetTimeDataCell(w[8]) == nullptr || GetDataCell(w[9]) == nullptr) {
            return -1;
        }
        // Another draw object is about to use the same time axis and data, so both get a further
        // reference before the source object can be removed below.
        AddTimeReference(w[8]);
        AddDataReference(w[9]);
        series = w[9];
    } else {
        const int32_t n = shape.bars;
        const int32_t* times = w.data() + seriesdrag::kHeaderWords;
        const int32_t* dates = shape.dates != 0 ? times + n : nullptr;
        const int32_t time = AddTimeEx(times, dates, n, shape.dates, w[6], w[7], 0);
        if (time == -1) {
            return -1;
        }
        const auto array = [&](int32_t i) {
            // Arrays are packed n words apart, after the times and any dates. With dates and n at
            // 100, array(0) starts 200 words past times and array(1) 300.
            return times + static_cast<ptrdiff_t>(shape.dates + 1 + i) * n;
        };
        // The sender's scale, so a copied series shows prices, not its stored integers.
        const int32_t multiplier = std::max(w[seriesdrag::kMultiplierWord], 1);
        const int32_t decimals = std::clamp(w[seriesdrag::kDecimalsWord], 0, 9);
        // Four arrays are added together; for any other count just the first one is handed over.
        if (shape.arrays == 4) {
            series = AddData(array(0), array(1), array(2), array(3), n, 0, time, kind, multiplier,
                             "", decimals, 0, 99999999, 0, "", 0);
        } else {
            series = AddData(array(0), n, 0, time, kind, multiplier, "", decimals, 0, 99999999, 0,
                             "", 0);
        }
        if (series < 0) {
            // The time axis was added a moment ago for this series alone, so it is taken back when
            // the data could not be added.
            RemoveTime(time);
            return -1;
        }
    }
    if (kind == 31) {
        ++m_nDropKind31Cnt;
    }
    const int32_t index =
        AddDrawObject(target, series, w[5], option.m_nIndexOption, &style, w[13], w[12], "");
    // For kinds 0, 1 and 2 the source object is not removed here and the parent gets no message.
    // For other kinds the source object goes only if it lies in this window.
    if (kind != 0 && kind != 1 && kind != 2) {
        if (m_nDragSourceRegion != -1) {
            RemoveDrawObject(m_nActiveDrawObject, m_nDragSourceRegion, 0, 0);
        }
        SendParent(chartmsg::kSeriesDropped, static_cast<platform::WParam>(kind),
                   static_cast<platform::LParam>(chartmsg::MakeLong(static_cast<uint32_t>(target),
                                                                    static_cast<uint32_t>(index))));
    }
    SetAutoScale();
    if (GetDrawFlag() == 0) {
        StartDraw();
    }
    Invalidate();
    return 0;
}

// Ends a drag in the source window. The source region returns to -1, so a later drop counts as
// coming from outside until a new drag sets it. Effect 2 also removes the active object from the
// pane; effect 0 changes nothing on screen.
void CCanvasBase::FinishDrag(int32_t effect, int32_t paneId) {
    const int32_t selected = m_nActiveDrawObject;
    m_nDragSourceRegion = -1;
    if (effect == 2) {
        RemoveDrawObject(selected, paneId, 0, 1);
    }
    if (effect != 0) {
        SetAutoScale();
        Invalidate();
    }
}

std::string CCanvasBase::GetDragDate(int32_t barIndex) const {
    // Slots run newest first with the feed blanks in front: bar index 0, the oldest bar, is the
    // last slot.
    const int32_t position = m_MainTimeDataCell.GetDataCnt() - barIndex - 1;
    if (m_bExclusive != 0 && m_Properties.m_nExChart != 1005) {
        return "";
    }
    CSearchDataList rows;
    m_MainTimeDataCell.GetSearchInfo(position, &rows);
    if (rows.empty()) {
        return "";
    }
    int32_t date = rows.front()->value;
    const int32_t* dates = m_MainTimeDataCell.GetDateData();
    if (m_MainTimeDataCell.IsDateDataUse() != 0 && dates != nullptr && position >= 0 &&
        position < m_MainTimeDataCell.GetDataCnt()) {
        date = dates[position];  // minute bars: the row packs the day with the time
    }
    char text[32];
    // The date is split by decimal digits: 20010203 gives "2001/02/03", since %02d pads short
    // numbers but does not cut a four-digit year.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", date / 10000, date % 10000 / 100,
                  date % 100);
    return text;
}
