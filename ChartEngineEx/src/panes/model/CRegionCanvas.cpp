/*
 * Runs one chart pane: it owns the drawn series in a keyed map, lays out the plot with its two
 * scale strips, and answers hit tests and point snapping. SetAutoRegionScale walks the series in
 * insertion order, lets SetIndexData fold each one's range into the right or left side, and has
 * SetDrawObject write the finished range back to the group. Scales depend on the plot height, so
 * SetRegionRect has to come first, and again before a new scaling when the size changes.
 * SetAutoRegionXScale must have stored the horizontal layout before TransJapanPoint2 can place
 * bars.
 */
#include "ChartEngineEx/panes/CRegionCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "ChartEngineEx/panes/CDrawObject.h"
#include "ChartEngineEx/panes/CLocationUtil.h"
#include "ChartEngineEx/panes/PixelMath.h"
#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartEngineEx/text/ChartTexts.h"

namespace regioncanvas {

// An unset maximum is the smallest int32 and an unset minimum the largest, so that any value
// widens them; a computed bound is held within [kRangeUnsetMax + 1, kRangeUnsetMin - 1].
constexpr int32_t kRangeUnsetMax = CRegionCanvas::kUnsetMax;
constexpr int32_t kRangeUnsetMin = CRegionCanvas::kUnsetMin;

constexpr int32_t kEmptyBarValue = 99999999;  // an empty bar's value

// A computed bound, worked out in double, as a stored one.
int32_t HeldBound(double v) {
    return std::clamp(chartpx::ToInt32(v), kRangeUnsetMax + 1, kRangeUnsetMin - 1);
}

bool Sentinel(int32_t v) {
    return v == kRangeUnsetMax || v == kRangeUnsetMin;
}

// An exponent of zero or less gives 1, so the result can be used as a divisor.
int64_t Pow10Wide(int32_t e) {
    int64_t r = 1;
    for (int32_t i = 0; i < e; ++i) {
        r *= 10;
    }
    return r;
}

// A fixed-point bound in units of the last displayed digit: the masked text without its point.
int64_t DisplayedUnits(int32_t value, int32_t divisor, int32_t decimals) {
    // A masked text of 123.45 comes back as 12345. Parsing stops at the first character that is no
    // digit, and a text without digits gives 0.
    std::string text = Gl_GetMaskedString(value, "", static_cast<uint32_t>(divisor), decimals);
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace regioncanvas

CRegionCanvas::CRegionCanvas() {
    InitMinMax('L');
    InitMinMax('R');
}

CRegionCanvas::~CRegionCanvas() {
    // The map holds bare pointers, so the canvas itself has to delete the objects.
    RemoveDrawObjectAll();
}

int32_t CRegionCanvas::LeftWidth() const {
    // Widths and margins fall back to fixed pixel sizes while no properties are attached.
    return m_pProperties != nullptr ? m_pProperties->GetIndexWidth(1) : 10;
}
int32_t CRegionCanvas::RightWidth() const {
    return m_pProperties != nullptr ? m_pProperties->m_nRightIndexWidth : 60;
}
int32_t CRegionCanvas::TopMargin() const {
    if (m_bSmallTop != 0) {
        return 5;
    }
    return m_pProperties != nullptr ? m_pProperties->m_nTopMargin : 20;
}
int32_t CRegionCanvas::BottomMargin() const {
    return m_pProperties != nullptr ? m_pProperties->m_nBottomMargin : 3;
}

// The given rectangle is the plot alone; both scale strips are laid outside it. A plot ending at x
// 500 with a right width of 60 has its strip from 500 to 560. The 15 pixels of the news area come
// off before the strips are built, so all three keep the same bottom.
void CRegionCanvas::SetRegionRect(const platform::ui::Rect& rect) {
    platform::ui::Rect rc = rect;
    if (m_bNewsArea != 0) {
        rc.bottom -= 15;
    }
    m_rcRIndex = {rc.right, rc.top, rc.right + RightWidth(), rc.bottom};
    m_rcLIndex = {rc.left - LeftWidth(), rc.top, rc.left, rc.bottom};
    m_rcRegion = rc;
}

// The part of the plot that values are scaled over, in the same coordinates as the region. Top 100
// and bottom 300 with margins 20 and 3 leave rows 120 to 297, a height of 177.
platform::ui::Rect CRegionCanvas::GetCalcuRegionRect() const {
    return {m_rcRegion.left, m_rcRegion.top + TopMargin(), m_rcRegion.right,
            m_rcRegion.bottom - BottomMargin()};
}

// Here the origin is the top left corner of the left strip, not that of the region. With a title
// the height equals that of GetCalcuRegionRect, so a scale worked out there also fits this
// rectangle.
platform::ui::Rect CRegionCanvas::GetDrawRegionRect(int32_t withTitle) const {
    const int32_t l = LeftWidth();
    return {l, withTitle != 0 ? TopMargin() : 0, l + m_rcRegion.width(),
            m_rcRegion.height() - BottomMargin()};
}

platform::ui::Rect CRegionCanvas::GetDrawLIndexRect() const {
    return {0, TopMargin(), m_rcLIndex.width(), m_rcLIndex.height() - BottomMargin()};
}

platform::ui::Rect CRegionCanvas::GetDrawRIndexRect() const {
    const int32_t left = m_rcRegion.width() + m_rcLIndex.width();
    return {left, TopMargin(), left + m_rcRIndex.width(), m_rcRIndex.height() - BottomMargin()};
}

// A scale of zero means the side has no usable range, so the other side answers. The right side is
// preferred here, the left one in GetRegionLInfo.
float CRegionCanvas::GetYScale() const {
    return m_fYScaleR != 0.0f ? m_fYScaleR : m_fYScaleL;
}
// The range getters choose by the unset marker and not by the scale, and each bound is looked up
// on its own.
int32_t CRegionCanvas::GetMax() const {
    using namespace regioncanvas;
    return m_lMaxR == kRangeUnsetMax ? m_lMaxL : m_lMaxR;
}
int32_t CRegionCanvas::GetMin() const {
    using namespace regioncanvas;
    return m_lMinR == kRangeUnsetMin ? m_lMinL : m_lMinR;
}
int32_t CRegionCanvas::GetLMax() const {
    using namespace regioncanvas;
    return m_lMaxL == kRangeUnsetMax ? m_lMaxR : m_lMaxL;
}
int32_t CRegionCanvas::GetLMin() const {
    using namespace regioncanvas;
    return m_lMinL == kRangeUnsetMin ? m_lMinR : m_lMinL;
}

// All three values come from the same side, because a scale is only meaningful with the divisor
// its range was stored in.
void CRegionCanvas::GetRegionInfo(float& yScale, int32_t& mask, int32_t& decimals) const {
    const bool right = m_fYScaleR != 0.0f;
    yScale = right ? m_fYScaleR : m_fYScaleL;
    mask = right ? m_nMaskR : m_nMaskL;
    decimals = right ? m_nValidPointR : m_nValidPointL;
}

void CRegionCanvas::GetRegionLInfo(float& yScale, int32_t& mask, int32_t& decimals) const {
    const bool left = m_fYScaleL != 0.0f;
    yScale = left ? m_fYScaleL : m_fYScaleR;
    mask = left ? m_nMaskL : m_nMaskR;
    decimals = left ? m_nValidPointL : m_nValidPointR;
}

int32_t CRegionCanvas::GetMask() const {
    return m_fYScaleR != 0.0f ? m_nMaskR : m_nMaskL;
}

void CRegionCanvas::SetIndicatorColor(COLORREF first, COLORREF second) {
    m_clrIndicator1 = first;
    m_clrIndicator2 = second;
}

void CRegionCanvas::SetMinMaxOpt(int32_t option) {
    m_nMinMaxOptR = option;
    m_nMinMaxOptL = option;
}

void CRegionCanvas::GetRegionMainKey(int32_t& kind, int32_t& p1, int32_t& p2,
                                     int32_t& multiplier) const {
    kind = m_nMainKey[0];
    p1 = m_nMainKey[1];
    p2 = m_nMainKey[2];
    multiplier = m_nMainKey[3];
}

// Switching off reaches every series. Switching on stops at the first volume series or price
// series without four arrays, and those before it keep the flag. One visible flagged series is
// enough to turn its whole side at the next scaling, since SetIndexData collects the flag and
// SetDrawObject hands it to the group.
void CRegionCanvas::SetJapanRegionReverse(int32_t on) {
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        CDrawObject* object = GetDrawObject(key);
        if (object == nullptr) {
            continue;
        }
        if (on == 0) {
            object->SetDataReverseUse(0);
            continue;
        }
        const int32_t kind = object->GetDataKind();
        if ((kind == CDataCell::kPrice && object->GetDataArrCnt() != 4) ||
            kind == CDataCell::kVolume || kind == CDataCell::kVolumeLike) {
            break;
        }
        object->SetDataReverseUse(1);
    }
}

// The map receives a heap copy, so the caller keeps its own object. From release() on the canvas
// is the owner, and the returned key is the handle for the other calls.
int32_t CRegionCanvas::AddDrawObject(const CDrawObject& drawObject) {
    auto object = std::make_unique<CDrawObject>();
    *object = drawObject;
    // Modes 2 and 3 use the left scale, and the properties count such series across the chart.
    if ((object->m_nScaleMode == 2 || object->m_nScaleMode == 3) && m_pProperties != nullptr) {
        ++m_pProperties->m_nLeftScaleCnt;
    }
    object->SetChartInit();
    return m_mapDrawObject.Add(object.release());
}

// A null cell and a style of 0 mean "leave as it is", while the scale mode is written every time.
// The scales pick up the new mode when SetAutoRegionScale next runs.
void CRegionCanvas::ModifyDrawObject(int32_t key, int32_t scaleMode, CDataCell* dataCell,
                                     int32_t chartStyle) {
    CDrawObject* object = GetDrawObject(key);
    if (object == nullptr) {
        return;
    }
    if (dataCell != nullptr) {
        object->m_pDataCell = dataCell;
    }
    if (chartStyle != 0) {
        object->SetChartStyle(chartStyle);
    }
    object->m_nScaleMode = scaleMode;
    m_mapDrawObject.SetAt(key, object);
}

// Gives the number of series left, so 0 means the last one went, while -1 means the key was
// unknown.
int32_t CRegionCanvas::RemoveDrawObject(int32_t key) {
    CDrawObject* object = GetDrawObject(key);
    if (object == nullptr) {
        return -1;
    }
    // The mode has to be read before the object is deleted.
    if ((object->m_nScaleMode == 2 || object->m_nScaleMode == 3) && m_pProperties != nullptr) {
        --m_pProperties->m_nLeftScaleCnt;
    }
    delete object;
    m_mapDrawObject.RemoveAt(key);
    return m_mapDrawObject.GetSize();
}

void CRegionCanvas::RemoveDrawObjectAll() {
    // The map is emptied with its objects, so no key can hand out a deleted one.
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        delete static_cast<CDrawObject*>(m_mapDrawObject.GetAt(key));
    }
    m_mapDrawObject.RemoveAll();
}

CDrawObject* CRegionCanvas::GetDrawObject(int32_t key) const {
    return static_cast<CDrawObject*>(m_mapDrawObject.GetAt(key));
}

int32_t CRegionCanvas::GetDataCellIndex(int32_t key) const {
    const CDrawObject* object = GetDrawObject(key);
    return object != nullptr ? object->GetDataCellIndex() : -1;
}

int32_t CRegionCanvas::IsExistDrawObject(int32_t key) const {
    return m_mapDrawObject.Lookup(key);
}

int32_t CRegionCanvas::GetSizeDrawObject() const {
    return m_mapDrawObject.GetSize();
}

int32_t CRegionCanvas::GetFirstDataKind() const {
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        if (const CDrawObject* object = GetDrawObject(key)) {
            return object->GetDataKind();
        }
    }
    return -1;
}

// Kind 73 is no stored kind here: it asks for a series of kind 2 titled EMA. Asking for kind 2
// itself therefore passes over series with that title. A series without a data cell has no title
// to compare and is skipped; -1 means no match.
int32_t CRegionCanvas::GetDrawObjectIndex(int32_t kind) const {
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        const CDrawObject* object = GetDrawObject(key);
        if (object == nullptr || object->GetDataCell() == nullptr) {
            continue;
        }
        // The name the chart window gave the series when it was added.
        const bool ema = object->GetDataCell()->m_strTitle == "EMA";
        if (kind == 73) {
            if (object->GetDataKind() == 2 && ema) {
                return key;
            }
        } else if (object->GetDataKind() == kind && !ema) {
            return key;
        }
    }
    return -1;
}

int32_t CRegionCanvas::IsInRegion(platform::ui::Point pt) const {
    return m_rcRegion.contains(pt) ? 1 : 0;
}

int32_t CRegionCanvas::IsInCloseBtn(platform::ui::Point pt) const {
    return m_bShowCloseBtn != 0 && m_rcCloseBtn.contains(pt) ? 1 : 0;
}

int32_t CRegionCanvas::IsRegionMoveRect(platform::ui::Point pt) const {
    if (m_bRegionMove == 0) {
        return 0;
    }
    // The handle is a 20 pixel square in the bottom left corner, starting at the outer side of the
    // left strip. With a strip only 10 wide it reaches 10 pixels into the plot.
    const int32_t left = m_rcRegion.left - LeftWidth();
    const platform::ui::Rect handle{left, m_rcRegion.bottom - 20, left + 20, m_rcRegion.bottom};
    return handle.contains(pt) ? 1 : 0;
}

// Returns the key of the series under the point, or -1. Hidden series are passed over, and two
// kinds have tests of their own in place of the object's.
int32_t CRegionCanvas::IsSeletedDrawObject(platform::ui::Point pt) {
    const platform::ui::Rect rect = GetCalcuRegionRect();
    // The key table's walk, not the insertion order: with overlapping series the lowest key wins.
    CMapIntToOb::Position position = m_mapDrawObject.GetStartPosition();
    while (position) {
        int32_t key = 0;
        void* entry = nullptr;
        // This call also advances the position, so it must run before any continue, or the loop
        // would not end.
        m_mapDrawObject.GetNextAssoc(position, key, entry);
        auto* object = static_cast<CDrawObject*>(entry);
        if (object == nullptr || object->m_bShow == 0) {
            continue;
        }
        const int32_t kind = object->GetDataKind();
        if (kind == CDataCell::kFibonacci) {
            if (IsOnFibonacci(pt)) {
                return key;
            }
        } else if (kind == 74) {  // the automatic trend lines
            const int32_t count = object->GetDispCnt();
            if (count < 1) {
                return -1;
            }
            const int32_t first = object->GetDrawStartP();
            int32_t bar = GetIndexFromX(pt.x, first, first + count - 1, object->GetXScale(), 0);
            const int32_t n = object->GetDataCnt();
            if (bar >= 0 && bar < n) {
                // Of 100 bars, bar 97 becomes 2. An index outside the data is passed on as it is.
                bar = n - bar - 1;  // counted from the newest bar
            }
            if (IsSelectedAutoTrendLine(*object, rect, pt, bar)) {
                return key;
            }
        } else if (object->IsSeletedDrawObject(rect, pt) != 0) {
            return key;
        }
    }
    return -1;
}

// The first series in insertion order with one of these styles is the one points snap to. Null
// means the pane has none, and callers must check for it.
CDrawObject* CRegionCanvas::GetCandleDrawObject() const {
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        CDrawObject* object = GetDrawObject(key);
        if (object == nullptr) {
            continue;
        }
        switch (object->GetChartStyle()) {
            case 1:
            case 4:
            case 5:
            case 6:
            case 8:
                return object;
            default:
                break;
        }
    }
    return nullptr;
}

namespace {
// The style object that draws the candle series: plain, logarithmic or averaged candles (the
// last two convert points on their own scale).
CJapan& CandleStyle(CDrawObject& candle) {
    switch (CDrawObject::StyleOf(candle.GetChartStyle(), candle.GetLogFlag())) {
        case CDrawObject::Style::Log:
            return candle.m_Log;
        case CDrawObject::Style::AvgCandle:
            return candle.m_AvgCandle;
        default:
            return candle.m_Japan;
    }
}

// The in-place magnet of the candle's style: the bar position under pt.
int32_t SnapIntoCandle(CDrawObject& candle, const platform::ui::Rect& rect,
                       platform::ui::Point& pt) {
    return CandleStyle(candle).TransJapanPointEx(rect, pt);
}
}  // namespace

platform::ui::Point CRegionCanvas::TransJapanPoint(platform::ui::Point pt) const {
    CDrawObject* candle = GetCandleDrawObject();
    if (candle == nullptr) {
        return pt;
    }
    return CandleStyle(*candle).TransJapanPoint(GetCalcuRegionRect(), pt);
}

// Snaps both points to the candle series and returns the number of bars they span, both ends
// included: bars 10 and 14 give 5. Without a candle series the result is 0, but p1 and p2 have
// already taken the row of p3.
int32_t CRegionCanvas::TransJapanPoint3(platform::ui::Point& p1, platform::ui::Point& p2,
                                        platform::ui::Point& p3, int32_t /*unused*/,
                                        int32_t keepX) const {
    // Both points start from the same height, so the snapping of each depends on its own x alone.
    p1.y = p3.y;
    p2.y = p3.y;
    CDrawObject* candle = GetCandleDrawObject();
    if (candle == nullptr) {
        return 0;
    }
    const platform::ui::Rect rect = GetCalcuRegionRect();
    // Snapping changes its point in place. Copies are used so that x reaches the caller only when
    // keepX is not 0.
    platform::ui::Point a = p1;
    platform::ui::Point b = p2;
    const int32_t first = SnapIntoCandle(*candle, rect, a);
    const int32_t second = SnapIntoCandle(*candle, rect, b);
    p1.y = a.y;
    p2.y = b.y;
    if (keepX != 0) {
        p1.x = a.x;
        p2.x = b.x;
    }
    return std::abs(first - second) + 1;
}

// Fits the points of kinds 17 to 22 to the data of the bars between p1 and p2. It turns x into bar
// indexes, counts that range from the newest bar, asks the cell for its bounds and converts them
// to rows. On an early return the points are left untouched.
void CRegionCanvas::TransJapanPoint2(platform::ui::Point& p1, platform::ui::Point& p2,
                                     platform::ui::Point& p3, int32_t kind, int32_t keepX) const {
    if (kind < 17 || kind > 22) {
        return;
    }
    CDrawObject* candle = GetCandleDrawObject();
    CDataCell* cell = candle != nullptr ? candle->GetDataCell() : nullptr;
    if (cell == nullptr || m_fDrawXScale <= 0.0f || m_nDrawCount < 1) {
        return;
    }
    // The volume-proportional layout places bars by the axis' edge tables; without them the
    // conversions have no answer.
    if (m_pProperties != nullptr && m_pProperties->m_bEquiVolume != 0) {
        return;
    }
    const platform::ui::Rect rect = GetRealRegionRect();
    const CLocationUtil util(rect);
    const int32_t first = m_nDrawStart;
    const int32_t last = first + m_nDrawCount - 1;
    // Points beyond the plot count as its first or last drawn bar.
    auto barAt = [&](int32_t x) {
        if (x >= rect.right) {
            return last;
        }
        if (x <= rect.left) {
            return first;
        }
        return util.XToIndex(x, first, last, m_fDrawXScale);
    };
    // A drawing start below 0 can yield a negative index, which is held at the oldest bar.
    const int32_t b1 = std::max(barAt(p1.x), 0);
    const int32_t b2 = std::max(barAt(p2.x), 0);

    // The range counted from the newest bar: start s, c bars.
    const int32_t n =
        m_pMainTimeData != nullptr ? m_pMainTimeData->GetDataCnt() : cell->GetDataCnt();
    const int32_t newest = std::max(b1, b2);
    const int32_t span = std::abs(b1 - b2);
    // With 100 bars, points on 90 and 95 give s = 4 and c = 6. When the newer point lies past the
    // data, the range is cut at the newest bar: 95 and 102 give s = 0 and c = 7 + 100 - 102 = 5.
    int32_t s = std::max(n - 1 - newest, 0);
    int32_t c = n - 1 - newest > 0 ? span + 1 : span + n - newest;
    const int32_t blanks = m_pMainTimeData != nullptr ? m_pMainTimeData->GetFeedBlankCnt() : 0;
    // The newest blank bars are taken out of the range: s = 0 and c = 5 with 2 blanks become s = 2
    // and c = 3.
    if (blanks > 0 && s < blanks) {
        c -= blanks - s;
        s = blanks;
    }

    const int32_t max = GetMax();
    const int32_t min = GetMin();
    const int32_t paneMask = GetMask() != 0 ? GetMask() : 1;
    const int32_t seriesMask = candle->GetMask() != 0 ? candle->GetMask() : 1;
    // Series values are brought to the pane's divisor before they meet its range. With a pane
    // divisor of 100 and a series divisor of 10, 1234 becomes 12340. A divisor of 0 counts as 1.
    const double factor = static_cast<double>(paneMask) / seriesMask;
    const float yScale = GetYScale();
    const int32_t log = GetLogFlag();
    const int32_t reverse = GetReverseUse();
    auto rowOf = [&](int32_t value) {
        return util.ValueToY(static_cast<int32_t>(value * factor), max, min, yScale, log, reverse);
    };

    // From 21 on only the rows change: p1 goes to the maximum and p2 to the minimum, whichever of
    // them is further left.
    if (kind >= 21) {
        p1.y = rowOf(cell->GetMax(1, c, s));
        p2.y = rowOf(cell->GetMin(1, c, s));
        return;
    }
    int32_t older = 0;
    int32_t newer = 0;
    const int32_t outer = cell->GetLRTBound(c, s, older, newer, kind - 17);
    // The older value belongs to the left point, and the user may have drawn in either direction,
    // so the bars decide and not the argument order.
    platform::ui::Point& left = b1 <= b2 ? p1 : p2;
    platform::ui::Point& right = b1 <= b2 ? p2 : p1;
    left.y = rowOf(older);
    right.y = rowOf(newer);
    // Kind 17 has two points only, so p3 stays as it was.
    if (kind >= 18) {
        p3.y = rowOf(outer);
    }
    // In contrast to TransJapanPoint3, here it is 0 that replaces x, moving it to the centre of
    // the bar.
    if (keepX == 0) {
        p1.x = util.OffsetToX(b1 - first, first, last, m_fDrawXScale);
        p2.x = util.OffsetToX(b2 - first, first, last, m_fDrawXScale);
    }
}

// Reads the date from the first 10 characters and the time from the last 8: "2024/03/15 09:30:00"
// gives 20240315 and 93000. Leading zeros are lost, since both are plain numbers.
void CRegionCanvas::GetDateTime(const std::string& text, long& date, long& time) {
    auto digits = [](const std::string& part, char drop) {
        long value = 0;
        for (const char c : part) {
            if (c == drop) {
                continue;
            }
            // Any character besides digits and the separator ends the number; digits read so far
            // are kept.
            if (c < '0' || c > '9') {
                break;
            }
            value = value * 10 + (c - '0');
        }
        return value;
    };
    date = digits(text.substr(0, std::min<size_t>(10, text.size())), '/');
    time = digits(text.size() >= 8 ? text.substr(text.size() - 8) : text, ':');
}

// Returns 2 as soon as a series answers 2, and the last key added is then that series. Otherwise
// the first nonzero answer decides between 1 and 0.
int32_t CRegionCanvas::IsSeletedDrawObject(std::vector<uint32_t>& keys, platform::ui::Point pt) {
    const platform::ui::Rect rect = GetCalcuRegionRect();
    int32_t first = 0;
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        CDrawObject* object = GetDrawObject(key);
        if (object == nullptr) {
            continue;
        }
        const int32_t r = object->IsSeletedDrawObject(rect, pt);
        // Keys are added for each series tested, hit or not, so on a result of 1 the list holds
        // all of them. On 0 it is emptied, including what the caller had put in.
        keys.push_back(static_cast<uint32_t>(key));
        if (r == 2) {
            return 2;
        }
        if (first == 0) {
            first = r;
        }
    }
    if (first == 1) {
        return 1;
    }
    keys.clear();
    return 0;
}

// Any side other than 'R' is taken as the left. The log flags are not touched, so they can be set
// before this call.
void CRegionCanvas::InitMinMax(char side) {
    using namespace regioncanvas;
    if (side == 'R') {
        m_lMaxR = kRangeUnsetMax;
        m_lMinR = kRangeUnsetMin;
        m_nMaskR = 1;
        m_strUnitR.clear();
        m_nValidPointR = 0;
        m_fYScaleR = 0.0f;
        m_bReverseR = 0;
    } else {
        m_lMaxL = kRangeUnsetMax;
        m_lMinL = kRangeUnsetMin;
        m_nMaskL = 1;
        m_strUnitL.clear();
        m_nValidPointL = 0;
        m_fYScaleL = 0.0f;
        m_bReverseL = 0;
    }
    // These two flags belong to both sides, so resetting one side clears them for the other as
    // well.
    m_bZeroBase = 0;
    m_bCandleData = 0;
}

// Pixels per stored unit: a height of 177 over a range of 354 gives 0.5. An empty range gives 0,
// which the getters read as an unused side. The difference is taken in 64 bits, as two int32
// bounds can be further apart than int32 holds.
float CRegionCanvas::CalcuIndexScale(int32_t max, int32_t min) const {
    if (max == min) {
        return 0.0f;
    }
    return static_cast<float>(GetCalcuRegionRect().height()) /
           static_cast<float>(static_cast<int64_t>(max) - min);
}

// Tells the kinds that SetIndexData treats as indicators when option 2 keeps them from widening
// the right scale.
int32_t CRegionCanvas::CheckExceptJipyo(int32_t kind) {
    return kind == 2 || (kind >= 10 && kind <= 76) ? 1 : 0;
}

// The limits themselves belong to the smaller step: a range of exactly 50 gives 5, and 51 gives
// 10.
int32_t CRegionCanvas::GetIndexRoundUnit(int32_t range) {
    if (range > 10000) {
        return 1000;
    }
    if (range > 1000) {
        return 100;
    }
    if (range > 50) {
        return 10;
    }
    return 5;
}

// Widens a side's range by another one that may use a different divisor. Both are compared as real
// values and stored again in the larger divisor: 100 to 200 at divisor 10 and 1500 to 2500 at
// divisor 100 join to 10 to 25, stored as about 1000 to 2500 at divisor 100.
void CRegionCanvas::MergeMinMax(char side, int32_t max, int32_t min, int32_t divisor,
                                int32_t decimals, const std::string& unit, int32_t reverse) {
    using namespace regioncanvas;
    const bool right = side == 'R';
    int32_t& storedMax = right ? m_lMaxR : m_lMaxL;
    int32_t& storedMin = right ? m_lMinR : m_lMinL;
    int32_t& storedMask = right ? m_nMaskR : m_nMaskL;
    const int32_t m = divisor == 0 ? 1 : divisor;
    const int32_t stored = storedMask == 0 ? 1 : storedMask;
    // These limits stand for an absent range: any real bound beats them in the max and min below.
    constexpr float kLow = -2147483648.0f;
    constexpr float kHigh = 2147483648.0f;
    float curHi = kLow;
    float curLo = kHigh;
    if (!Sentinel(storedMax) && !Sentinel(storedMin)) {
        curHi = static_cast<float>(storedMax) / static_cast<float>(stored);
        curLo = static_cast<float>(storedMin) / static_cast<float>(stored);
    }
    float newHi = kLow;
    float newLo = kHigh;
    if (!Sentinel(max) && !Sentinel(min)) {
        newHi = static_cast<float>(max) / static_cast<float>(m);
        newLo = static_cast<float>(min) / static_cast<float>(m);
    }
    const float hiR = std::max(curHi, newHi);
    const float loR = std::min(curLo, newLo);
    const int32_t d = std::max(m, stored);
    // Still at a limit means neither range was set, so the stored markers must stay.
    if (std::fabs(hiR) != kHigh && std::fabs(loR) != kHigh) {
        // The half units push both bounds outward, so that conversion to integers does not cut
        // into the range.
        storedMax = HeldBound(static_cast<double>(d) * hiR + 0.5);
        storedMin = HeldBound(static_cast<double>(d) * loR - 0.5);
    }
    if (right) {
        m_nValidPointR = decimals;
        m_nMaskR = d;
        m_strUnitR = unit;
        // Once a series has reversed the side, later ones cannot turn it back, while decimals and
        // unit follow the series merged last.
        if (m_bReverseR == 0) {
            m_bReverseR = reverse;
        }
    } else {
        m_nValidPointL = decimals;
        m_nMaskL = d;
        m_strUnitL = unit;
        if (m_bReverseL == 0) {
            m_bReverseL = reverse;
        }
    }
}

// Replaces the right range where MergeMinMax would widen it. The reverse flag is still only ever
// switched on.
void CRegionCanvas::TakeRightRange(int32_t hi, int32_t lo, const CDrawObject& object) {
    m_lMaxR = hi;
    m_lMinR = lo;
    const int32_t mask = object.GetMask();
    m_nMaskR = mask == 0 ? 1 : mask;
    m_strUnitR = object.GetUnitString();
    m_nValidPointR = object.GetValidPoint();
    if (m_bReverseR == 0) {
        m_bReverseR = object.GetReverseUse();
    }
}

// Works out the range one visible series needs, then applies it by scale mode: 0 replaces the
// right range, 1 widens it, 2 and 3 do the same on the left, and any other mode scales the object
// by itself. The range passes through fallback, fixed bounds, base values and widening in that
// order, each step working on the result of the one before.
void CRegionCanvas::SetIndexData(int32_t key) {
    using namespace regioncanvas;
    CDrawObject* object = GetDrawObject(key);
    if (object == nullptr || object->m_bShow == 0) {
        return;
    }
    const int32_t k = object->GetDataKind();
    const int32_t mode = object->m_nScaleMode;
    const int32_t opt = mode == 2 || mode == 3 ? m_nMinMaxOptL : m_nMinMaxOptR;
    const CCalculater::Extremes range = object->GetMaxMin(opt);
    int32_t hi = range.max;
    int32_t lo = range.min;
    CDataCell* cell = object->GetDataCell();

    if (k == CDataCell::kPrice && (hi == kRangeUnsetMax || lo == kRangeUnsetMin)) {
        // Starts as a marker, so a missing cell or a blank count beyond the array counts as no
        // close.
        int32_t c = kRangeUnsetMin;
        if (cell != nullptr && cell->GetDataArrayCnt() >= 4) {
            const int32_t at = cell->GetCurFeedBlankCnt();
            if (at >= 0 && at < cell->GetArrayLength(3)) {
                c = cell->GetData()[3][at];
            }
        }
        const CProperties* o = m_pProperties;
        if (Sentinel(c) || c == kEmptyBarValue) {
            // The newest close is a marker too: there is no value to centre a range on, and the
            // range stays unset (a marker plus a margin is no price).
        } else if (o != nullptr && o->m_nUserYScale[1] != -1 && o->m_nUserYScale[2] != -1) {
            hi = std::max(c, o->m_nUserYScale[1]);
            lo = std::min(c, o->m_nUserYScale[2]);
        } else {
            const int32_t d = o != nullptr ? o->m_CurValue[4] : 0;
            // With d = 3 the margin is 5 * 10^2 = 500, so a close of 10000 gives 9500 to 10500.
            // For a close of 0 the lower bound stays at 0.
            const double margin = std::pow(10.0, static_cast<double>(d - 1)) * 5.0;
            lo = c;
            if (c != 0) {
                lo = chartpx::ToInt32(static_cast<double>(c) - margin);
            }
            hi = chartpx::ToInt32(static_cast<double>(c) + margin);
        }
    }

    const bool priceLike = k == 0 || k == 1 || k == 3;
    // Kinds 0, 1 and 3 obey fixed bounds only under option 0; other kinds obey them under any
    // option. Each bound is replaced on its own, so one may be fixed while the other follows the
    // data.
    if (object->GetFixFlag() != 0 && (!priceLike || opt == 0)) {
        if (!Sentinel(object->GetFixMax())) {
            hi = object->GetFixMax();
        }
        if (!Sentinel(object->GetFixMin())) {
            lo = object->GetFixMin();
        }
    }
    // The base value and the two further ones, each when in use, widen the range.
    const auto widen = [&](int32_t b) {
        if (hi < b) {
            hi = b;
        } else {
            lo = std::min(lo, b);
        }
    };
    if (object->GetBaseUseFlag() != 0) {
        widen(object->GetBaseValue());
    }
    for (int32_t which = 0; which < 2; ++which) {
        if (object->GetFurtherBaseUseFlag(which) != 0) {
            widen(object->GetFurtherBaseValue(which));
        }
    }
    if (k == CDataCell::kPrice && object->GetDataArrCnt() == 4) {
        // Leaves the margins and rounding to SetDrawObject, which runs once the whole group is
        // known.
        m_bCandleData = 1;
    } else {
        // A flat series would get a scale of 0. A range of 50 to 50 becomes 40 to 60, while 0 to 0
        // becomes 0 to 10 so as not to go below zero.
        if (lo == hi && !Sentinel(hi)) {
            // Widened by 10 each way, short of the markers at the ends of the range.
            hi = static_cast<int32_t>(std::min<int64_t>(int64_t{hi} + 10, kRangeUnsetMin - 1));
            if (lo != 0) {
                lo = static_cast<int32_t>(std::max<int64_t>(int64_t{lo} - 10, kRangeUnsetMax + 1));
            }
        }
        if (k == 1 || k == 3) {
            m_bZeroBase = 1;
        }
    }
    // While slot 0 is set, the slots for maximum and minimum follow the data. When it is 0 they
    // are left alone, and SetDrawObject takes the range from them.
    if (k == CDataCell::kPrice && mode == 0 && m_pProperties != nullptr &&
        m_pProperties->m_nUserYScale[0] != 0) {
        m_pProperties->m_nUserYScale[1] = hi;
        m_pProperties->m_nUserYScale[2] = lo;
    }

    const int32_t mask = object->GetMask() == 0 ? 1 : object->GetMask();
    const std::string unit = object->GetUnitString();
    const int32_t decimals = object->GetValidPoint();
    const int32_t reverse = object->GetReverseUse();
    const auto finishRight = [&] {
        // A logarithmic scale needs a positive lower bound, so 500 stands in. The zero base is
        // applied after it and wins; MakeLogSteps counts that 0 as 1. The scale comes last because
        // it depends on both.
        if (m_bLogR != 0 && m_lMinR <= 0) {
            m_lMinR = 500;
        }
        if (m_bZeroBase != 0) {
            m_lMinR = 0;
        }
        m_fYScaleR = CalcuIndexScale(m_lMaxR, m_lMinR);
        m_bScaleSetR = 1;
    };
    const auto finishLeft = [&] {
        if (m_bLogL != 0 && m_lMinL <= 0) {
            m_lMinL = 500;
        }
        if (m_bZeroBase != 0) {
            m_lMinL = 0;
        }
        m_fYScaleL = CalcuIndexScale(m_lMaxL, m_lMinL);
        m_bScaleSetL = 1;
    };
    switch (mode) {
        case 0:
            TakeRightRange(hi, lo, *object);
            if (m_bLogR != 0) {
                m_lMinR = lo > 0 ? lo : 500;
            }
            if (m_bZeroBase != 0) {
                m_lMinR = 0;
            }
            // Remembers that the range came from an indicator, so that under option 2 the next
            // other series replaces it.
            if (CheckExceptJipyo(k) == 1) {
                m_bIndicatorScaleR = 1;
            }
            m_fYScaleR = CalcuIndexScale(m_lMaxR, m_lMinR);
            m_bScaleSetR = 1;
            break;
        case 1:
            // Under option 2 an indicator takes the right scale only while that is unset. The
            // first other series then replaces the indicator's range, and those after it widen the
            // result.
            if (m_nMinMaxOptR == 2) {
                if (CheckExceptJipyo(k) == 1) {
                    if (m_lMaxR == kRangeUnsetMax && m_lMinR == kRangeUnsetMin) {
                        TakeRightRange(hi, lo, *object);
                        m_bIndicatorScaleR = 1;
                    }
                } else if (m_bIndicatorScaleR == 0) {
                    MergeMinMax('R', hi, lo, mask, decimals, unit, reverse);
                } else {
                    TakeRightRange(hi, lo, *object);
                    m_bIndicatorScaleR = 0;
                }
            } else {
                MergeMinMax('R', hi, lo, mask, decimals, unit, reverse);
            }
            finishRight();
            break;
        case 2:
            m_lMaxL = hi;
            m_lMinL = lo;
            if (m_bLogL != 0) {
                m_lMinL = lo > 0 ? lo : 500;
            }
            if (m_bZeroBase != 0) {
                m_lMinL = 0;
            }
            m_nMaskL = mask;
            m_strUnitL = unit;
            m_nValidPointL = decimals;
            if (m_bReverseL == 0) {
                m_bReverseL = reverse;
            }
            m_fYScaleL = CalcuIndexScale(m_lMaxL, m_lMinL);
            m_bScaleSetL = 1;
            break;
        case 3:
            MergeMinMax('L', hi, lo, mask, decimals, unit, reverse);
            finishLeft();
            break;
        default: {
            float yScale = CalcuIndexScale(hi, lo);
            // Kind 74 has to line up with the series on the right scale, so it borrows that range
            // and scale as they stand.
            if (k == 74) {
                yScale = m_fYScaleR;
                hi = m_lMaxR;
                lo = m_lMinR;
            }
            object->SetYScale(yScale);
            object->SetMax(hi);
            object->SetMin(lo);
            object->SetReverseUse(object->GetReverseUse());
            break;
        }
    }
}

// Gives the candle range its margins, rounds it in displayed digits and stores it on the right
// side. For 10012 to 12034 with 10 percent margins, divisor 1 and no decimals, the range becomes
// 9810 to 12236, the step is 100, and the result is 9800 to 12300. The properties must be
// attached, which the caller checks.
void CRegionCanvas::RoundCandleRange(int32_t& hi, int32_t& lo) {
    using namespace regioncanvas;
    CProperties& o = *m_pProperties;
    // In 64 bits and held short of the markers: margins on a range near the ends of int32.
    const int64_t range = int64_t{hi} - lo;
    const auto inRange = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, kRangeUnsetMax + 1, kRangeUnsetMin - 1));
    };
    hi = inRange(hi + std::abs(int64_t{o.m_lUpMargin}) * range / 100);
    lo = inRange(lo - std::abs(int64_t{o.m_lDownMargin}) * range / 100);
    const int32_t divisor = m_nMaskR == 0 ? 1 : m_nMaskR;
    const int32_t decimals = m_nValidPointR;
    int64_t high = DisplayedUnits(hi, divisor, decimals);
    int64_t low = DisplayedUnits(lo, divisor, decimals);
    // Stored units per displayed digit: divisor 100 with 1 decimal gives 10. It is kept at 1 or
    // more because it is a divisor further down.
    const int64_t u = std::max<int64_t>(divisor / Pow10Wide(decimals), 1);
    const int64_t r = GetIndexRoundUnit(static_cast<int32_t>(high - low));
    if (high - low > r) {
        if (high % r != 0) {
            // Integer division cuts toward zero, which already moves a negative bound up: -15 with
            // step 10 becomes -10. Only a positive one needs the extra step.
            high = (high / r + (high > 0 ? 1 : 0)) * r;
        }
        low -= low % r;
    }
    // Bounds that display alike are opened by one step each way to keep the scale from being 0.
    if (high == low) {
        high += r;
        low -= r;
    }
    const int32_t current = o.m_CurValue[0];
    hi = inRange(high * u);
    lo = inRange(low * u);
    // A bound within 9 units of the current value would put that value on the plot's edge, so it
    // moves one step further out. With a step of 100, a lower bound of 9800 and a current value of
    // 9805 give 9700.
    if (std::abs(static_cast<int64_t>(lo) - current) <= 9) {
        lo = inRange((low - r) * u);
    }
    if (std::abs(static_cast<int64_t>(hi) - current) <= 9) {
        hi = inRange((high + r) * u);
    }
    m_lMaxR = hi;
    m_lMinR = lo;
    m_fYScaleR = CalcuIndexScale(hi, lo);
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        const CDrawObject* object = GetDrawObject(key);
        if (object == nullptr || object->GetDataKind() != CDataCell::kFibonacci) {
            continue;
        }
        const platform::ui::Rect plot = GetDrawRegionRect(1);
        // This row lies 29 percent of the plot height above its top. The value found there becomes
        // the new maximum, so a linear range of 0 to 1000 grows to about 1290. One such series is
        // enough, hence the break below.
        const int32_t y = plot.bottom - (plot.height() * 1290) / 1000;
        const CLocationUtil util(plot);
        const int32_t top = util.YToValue(y, m_lMaxR, m_lMinR, m_fYScaleR, m_bLogR, 0);
        // The new maximum is rounded up by the same step as before, so it stays on the same grid.
        int64_t units = top / u;
        if (units % r != 0) {
            units = (units / r + (units > 0 ? 1 : 0)) * r;
        }
        hi = static_cast<int32_t>(units * u);
        m_lMaxR = hi;
        break;
    }
    // The caller gets the range through hi and lo and works out the scale again, since the maximum
    // may have grown. The slots keep it for later passes that run with slot 0 at 0.
    o.m_nUserYScale[1] = hi;
    o.m_nUserYScale[2] = lo;
}

// Closes a group: every series in it receives the same range, scale, divisor, log and reverse
// flag, and so shares one axis.
void CRegionCanvas::SetDrawObject(char side, CMapIntToOb* group) {
    if (group == nullptr) {
        return;
    }
    const bool right = side == 'R';
    int32_t hi = right ? m_lMaxR : m_lMaxL;
    int32_t lo = right ? m_lMinR : m_lMinL;
    float yScale = right ? m_fYScaleR : m_fYScaleL;
    // Only a right-hand group that contained candles gets this treatment.
    if (right && m_bCandleData != 0 && m_pProperties != nullptr) {
        CProperties& o = *m_pProperties;
        if (o.m_nUserYScale[0] == 0) {
            m_lMaxR = o.m_nUserYScale[1];
            m_lMinR = o.m_nUserYScale[2];
            hi = m_lMaxR;
            lo = m_lMinR;
            // Equal bounds would scale to 0, so they are opened by 10000 each way. The two checks
            // after this keep the current value off the edges.
            if (hi == lo) {
                hi += 10000;
                lo -= 10000;
            }
            const int32_t current = o.m_CurValue[0];
            if (std::abs(static_cast<int64_t>(lo) - current) <= 9) {
                lo -= 10000;
            }
            if (std::abs(static_cast<int64_t>(hi) - current) <= 9) {
                hi += 10000;
            }
        } else {
            RoundCandleRange(hi, lo);
        }
        yScale = CalcuIndexScale(hi, lo);
        m_fYScaleR = yScale;
        // Cleared once used, so a later group without candles keeps its own range.
        m_bCandleData = 0;
    }
    const int32_t log = right ? m_bLogR : m_bLogL;
    const int32_t mask = right ? m_nMaskR : m_nMaskL;
    const int32_t reverse = right ? m_bReverseR : m_bReverseL;
    for (const int32_t key : group->GetOrder()) {
        auto* object = static_cast<CDrawObject*>(group->GetAt(key));
        if (object == nullptr) {
            continue;
        }
        object->SetYScale(yScale);
        object->SetMax(hi);
        object->SetMin(lo);
        object->SetLogFlag(log);
        object->SetMinMaxMask(mask);
        object->SetReverseUse(reverse);
    }
}

// Rebuilds both sides from nothing in one pass. A series in mode 0 or 2 starts a new group on its
// side, and so does one in mode 1 or 3 that is the first there or has style 4 or 8. After the pass
// each side holds the range of its last group, while series of earlier groups keep the scale they
// were given.
void CRegionCanvas::SetAutoRegionScale() {
    m_bScaleSetR = 0;
    m_bScaleSetL = 0;
    InitMinMax('R');
    InitMinMax('L');
    CMapIntToOb rightGroup;
    CMapIntToOb leftGroup;
    int32_t rightCount = 0;
    int32_t leftCount = 0;
    const auto join = [&](CMapIntToOb& group, int32_t& counter, int32_t key, CDrawObject* object) {
        // The groups only borrow the objects, which stay owned by the pane's map, so emptying a
        // group deletes nothing.
        SetIndexData(key);
        group.Add(object);
        ++counter;
    };
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        CDrawObject* object = GetDrawObject(key);
        // This kind does not shape the range here; RoundCandleRange makes room for it.
        if (object == nullptr || object->GetDataKind() == CDataCell::kFibonacci) {
            continue;
        }
        const int32_t m = object->m_nScaleMode;
        const int32_t s = object->GetChartStyle();
        const int32_t k = object->GetDataKind();
        if (m == 0 || (m == 1 && (rightCount == 0 || s == 4 || s == 8))) {
            // The finished group must be written out before InitMinMax wipes the range it is to
            // receive.
            if (rightGroup.GetSize() > 0) {
                SetDrawObject('R', &rightGroup);
            }
            // Style 4 selects the logarithmic scale. The flag must be set before join, because
            // SetIndexData reads it when choosing the lower bound.
            m_bLogR = s == 4 ? 1 : 0;
            InitMinMax('R');
            rightGroup.RemoveAll();
            join(rightGroup, rightCount, key, object);
        } else if (m == 1 || k == 74) {
            join(rightGroup, rightCount, key, object);
        } else if (m == 2 || (m == 3 && (leftCount == 0 || s == 4 || s == 8))) {
            if (leftGroup.GetSize() > 0) {
                SetDrawObject('L', &leftGroup);
            }
            m_bLogL = s == 4 ? 1 : 0;
            InitMinMax('L');
            leftGroup.RemoveAll();
            join(leftGroup, leftCount, key, object);
        } else if (m == 3) {
            join(leftGroup, leftCount, key, object);
        } else {
            SetIndexData(key);
        }
    }
    // The last group on each side has no successor to trigger its writing, so it is done here.
    if (rightGroup.GetSize() > 0) {
        SetDrawObject('R', &rightGroup);
    }
    if (leftGroup.GetSize() > 0) {
        SetDrawObject('L', &leftGroup);
    }
}

void CRegionCanvas::SetAutoRegionXScale(float xScale, int32_t start, int32_t count,
                                        int32_t timeCount) {
    // Kept on the canvas for TransJapanPoint2 and passed on to the series, so both place bars by
    // the same layout. A series added later has not received these values until this runs again.
    m_fDrawXScale = xScale;
    m_nDrawStart = start;
    m_nDrawCount = count;
    for (const int32_t key : m_mapDrawObject.GetOrder()) {
        if (CDrawObject* object = GetDrawObject(key)) {
            object->SetXScale(xScale);
            object->SetDrawStartP(start);
            object->SetDispCnt(count);
            object->SetTimeDataCnt(timeCount);
        }
    }
}
