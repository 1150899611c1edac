// The pointer's aids besides the cross lines: the value tips of the cross on both price scales
// and the time axis, the data tip of the series under the pointer, and the switches of both.

#include <cstdio>

#include "ChartEngineEx/canvas/CCanvasBase.h"
#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/panes/SearchWndModel.h"
#include "ChartEngineEx/text/ChartTexts.h"

using platform::ui::Point;
using platform::ui::Rect;

namespace {
// Control characters end the label, the value and the row, so a tip's text can be split again
// without clashing with printable characters in it.
constexpr char kLabelEnd[] = "\x14\x14";
constexpr char kValueEnd[] = "\x15\x15";
constexpr char kRowEnd[] = "\x16\x16";

// Formats with fewer than three conversions ignore the surplus arguments, which is why b and c can
// default to 0. Text past 63 characters is cut off.
std::string TipPrintf(const char* format, int32_t a, int32_t b = 0, int32_t c = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

std::string TipRow(const std::string& label, const std::string& value) {
    return label + kLabelEnd + value + kValueEnd + kRowEnd;
}

// A value text as a price scale shows it: the fraction formats by the pane's main key, else
// the masked decimal format.
std::string ScaleText(int32_t value, const std::array<int32_t, 4>& key, uint32_t unit,
                      int32_t decimals) {
    // On the fraction path the value is first multiplied by key[3], and unit plays no part. The
    // other path uses unit and decimals and leaves the key aside.
    if (key[0] == 8 || key[0] == 32) {
        return Gl_Format32String(value * key[3], key[0], key[1], key[2],
                                 static_cast<uint32_t>(decimals));
    }
    return Gl_GetMaskedString(value, "", unit, decimals);
}
}  // namespace

// Sets the state outright and updates the button. Unlike OnChartToolTip it neither hides a visible
// tip nor repaints nor tells the parent.
void CCanvasBase::SetChartToolTip(int32_t on) {
    m_bChartToolTip = on;
    BarSetButtonState(2012, on);
}

// Toggles the cross lines. Switching off also hides the value tips, asks for a repaint and resets
// the stored point to -1, -1; switching on leaves that point alone. The cursor kind becomes 4 in
// both cases.
void CCanvasBase::OnCrossCursor() {
    m_nCursorKind = 4;
    const int32_t was = m_bCrossCursor;
    m_bCrossCursor = was == 0 ? 1 : 0;
    if (was != 0) {
        HideValueTips();
        Invalidate();
        m_ptCross = {-1, -1};
    }
    BarSetButtonState(2007, m_bCrossCursor);
}

// Toggles the data tip. A visible tip is taken down only when switching off, and the parent is
// told the new state, not the old one.
void CCanvasBase::OnChartToolTip() {
    const int32_t was = m_bChartToolTip;
    m_bChartToolTip = was == 0 ? 1 : 0;
    if (was != 0 && DataTipVisible()) {
        HideDataTip();
    }
    BarSetButtonState(2012, m_bChartToolTip);
    Invalidate();
    PostParent(chartmsg::kPanelToggled, 2, m_bChartToolTip);
}

// Fills the texts and anchor rectangles for one pointer position without showing anything. When
// the point lies in no pane it returns false and leaves tips untouched, so its content must not be
// used then.
bool CCanvasBase::MakeCrossTips(Point pt, int32_t area, CrossTips* tips) const {
    CRegionCanvas* pane = nullptr;
    if (GetRegionFromPt(pt, &pane) == -1 || pane == nullptr) {
        return false;
    }
    const Rect& c = m_rcChart;
    // An even area moves both edges one chart width to the right: a chart from 0 to 800 then uses
    // 800 and 1600.
    const bool second = area % 2 == 0;
    const int32_t xl = second ? c.right : c.left;
    const int32_t xr = second ? 2 * c.right - c.left : c.right;
    const int32_t w = LeftWidth(1);
    const int32_t lg = m_Properties.m_nLeftIndexGap;
    const int32_t rg = m_Properties.m_nRightIndexGap;

    // The time under the pointer; none over the blank bars right of the newest one.
    tips->time.clear();
    const Rect plot = pane->GetCalcuRegionRect();
    const int32_t first = pane->m_nDrawStart;
    // An empty pane counts as one bar, so last never falls below first.
    const int32_t last = first + std::max(pane->m_nDrawCount, 1) - 1;
    // A pointer at or left of the plot's left edge, or a zero x scale, keeps the first drawn bar;
    // at or beyond the right edge the last one is taken.
    int32_t k = first;
    if (pt.x >= plot.right) {
        k = last;
    } else if (pt.x > plot.left && pane->m_fDrawXScale > 0.0f) {
        k = CLocationUtil(plot).XToIndex(pt.x, first, last, pane->m_fDrawXScale);
    }
    const CTimeDataCell& axis = m_MainTimeDataCell;
    const int32_t n = axis.GetDataCnt();
    if (k >= 0 && k + axis.GetFeedBlankCnt() < n && axis.GetTimeData() != nullptr) {
        // Bars are numbered from the left of the axis but the data arrays run the other way. With
        // 100 entries and 5 blanks, k 94 is the last bar with a time and reads slot 5, while k 0
        // reads slot 99.
        const int32_t slot = n - k - 1;
        const int32_t kind = axis.GetTimeKind();
        if (kind == CTimeDataCell::kIntraday && axis.IsDateDataUse() != 0 &&
            axis.GetDateData() != nullptr) {
            tips->time = GetDayString(axis.GetDateData()[slot], 2) + " ";
        }
        tips->time += GetDayString(axis.GetTimeData()[slot], kind);
    }
    tips->timeRect = {pt.x, c.bottom, pt.x + 1, c.bottom + m_Properties.m_nTimeRegionHeight};

    // The values of both price scales at the pointer's row.
    std::array<int32_t, 4> key{};
    pane->GetRegionMainKey(key[0], key[1], key[2], key[3]);
    const CLocationUtil rows(plot);
    float yScale = 0.0f;
    int32_t unit = 1;
    int32_t decimals = 0;
    // yScale, unit and decimals are reused for both scales. The left text has to be finished
    // before GetRegionInfo overwrites them with the right scale's values.
    pane->GetRegionLInfo(yScale, unit, decimals);
    const int32_t left = rows.YToValue(pt.y, pane->GetLMax(), pane->GetLMin(), yScale,
                                       pane->m_bLogL, pane->m_bReverseL);
    tips->left = ScaleText(left, key, static_cast<uint32_t>(unit), decimals);
    pane->GetRegionInfo(yScale, unit, decimals);
    const int32_t right = rows.YToValue(pt.y, pane->GetMax(), pane->GetMin(), yScale, pane->m_bLogR,
                                        pane->m_bReverseR);
    tips->right = ScaleText(right, key, static_cast<uint32_t>(unit), decimals);
    tips->leftRect = {xl, pt.y, xl - lg + w, pt.y + 1};
    tips->rightRect = {xr - RightWidth() + rg, pt.y, xr, pt.y + 1};
    return true;
}

// Turns one search record into tip rows. A record without a label or value gives an empty string,
// an ordinary one gives one row, and one labelled as a date gives a time row, sometimes with a
// date row before it.
std::string CCanvasBase::DataTipRows(const CSearchData& row,
                                     const std::array<int32_t, 4>& key) const {
    const int32_t v = row.value;
    if (row.label.empty() || CSearchWndModel::IsNoValue(v)) {
        return {};
    }
    if (row.label.find("日付") == std::string::npos) {
        // The record's divisor (1 when 0) and decimals, as the data window reads them.
        const int32_t c = row.unit == 0 ? 1 : row.unit;
        std::string text;
        if (key[0] == 8 || key[0] == 32) {
            text = Gl_Format32String(key[3] * v, key[0], key[1], key[2], static_cast<uint32_t>(c));
        } else {
            text = Gl_GetMaskedString(v, row.suffix, static_cast<uint32_t>(c), row.decimals);
        }
        // Counts (volumes, turnover) show no trailing decimal point.
        const bool count = row.dataKind == 1 || (row.dataKind == 21 && row.label == "出来高量") ||
                           (row.dataKind == 2 && row.label.find("VMA") != std::string::npos);
        if (count && text != "0" && !text.empty() && text.back() == '.') {
            text.pop_back();
        }
        return TipRow(row.label, text);
    }
    // The value packs two parts. For example 312093000 splits into high 312, read as month 3 and
    // day 12, and low 93000, the part handed to GL_GetSubDay.
    const int32_t high = v / 1000000;
    const int32_t low = v % 1000000;
    const bool close = CSearchWndModel::IsMarketClose(low);
    const int32_t h = GL_GetSubDay(static_cast<uint32_t>(low), 0);
    const int32_t m = GL_GetSubDay(static_cast<uint32_t>(low), 1);
    const int32_t s = GL_GetSubDay(static_cast<uint32_t>(low), 2);
    const int32_t t = row.timeKind;
    std::string label = row.label;
    bool dateRow = false;
    // Time kind 1 with a date part is split in two: the date gets its own row and this one is
    // relabelled as the time. Without a date part only the time row remains.
    if (t == 1 && high != 0) {
        dateRow = true;
        label = "時間";
    } else if (t == 0 || t == 1) {
        label = "時間";
    }
    // Drops leading blanks. A label made only of blanks becomes empty, because npos erases
    // everything.
    label.erase(0, label.find_first_not_of(' '));
    std::string date;
    std::string text;
    if (!close) {
        if (t == 0 || (t == 1 && high == 0)) {
            text = TipPrintf("%02d:%02d:%02d", h, m, s);
        } else if (t == 1) {
            // The year comes from row.date and the month and day from the packed value: 20240312
            // with high 312 gives 2024/03/12.
            date = TipPrintf("%02d/%02d/%02d", row.date / 10000, high / 100, high % 100);
            text = TipPrintf("%02d:%02d:%02d", h, m, s);
        } else if (t == 2 || t == 3) {
            text = TipPrintf("%02d/%02d/%02d", h, m, s);
        } else if (t == 4) {
            text = TipPrintf("%02d/%02d月", h, m);
        } else {
            text = TipPrintf("%d", low) + m_strTodayBase;
        }
    } else if (t == 0 || (t == 1 && high == 0)) {
        text = "MarketClose";
    } else if (t == 1) {
        text = TipPrintf("%d/%02d MarketClose", high / 100, high % 100);
    } else if (t == 2 || t == 3) {
        text = TipPrintf("%02d/%02d/%02d", h, m, s);
    } else if (t == 4) {
        text = TipPrintf("%02d/%02d月", h, m);
    } else {
        text = TipPrintf("%d", low) + m_strTodayBase;
    }
    // A bar beyond the newest real one carries its distance.
    if (row.unit > 0) {
        // In a time record unit is a bar distance, not the divisor it is for values, so 3 adds
        // "+3" to the text.
        text += TipPrintf("+%d", row.unit);
    }
    std::string out;
    if (dateRow) {
        out = TipRow("日付", date);
    }
    return out + TipRow(label, text);
}

// Builds the tip from the first pane that holds the point and reports a hit there. Returns an
// empty string when the point is outside the view or nothing is hit, which NeedText takes as "no
// tip".
std::string CCanvasBase::DataTipText(Point pt, int32_t viewIndex) const {
    if (IsPtInVeiwRect(pt) == 0) {
        return {};
    }
    CRegionCanvas* hit = nullptr;
    int32_t hitId = -1;
    int32_t result = 0;
    std::vector<uint32_t> keys;
    CMapIntToOb::Position position = m_mapRegionCanvas.GetStartPosition();
    while (position) {
        int32_t id = 0;
        void* entry = nullptr;
        m_mapRegionCanvas.GetNextAssoc(position, id, entry);
        auto* pane = static_cast<CRegionCanvas*>(entry);
        if (pane == nullptr || pane->PtInRegionRect(pt) == 0) {
            continue;
        }
        keys.clear();
        result = pane->IsSeletedDrawObject(keys, pt);
        if (result > 0) {
            hit = pane;
            hitId = id;
            break;
        }
    }
    if (hit == nullptr) {
        return {};
    }
    const int32_t n = m_MainTimeDataCell.GetDataCnt();
    // Turns the on-screen index into one counted from the other end of the data: 100 entries,
    // start 10 and view index 0 give 89.
    const int32_t d = n - m_nStartIndex - viewIndex - 1;
    CSearchDataList rows;
    // The axis adds its records first, so the time rows stand above the values.
    if (const CTimeDataCell* axis = GetTimeDataCell(hitId); axis != nullptr) {
        axis->GetSearchInfo(d, &rows);
    }
    // A result of 1 asks the whole pane for its records; any other positive result asks only the
    // series named by the last key found.
    if (result == 1) {
        hit->GetSearchInfo(d, pt, &rows);
    } else if (!keys.empty()) {
        if (CDrawObject* object = hit->GetDrawObject(static_cast<int32_t>(keys.back()))) {
            object->GetSearchInfoRight(d, &rows);
        }
    }
    std::array<int32_t, 4> key{};
    hit->GetRegionMainKey(key[0], key[1], key[2], key[3]);
    std::string text;
    for (const auto& row : rows) {
        text += DataTipRows(*row, key);
    }
    return text;
}

// Shows, replaces or hides the data tip for a pointer position. Apart from the early exits, which
// return 0, the result tells whether a tip was already visible before the call, not whether one is
// visible now.
int32_t CCanvasBase::NeedText(Point pt) {
    if (CanvasHandle() == 0) {
        return 0;
    }
    const int32_t i = GetIndexFromPt(pt, 0);
    if (i < 0 || i >= m_nDispCnt || !m_rcChart.contains(pt)) {
        m_nTipIndex = i;
        if (DataTipVisible()) {
            HideDataTip();
        }
        return 0;
    }
    // The tip follows the pointer: a visible one is replaced in place (only moved when its rows
    // stay), or taken down where nothing has a tip.
    const int32_t hid = DataTipVisible() ? 1 : 0;
    m_ptTip = pt;
    const std::string text = DataTipText(pt, i);
    if (text.empty()) {
        if (hid != 0) {
            HideDataTip();
        }
        m_nTipIndex = -1;
        return hid;
    }
    m_nTipIndex = i;
    m_strDataTip = text;
    ShowDataTip(pt, text);
    return hid;
}
