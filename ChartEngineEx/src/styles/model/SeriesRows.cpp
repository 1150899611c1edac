// The data window's rows of a series: the rows of the bar under the cursor (GetSearchInfo), one
// row per value array for the data list (GetSearchInfoList), the corporate-action row
// (GetSearchInfoRight), and the signal-mark hit test the pane asks before its series hit tests.
//
// Labels by data kind: 0 prices ("始値" ... "終値", or the volume record's names for volume bars),
// 1 volume, 3 turnover, 2 and 73 moving averages ("%-3d %s": the period and the line's name from
// its fifth byte on), 13 deviation bands ("標準偏差+%dσ" / "標準偏差-%dσ"), 10 to 76 the
// series' own labels, any other kind the style record's line names.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "platform/core/Text.h"

namespace {

constexpr int32_t kNoValue = CSearchData::kNoValue;

bool GivesNoRows(int32_t kind) {
    return kind == 21 || kind == 8 || kind == 74;
}

// The Ichimoku spans reach this many slots beyond the newest bar (0 without an Ichimoku).
int32_t IchimokuReach(const CDataCell& cell) {
    const CProperties* props = cell.GetPropSavePlace();
    return props != nullptr && props->m_nIchimokuCnt > 0 ? props->m_nIchimokuShift - 1 : 0;
}

// A row with the series' scale, kind and item codes.
std::unique_ptr<CSearchData> NewRow(const CDataCell& cell, const std::array<int32_t, 4>& codes) {
    auto row = std::make_unique<CSearchData>();
    row->unit = cell.m_nMultiplier;
    row->decimals = cell.m_nDecimal;
    row->dataKind = cell.GetDataKind();
    row->formatKind = codes[0];
    row->fractionParam1 = codes[1];
    row->fractionParam2 = codes[2];
    row->multiplier = codes[3];
    return row;
}

std::unique_ptr<CSearchData> HeadingRow(const CDataCell& cell, const std::array<int32_t, 4>& codes,
                                        std::string label) {
    auto row = NewRow(cell, codes);
    row->SetLabel(std::move(label));
    row->value = kNoValue;
    return row;
}

// The deviation band rows of kind 13: row 0 is the centre line (array 0); odd rows the upper
// bands (array and parameter (i+1)/2), even rows the lower ones (array 3 + i/2, parameter i/2).
int32_t BandArray(int32_t i) {
    return i == 0 ? 0 : (i % 2 == 1 ? (i + 1) / 2 : 3 + i / 2);
}
int32_t BandParam(const CDataCell& cell, int32_t i) {
    const int32_t slot = i % 2 == 1 ? (i + 1) / 2 : i / 2;
    return slot >= 0 && slot < DJIPYOPARAM::kSlots
               ? cell.m_Param.m_nValue[static_cast<size_t>(slot)]
               : -1;
}

struct RowSource {
    const int32_t* values = nullptr;
    bool off = false;  // a band switched off by its parameter
};

// The array row i reads: the band arrays of kind 13, the averaged-candle arrays of prices drawn
// as averaged candles, else array i.
RowSource SourceOf(CDataCell& cell, int32_t chartStyle, int32_t i) {
    RowSource source;
    int32_t** data = cell.GetData();
    const int32_t kind = cell.GetDataKind();
    if (kind == 13) {
        const int32_t a = BandArray(i);
        source.off = i != 0 && BandParam(cell, i) == -1;
        source.values = a < CDataCell::kMaxArrays && data != nullptr ? data[a] : nullptr;
        return source;
    }
    if (kind == 0 && chartStyle == 8) {
        if (i == 0 && cell.GetAvgOpen() != nullptr) {
            source.values = cell.GetAvgOpen();
            return source;
        }
        if (i == 3 && cell.GetAvgClose() != nullptr) {
            source.values = cell.GetAvgClose();
            return source;
        }
    }
    source.values = data != nullptr && i < CDataCell::kMaxArrays ? data[i] : nullptr;
    return source;
}

}  // namespace

std::string CDrawObject::NameFromFifthByte(const std::string& name) {
    // The first four bytes as CP932 counts them; a character that straddles the fourth byte is
    // dropped whole rather than cut in two.
    const std::string_view head = platform::TruncateToCp932Bytes(name, 4);
    size_t start = head.size();
    if (platform::Cp932ByteLength(head) < 4 && start < name.size()) {
        const std::string_view rest = std::string_view(name).substr(start);
        const std::string_view first = platform::TruncateToCp932Bytes(rest, 2);
        start += first.empty() ? rest.size() : first.size();
    }
    return start < name.size() ? name.substr(start) : std::string();
}

namespace {

// The label of row i. list: the data list's variant (volume always "出来高", moving averages
// by their whole name).
std::string RowLabel(const CDrawObject& object, const DALLPROP& prop, CDataCell& cell, int32_t i,
                     bool list) {
    const int32_t kind = cell.GetDataKind();
    const auto& lines = prop.m_LineProps.m_Line;
    const std::string lineName =
        i < DLINEPROPS::kMaxLines ? lines[static_cast<size_t>(i)].m_strName : std::string();
    const auto& volumeNames = prop.m_BarProp.m_strName;
    if (kind == 0) {
        if (object.GetChartStyle() == 3) {
            return i < 3 ? volumeNames[static_cast<size_t>(i)] : std::string();
        }
        if (cell.GetDataArrayCnt() == 4) {
            static const char* const kPrices[3] = {"始値", "高値", "安値"};
            return i < 3 ? kPrices[i] : "終値";
        }
        return cell.GetDataArrayCnt() == 1 ? "終値" : "";
    }
    if (kind == 1) {
        if (!list && (prop.m_BarProp.m_nBarStyle == 0 || !volumeNames[0].empty())) {
            const std::string name = i < 3 ? volumeNames[static_cast<size_t>(i)] : std::string();
            // A volume record without names still calls its first row volume.
            return name.empty() && i == 0 ? "出来高" : name;
        }
        return "出来高";
    }
    if (kind == 3) {
        return "取引代金";
    }
    if (kind == 2 || kind == 73) {
        if (list) {
            return lineName;
        }
        const int32_t period =
            i < DJIPYOPARAM::kSlots ? cell.m_Param.m_nValue[static_cast<size_t>(i)] : 0;
        char text[32];
        std::snprintf(text, sizeof text, "%-3d ", period);
        return text + CDrawObject::NameFromFifthByte(lineName);
    }
    if (kind == 13) {
        if (i == 0) {
            return cell.m_strLabel[0];
        }
        const int32_t param = BandParam(cell, i);
        if (param == -1) {
            return std::string();
        }
        char text[48];
        std::snprintf(text, sizeof text, i % 2 == 1 ? "標準偏差+%dσ" : "標準偏差-%dσ", param);
        return text;
    }
    if (kind >= 10 && kind <= 76) {
        return i < CDataCell::kMaxArrays ? cell.m_strLabel[static_cast<size_t>(i)] : std::string();
    }
    return lineName;
}

}  // namespace

void CDrawObject::GetSearchInfo(int32_t index, CSearchDataList* rows) const {
    if (rows == nullptr || m_pDataCell == nullptr) {
        return;
    }
    CDataCell& cell = *m_pDataCell;
    const int32_t kind = cell.GetDataKind();
    const int32_t front = cell.GetFrontIndex();
    const int32_t back = cell.GetBackIndex();
    const int32_t shift = IchimokuReach(cell);
    if (GivesNoRows(kind) || index > front || index < back - shift) {
        return;
    }
    const int32_t rel = index - back;
    const int32_t lastValid = cell.GetLastDataValid();
    const int32_t curBlank = cell.GetCurFeedBlankCnt();
    const int32_t blanks = cell.GetFeedBlankCnt();
    if (kind == 0 || kind == 1 || kind == 3 || (kind >= 10 && kind <= 76)) {
        rows->push_back(HeadingRow(cell, m_JMCodeInfo, std::string()));
    }
    if (kind >= 10 && kind <= 76 && !cell.m_strTitle.empty()) {
        rows->push_back(HeadingRow(cell, m_JMCodeInfo, cell.m_strTitle));
    }
    for (int32_t i = 0; i < cell.GetDataArrayCnt() && i < CDataCell::kMaxArrays; ++i) {
        int32_t value = kNoValue;
        if (kind == 31 && rel < blanks) {
            // Beyond the newest bar only the leading spans (rows 3 and 4) have values.
            if (i == 3 || i == 4) {
                if (lastValid == 0 && shift + rel == blanks) {
                    continue;
                }
                const int32_t j = rel + shift - blanks;
                const int32_t* ahead = i == 3 ? cell.GetSpanAhead1() : cell.GetSpanAhead2();
                if (ahead != nullptr && j >= 0 && j < shift && j < cell.GetSpanAheadCnt()) {
                    value = ahead[j];
                }
            }
        } else {
            if (lastValid == 0 && rel == curBlank) {
                continue;
            }
            const RowSource source = SourceOf(cell, m_nChartStyle, i);
            if (rel >= back && rel >= 0 && rel < cell.GetDataCnt() && source.values != nullptr &&
                !source.off) {
                value = source.values[rel];
            }
        }
        auto row = NewRow(cell, m_JMCodeInfo);
        row->SetLabel(RowLabel(*this, m_AllProp, cell, i, false));
        row->value = value;
        rows->push_back(std::move(row));
    }
}

void CDrawObject::GetSearchInfoList(CSearchDataList* rows) const {
    if (rows == nullptr || m_pDataCell == nullptr || GivesNoRows(m_pDataCell->GetDataKind())) {
        return;
    }
    CDataCell& cell = *m_pDataCell;
    for (int32_t i = 0; i < cell.GetDataArrayCnt() && i < CDataCell::kMaxArrays; ++i) {
        const RowSource source = SourceOf(cell, m_nChartStyle, i);
        if (source.off) {
            continue;
        }
        auto row = NewRow(cell, m_JMCodeInfo);
        row->SetLabel(RowLabel(*this, m_AllProp, cell, i, true));
        row->values = source.values;
        int32_t length = source.values != nullptr ? cell.GetDataCnt() : 0;
        if (source.values != nullptr &&
            (row->label == "出来高" || row->label == "取引代金" || row->label == "終値")) {
            // The price and volume arrays carry the lead-in behind their slots; never past what
            // the array holds.
            const int32_t a = cell.GetDataKind() == 13 ? BandArray(i) : i;
            const int32_t held = cell.GetArrayLength(a);
            length = std::max(length, std::min(length + cell.m_nLeadIn, held));
        }
        row->valueCount = length;
        rows->push_back(std::move(row));
    }
}

void CDrawObject::GetSearchInfoRight(int32_t index, CSearchDataList* rows) const {
    if (rows == nullptr || m_pDataCell == nullptr) {
        return;
    }
    CDataCell& cell = *m_pDataCell;
    const int32_t shift = IchimokuReach(cell);
    if (index > cell.GetFrontIndex() || index < cell.GetBackIndex() - shift) {
        return;
    }
    CDataCell* right = cell.GetRightCell();
    if (cell.m_bRight == 0 || right == nullptr || right->GetData() == nullptr ||
        right->GetData()[0] == nullptr || index < 0 || index >= right->GetDataCnt()) {
        return;
    }
    const int32_t value = right->GetData()[0][index];
    auto row = NewRow(cell, m_JMCodeInfo);
    row->SetLabel(RightLabel(value & 0xFFFF));
    row->value = static_cast<int32_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF) - 100;
    row->suffix = "%";
    row->unit = 1;
    row->decimals = 0;
    rows->push_back(std::move(row));
}

int32_t CDrawObject::IsSignalSeletedDrawObject(const platform::ui::Rect& rect,
                                               platform::ui::Point pt) {
    if (m_pDataCell == nullptr || m_pDataCell->m_bSignal == 0 ||
        m_pDataCell->GetSignalArray()->empty()) {
        return 0;
    }
    if (m_nChartStyle == 1) {
        return m_Japan.IsSelectedSignal(rect, pt);
    }
    if (m_nChartStyle == 0) {
        return m_Line.IsSelectedLineSignal(rect, pt);
    }
    return 0;
}
