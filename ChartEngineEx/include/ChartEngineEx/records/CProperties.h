#pragma once
// CProperties: the chart-wide options and layout values of one chart window (scale widths and
// margins, font size, colours, display modes, the order- and position-line styles) and the links
// the drawing styles need (the main time axis, the price series). The chart window owns one,
// writes its fields through its own setters and hands its address to every data cell and time
// axis; the drawing styles read it through the data cell. Its own operation is GetIndexWidth.
//
// The holder records (BOX...) are declared with their defaults for completeness of the saved
// layouts; nothing creates, copies or reads them.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <string>

#include "ChartEngineEx/records/StyleRecords.h"

#pragma GCC visibility push(default)

// Declared inside the exported region: a class's visibility is fixed where it is first
// declared.
class CTimeDataCell;
class CDataCell;

class CProperties {
public:
    CProperties() = default;
    CProperties(const CProperties&) = default;
    CProperties& operator=(const CProperties&) = default;
    virtual ~CProperties() = default;

    // The width of the price-scale area in pixels: the narrow width (m_nLeftIndexGap) when the
    // display option is 0, withScale is not 0 and no series uses the left scale; else the wide
    // width (m_nLeftIndexWidth).
    int32_t GetIndexWidth(int32_t withScale) const;

    int32_t m_nTrendPattern = -1;  // drawing-tool pattern in use
    int32_t m_nTrendMode = 0;      // drawing-tool mode
    // The volume-by-price indicator (data kind 21) the chart window registered when it was
    // added: the state is 1 while one is registered, the key its draw object's index (read as
    // 16 bits by the property-change report; -1 once it was removed) and m_nReserved2 its pane.
    int32_t m_nMeamulState = 0;
    int32_t m_nReserved1 = -1;
    int32_t m_nMeamulValue = 0;
    int32_t m_nChangeKey = -1;
    int32_t m_nReserved2 = 0;
    int32_t m_bMainCurPriceUse = 0;
    int32_t m_nFontBong = 0;
    int32_t m_lUpMargin = 0;
    int32_t m_lDownMargin = 0;
    int32_t m_nRegionMinMaxOpt = 1;  // pane range mode 0-2
    std::array<int32_t, 4> m_nIndicatorStyle = {0, 0, 1, 1};
    int32_t m_bEquiVolume = 0;        // volume-proportional x layout (chart styles 5 and 6)
    int32_t m_bEquiVolumeCandle = 0;  // its second form (chart style 6)
    CTimeDataCell* m_pMainTimeData = nullptr;  // the main time axis (not owned)
    std::array<int32_t, 5> m_CurValue{};       // current value shown by the chart window
    CDataCell* m_pPriceDataCell = nullptr;     // the price series (not owned)
    std::array<int32_t, 2> m_nFixCanvas = {0, 150};
    int32_t m_nExChart = 0;          // derived chart style in use
    int32_t m_nIndexDisplayOpt = 0;  // nonzero: always the wide price-scale width
    int32_t m_nDivideWndDispOpt = 1;
    // History growth: nonzero makes feed-blank moves grow the arrays instead of dropping the
    // oldest bars.
    int32_t m_nDataReservedOpt = 0;
    std::string m_strReserved;
    int32_t m_nDeserved = 0;
    // Bar end: a new bar is counted from the first second after its start, and a newly opened
    // price bar stays empty until its first update.
    int32_t m_nRealMode = 0;
    int32_t m_nIchimokuCnt = 0;   // Ichimoku series shown (their cells reach beyond the newest bar)
    int32_t m_nIchimokuTime = 0;  // key of the Ichimoku series' time axis
    int32_t m_nIchimokuShift = 0;    // the Ichimoku's shift (its first parameter)
    int32_t m_nLeftIndexWidth = 80;  // wide price-scale width
    int32_t m_nRightIndexWidth = 60;
    int32_t m_nLeftIndexGap = 10;  // narrow price-scale width
    int32_t m_nRightIndexGap = 10;
    int32_t m_nFontSize = 9;  // points
    int32_t m_nTimeRegionHeight = 18;
    int32_t m_nTopMargin = 20;
    int32_t m_nBottomMargin = 3;
    COLORREF m_crIndexBack = 0x00252525;
    COLORREF m_crIndex = 0x00FFFFFF;
    COLORREF m_crBack = 0x00501400;
    COLORREF m_crIndexFrame = 0x00828080;
    std::array<COLORREF, 2> m_crDataWnd = {0x00252525, 0x00FFFFFF};
    bool m_bCurPriceLine = false;
    COLORREF m_crCurPriceLine = 0;
    std::array<COLORREF, 3> m_crCurrentPrice = {0x000000FF, 0x00FF0000, 0x00808040};
    int32_t m_nLeftScaleCnt = 0;                         // series with scale mode 2 or 3
    std::array<int32_t, 3> m_nUserYScale = {1, -1, -1};  // switch, then two bounds
    DORDERLINEPROP m_OrderLineProp;
    DCONTRACTLINEPROP m_ContractLineProp;
    bool m_bSimpleMode = false;
};

class BOXDJAPANPROP {
public:
    virtual ~BOXDJAPANPROP() = default;
    int32_t m_n1 = 1;
    int32_t m_n2 = 0;
    COLORREF m_cr1 = 0x00FF0000;
    COLORREF m_cr2 = 0x000000FF;
    std::string m_str;
    int32_t m_n3 = 40;
    int32_t m_n4 = 41;
    int32_t m_n5 = 1;
};

class BOXDAMERICAPROP {
public:
    virtual ~BOXDAMERICAPROP() = default;
    COLORREF m_cr = 0x00646464;
    std::string m_str;
    int32_t m_n1 = 44;
    int32_t m_n2 = 1;
};

class BOXDLINEPROP {
public:
    virtual ~BOXDLINEPROP() = default;
    COLORREF m_cr1 = 0x000000FF;
    int32_t m_n1 = 1;
    int32_t m_n2 = 0;
    std::string m_str1;
    std::string m_str2;
    int32_t m_n3 = 0;
    COLORREF m_cr2 = 0x000000FF;
    COLORREF m_cr3 = 0x00FF0000;
    int32_t m_n4 = 0;
    int32_t m_n5 = 41;
    int32_t m_n6 = 41;
    int32_t m_n7 = 40;
    int32_t m_n8 = 1;
};

class BOXDBARPROP {
public:
    virtual ~BOXDBARPROP() = default;
    COLORREF m_cr = 0x000CEA00;
    int32_t m_n1 = 0;
    std::string m_str1;
    int32_t m_n2 = 0;
    std::string m_str2;
    std::string m_str3;
    std::string m_str4;
    int32_t m_n3 = 45;
    int32_t m_n4 = 1;
};

class BOXDDRAWOBJDATA {
public:
    virtual ~BOXDDRAWOBJDATA() = default;
    int32_t m_n1 = 0;
    int32_t m_n2 = 0;
    int32_t m_n3 = 3;
    int32_t m_n4 = 0;
    int32_t m_n5 = -1;
};

class BOXDTIMEDATA {
public:
    virtual ~BOXDTIMEDATA() = default;
    std::string m_strLabel = "時系列";
    int32_t m_n1 = 0;
    int32_t m_n2 = 0;
    std::string m_str1;
    std::string m_str2;
    std::string m_str3;
    int32_t m_n3 = 0;
    int32_t m_n4 = 0;
};

#pragma GCC visibility pop
