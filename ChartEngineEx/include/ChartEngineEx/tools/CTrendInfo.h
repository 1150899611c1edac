#pragma once
// The records of the drawing tools a user places on a chart (trend lines, Fibonacci and Gann
// figures, channels, boxes, arrows, symbols, texts). A placed tool is one plain record,
// CTrendInfo: its kind, its three points (bar index, date-time text and price), its style and a
// few kind-specific values. Every tool operation switches on the record's kind.
//
// Kinds (TrendKind): 1 to 29. A one-point kind keeps its point in slot 2 (index 1); slots 1 and
// 3 hold the other converted mouse positions of its creation but do not shape the figure. Kinds
// 4, 6, 11 and 28 span the whole chart height and are kept by the chart window's own tool holder;
// every other kind by the pane it was drawn in. Kind 29 (the Fibonacci indicator's levels) is
// never stored.
//
// A record constructed and never placed has kind -1: every tool operation skips it
// (IsPlacedTrend).
//
// Drawing modes of every per-kind drawing (TrendDrawMode): 0 normal, with the record's attribute;
// 1 the XOR rubber band of an existing tool; 2 the XOR rubber band of a tool being created (the
// holder's own attribute, no record).
//
// Copying: copy construction and assignment copy every field, texts and attribute included;
// CopyTrendInfo is the assignment under its own name.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <string>

#include "ChartEngineEx/records/StyleRecords.h"

#pragma GCC visibility push(default)

class CRegionCanvas;

namespace trendkind {
inline constexpr int32_t kNone = -1;
inline constexpr int32_t kLine = 1;
inline constexpr int32_t kTrendLine = 2;
inline constexpr int32_t kHorizontal = 3;
inline constexpr int32_t kVertical = 4;
inline constexpr int32_t kText = 5;
inline constexpr int32_t kIchimokuTime = 6;
inline constexpr int32_t kIchimokuSpan = 7;
inline constexpr int32_t kFiboArc = 8;
inline constexpr int32_t kFiboFan = 9;
inline constexpr int32_t kFiboRetracement = 10;
inline constexpr int32_t kFiboTimeZone = 11;
inline constexpr int32_t kGannFanUp = 12;
inline constexpr int32_t kGannFanDown = 13;
inline constexpr int32_t kSpeedLines = 14;
inline constexpr int32_t kPitchfork = 15;
inline constexpr int32_t kAngle = 16;
inline constexpr int32_t kRegression = 17;
inline constexpr int32_t kRaffChannel = 18;
inline constexpr int32_t kStdDevChannel = 19;
inline constexpr int32_t kStdErrChannel = 20;
inline constexpr int32_t kThreeDivision = 21;
inline constexpr int32_t kFourDivision = 22;
inline constexpr int32_t kBox = 23;
inline constexpr int32_t kCircle = 24;
inline constexpr int32_t kUpArrow = 25;
inline constexpr int32_t kDownArrow = 26;
inline constexpr int32_t kSymbol = 27;
inline constexpr int32_t kCrossMarker = 28;
inline constexpr int32_t kFiboLevels = 29;

inline constexpr int32_t kFirstCommand = 32786;  // menu command of the first table entry
inline constexpr int32_t kLastCommand = 32812;

// The kind a drawing-tool command selects (32786 to 32812), or -1.
int32_t KindFromCommand(int32_t command);
// The command that selects a kind, or 0 for kinds without one (28, 29).
int32_t CommandFromKind(int32_t kind);
// Kinds 4, 6, 11 and 28: kept by the chart window's own holder.
bool IsCanvasLevelKind(int32_t kind);
// Points the kind uses: 1, 2 or 3.
int32_t PointCount(int32_t kind);
// Kinds whose point 1 can be grabbed to reshape (all but 3, 4, 5, 11, 12, 13, 25, 26, 27).
bool IsPoint1Grabbable(int32_t kind);
}  // namespace trendkind

enum class TrendDrawMode : int32_t { Normal = 0, RubberExisting = 1, RubberNew = 2 };

// The marks of absence in a record.
inline constexpr int32_t kNoBarIndex = -99999999;
inline constexpr const char* kNoDateTime = "9999999999999999";

// The style of one tool, or the current style of a tool holder.
class CTrendAttribute {
public:
    CTrendAttribute() = default;
    CTrendAttribute(const CTrendAttribute&) = default;
    CTrendAttribute& operator=(const CTrendAttribute&) = default;
    virtual ~CTrendAttribute() = default;
    friend bool operator==(const CTrendAttribute&, const CTrendAttribute&) = default;

    CHARTLOGFONT font;             // only the text tool uses it
    COLORREF colour = 0x000000FF;  // RGB(255, 0, 0)
    int32_t width = 1;             // pen width in pixels
    int32_t penStyle = 0;          // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
};

// One placed tool.
class CTrendInfo {
public:
    CTrendInfo() = default;
    CTrendInfo(const CTrendInfo&) = default;
    CTrendInfo& operator=(const CTrendInfo&) = default;
    virtual ~CTrendInfo() = default;
    friend bool operator==(const CTrendInfo&, const CTrendInfo&) = default;

    // Copies every field of source into this record and answers it; a self-copy changes
    // nothing.
    CTrendInfo& CopyTrendInfo(const CTrendInfo& source);

    // 0: a point with a date-time text is located by that text on the current data; 1: every
    // point by its bar index (set by the drawing of stored tools).
    uint8_t indexResolved = 0;
    int32_t kind = trendkind::kNone;
    std::array<int32_t, 3> barIndex = {kNoBarIndex, kNoBarIndex, kNoBarIndex};
    // "%d%06d" of the bar's date and time; empty or "9999999999999999": not on a bar.
    std::array<std::string, 3> dateTime;
    int32_t timeKind = -1;
    std::array<int32_t, 3> price = {-1, -1, -1};  // pane units (value x valueMultiplier)
    int32_t selected = -1;                        // nonzero: handles shown
    int32_t showInfo = 0;                         // value labels drawn; set by every creator
    int32_t valueMultiplier = -1;  // the pane's multiplier when placed (0 counts as 1)
    int32_t valueFormat = -1;
    std::string text;  // kind 5
    float xScale = -1.0f;
    float yScale = -1.0f;
    // Kinds 8, 12, 13: value units per bar; kind 22: extension code 1 none, 2 left, 3 right,
    // 4 both.
    int32_t gannPricePerBar = -1;
    int32_t gannLineMask = -1;  // bit 0 "1/8" ... bit 8 "8/1"; -1 all
    int32_t gannShowInfo = 0;
    CRegionCanvas* otherPane = nullptr;  // kind 28 (not owned)
    int32_t otherPaneRegion = -1;
    int32_t symbolId = -1;  // kind 27
    CTrendAttribute attribute;
    int32_t reserved1 = -1;
    int32_t reserved2 = -1;
    int32_t textWidth = -1;  // kind 5: the text box as last drawn (at least 10 x 10)
    int32_t textHeight = -1;
    int32_t reserved3 = -1;
    int32_t reserved4 = -1;
    int32_t reserved5 = -1;
    int32_t reserved6 = -1;
};

// A record that was placed: kind 1 to 29.
inline bool IsPlacedTrend(const CTrendInfo& info) {
    return info.kind >= 1 && info.kind <= trendkind::kFiboLevels;
}
// A date-time text that names a bar (neither empty nor "9999999999999999").
bool IsTrendDateTimeSet(const std::string& dateTime);

// One tool as the saved-trend map and the trend file hold it.
class CTrendInfoCell {
public:
    CTrendInfoCell() = default;
    CTrendInfoCell(const CTrendInfoCell&) = default;
    CTrendInfoCell& operator=(const CTrendInfoCell&) = default;
    virtual ~CTrendInfoCell() = default;

    static constexpr int32_t kCanvasPane = 1000;  // paneIndex of a canvas-level tool

    int32_t paneIndex = -1;
    int32_t dataKind = -1;
    CTrendInfo info;
    // The points in the order point 2, point 1, point 3.
    std::array<int32_t, 3> savedDate = {0, 0, 0};
    std::array<int32_t, 3> savedTime = {0, 0, 0};
    std::array<int32_t, 3> savedOffset = {0, 0, 0};
};

// The market kind (0 to 3) of the chart's instrument family; the chart window holds one.
class CTrendHistory {
public:
    static constexpr int32_t kSchema = 1;

    CTrendHistory() = default;
    virtual ~CTrendHistory() = default;

    int32_t m_nMarketKind = 0;
};

#pragma GCC visibility pop
