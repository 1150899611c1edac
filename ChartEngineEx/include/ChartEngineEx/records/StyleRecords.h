#pragma once
// The style property records of a chart series: colours, widths and fills per drawing style, the
// names of its lines, its base lines and shaded zones, an indicator's parameters, and the styles
// of the order and position lines. They are plain values: the chart screen builds them from its
// saved settings, the settings dialogs edit copies, and every series object holds one DALLPROP.
//
// Copying: the copy constructors copy every field. Assignment copies every field too, except in
// three records, which keep some fields of the target as they were:
// - DALLPROP keeps its three trailing integers (m_nReserved);
// - DBASELINE keeps its four reserved words (m_nReserved);
// - DJIPYOPARAM keeps parameter slot 5 (name and value).
//
// Colours are 0x00BBGGRR. Texts are UTF-8.
//
// Layer: model. Qt-free, built into ChartEngineEx-base and tested under the sanitizer build.

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/Color.h"

#pragma GCC visibility push(default)

using COLORREF = platform::ui::ColorRef;

// Candlesticks.
class DJAPANPROP {
public:
    DJAPANPROP() = default;
    DJAPANPROP(const DJAPANPROP&) = default;
    DJAPANPROP& operator=(const DJAPANPROP&) = default;
    virtual ~DJAPANPROP() = default;

    int32_t m_nDownFill = 0;  // nonzero: falling bodies are filled, else outlined
    int32_t m_nUpFill = 0;    // the same for rising bars
    COLORREF m_crDown = 0x00FFFF00;
    COLORREF m_crUp = 0x000000FF;
};

// OHLC bars.
class DAMERICAPROP {
public:
    DAMERICAPROP() = default;
    DAMERICAPROP(const DAMERICAPROP&) = default;
    DAMERICAPROP& operator=(const DAMERICAPROP&) = default;
    virtual ~DAMERICAPROP() = default;

    COLORREF m_crBar = 0x002068FF;
};

// One line of a series.
class DLINEPROP {
public:
    DLINEPROP() = default;
    DLINEPROP(COLORREF colour) : m_crLine(colour) {}
    DLINEPROP(const DLINEPROP&) = default;
    DLINEPROP& operator=(const DLINEPROP&) = default;
    virtual ~DLINEPROP() = default;

    COLORREF m_crLine = 0x000000FF;
    int32_t m_nThickness = 1;
    int32_t m_nEffect = 0;  // nonzero: drawn with a shadow (the style page's 3D check box)
    std::string m_strName;  // the line's label; also the data-window row label
};

// Up to four horizontal base lines and two shaded zones.
class DBASELINE {
public:
    static constexpr int32_t kMaxLines = 4;
    // The colour a base line slot has by default and gets back when its line is removed.
    static constexpr std::array<COLORREF, kMaxLines> kDefaultColors = {0x001200FF, 0x00FF682D,
                                                                       0x0000B419, 0x000084FF};

    DBASELINE() = default;
    DBASELINE(const DBASELINE&) = default;
    DBASELINE& operator=(const DBASELINE& other);  // keeps m_nReserved
    virtual ~DBASELINE() = default;

    std::array<int32_t, 4> m_nReserved{};     // carried by copies only; nothing reads them
    std::array<float, kMaxLines> m_fValue{};  // level of line i in the series' stored units
    std::array<COLORREF, kMaxLines> m_crLine = kDefaultColors;
    std::array<std::string, kMaxLines> m_strName;  // label at the right end of line i
    std::array<int32_t, kMaxLines> m_nWidth = {1, 1, 1, 1};
    int32_t m_nCount = 0;         // lines in use: slots 0 .. count-1
    int32_t m_nZoneFill = 0;      // nonzero: shade beyond the upper and lower levels
    int32_t m_nZoneReserved = 1;  // carried with the record; nothing reads it
    float m_fUpperLevel = 80.0f;  // in the series' displayed units
    float m_fLowerLevel = 20.0f;
    COLORREF m_crUpperZone = 0x00BEBEE4;
    COLORREF m_crLowerZone = 0x00E5CBB1;
    int32_t m_nZoneLine = 0;  // the value array the zones watch
};

// The lines of a series.
class DLINEPROPS {
public:
    static constexpr int32_t kMaxLines = 7;

    DLINEPROPS() = default;
    DLINEPROPS(const DLINEPROPS&) = default;
    DLINEPROPS& operator=(const DLINEPROPS&) = default;
    virtual ~DLINEPROPS() = default;

    // Line i describes value array i: blue, red, magenta, navy, maroon, green, red.
    std::array<DLINEPROP, kMaxLines> m_Line = {
        DLINEPROP(0x00FF0000), DLINEPROP(0x000000FF), DLINEPROP(0x00FF00FF), DLINEPROP(0x00800000),
        DLINEPROP(0x00000080), DLINEPROP(0x00408000), DLINEPROP(0x000000FF)};
    // Lines in use for the line styles and a derived chart's legend; for a volume series drawn
    // as bars its colouring condition 0-4.
    int32_t m_nLineCnt = 1;
    int32_t m_nDataReverse = 0;  // the series is drawn upside down
    int32_t m_nColorSwap = 1;    // the candle style swaps up and down colours when reversed
    DBASELINE m_BaseLine;
};

// Volume bars.
class DBARPROP {
public:
    DBARPROP() = default;
    DBARPROP(const DBARPROP&) = default;
    DBARPROP& operator=(const DBARPROP&) = default;
    virtual ~DBARPROP() = default;

    COLORREF m_crBar = 0x00FFFF00;
    int32_t m_n3D = 0;        // nonzero: bars with 3D faces
    int32_t m_nBarStyle = 0;  // drawing variant; also picks a volume series' data-window labels
    std::array<std::string, 3> m_strName;  // labels of the first three data-window rows
};

// Everything about one series' style.
class DALLPROP {
public:
    DALLPROP() = default;
    DALLPROP(const DALLPROP&) = default;
    DALLPROP& operator=(const DALLPROP& other);  // keeps m_nReserved
    virtual ~DALLPROP() = default;

    // Candle fills and colours, the OHLC bar colour, the volume 3D flag and colour, and one
    // colour, thickness and effect for all seven lines.
    void SetInitProp(int32_t downFill, int32_t upFill, COLORREF down, COLORREF up, COLORREF ohlcBar,
                     int32_t volume3D, COLORREF volume, COLORREF line, int32_t lineThickness,
                     int32_t lineEffect);
    // The colours of lines 0 to 3.
    void SetLineColor(COLORREF line0, COLORREF line1, COLORREF line2, COLORREF line3);

    DJAPANPROP m_JapanProp;
    DAMERICAPROP m_AmericaProp;
    DLINEPROPS m_LineProps;
    DBARPROP m_BarProp;
    std::array<int32_t, 3> m_nReserved = {0, 1, 51200};  // carried by copies; nothing reads them
};

// An indicator's parameters.
class DJIPYOPARAM {
public:
    static constexpr int32_t kSlots = 6;

    DJIPYOPARAM() = default;
    DJIPYOPARAM(const DJIPYOPARAM&) = default;
    DJIPYOPARAM& operator=(const DJIPYOPARAM& other);  // keeps slot 5
    virtual ~DJIPYOPARAM() = default;

    // The name of one slot (0 to 5); a slot outside that range changes nothing.
    void SetParamName(const std::string& name, int32_t slot);

    std::array<std::string, kSlots> m_strName = {" ", " ", " ", " ", "", ""};
    // Periods and factors; -1 marks a slot that is switched off.
    std::array<int32_t, kSlots> m_nValue = {5, 10, 15, 20, 0, 0};
    int32_t m_nCount = 0;    // parameters in use
    int32_t m_nFixFlag = 0;  // fixed value range on (some kinds read it as a further parameter)
    int32_t m_nFixMax = 100;
    int32_t m_nFixMin = 0;
};

// An indicator as the chart screen adds it.
class DJIPYOPROP {
public:
    DJIPYOPROP() = default;
    DJIPYOPROP(const DJIPYOPROP&) = default;
    DJIPYOPROP& operator=(const DJIPYOPROP&) = default;
    virtual ~DJIPYOPROP() = default;

    DJIPYOPARAM m_Param;
    DLINEPROPS m_LineProps;
    int32_t m_nTag = -1;    // carried for the caller
    std::string m_strName;  // carried for the caller
};

// A derived chart's style and parameters.
class DALLPROPNPARAM {
public:
    DALLPROPNPARAM() = default;
    DALLPROPNPARAM(const DALLPROPNPARAM&) = default;
    DALLPROPNPARAM& operator=(const DALLPROPNPARAM& other);
    virtual ~DALLPROPNPARAM() = default;

    DALLPROP* GetPropA() { return &m_AllProp; }
    // Parameter values 0 to 3.
    void SetParam(int32_t p0, int32_t p1, int32_t p2, int32_t p3);
    void SetParamCnt(int32_t count);
    // Parameter names 0 to 3; an empty argument leaves that name as it is.
    void SetParamName(const std::string& n0, const std::string& n1, const std::string& n2,
                      const std::string& n3);

    DALLPROP m_AllProp;
    DJIPYOPARAM m_Param;
};

// A font as the order and position line labels keep it: the fields of a Windows logical font,
// the face name as CP932 bytes in a zero-filled field (the record is saved as it is laid out).
struct CHARTLOGFONT {
    static constexpr size_t kFaceSize = 32;

    int32_t lfHeight = -12;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 128;  // Shift-JIS
    uint8_t lfOutPrecision = 3;
    uint8_t lfClipPrecision = 2;
    uint8_t lfQuality = 1;
    uint8_t lfPitchAndFamily = 0x32;
    std::array<char, kFaceSize> lfFaceName{};  // "ＭＳ Ｐゴシック" in CP932 by default

    CHARTLOGFONT();
    friend bool operator==(const CHARTLOGFONT&, const CHARTLOGFONT&) = default;
};

// One group of order or position lines.
struct DLINEGROUP {
    COLORREF m_crLine = 0;
    int32_t m_nStyle = 1;
    COLORREF m_crLabelBack = 0;
    COLORREF m_crLabelText = 0x00282828;
    CHARTLOGFONT m_Font;
    friend bool operator==(const DLINEGROUP&, const DLINEGROUP&) = default;
};

// Order lines of the chart window.
class DORDERLINEPROP {
public:
    DORDERLINEPROP();
    DORDERLINEPROP(const DORDERLINEPROP&) = default;
    DORDERLINEPROP& operator=(const DORDERLINEPROP&) = default;
    virtual ~DORDERLINEPROP() = default;

    int32_t m_nDispOption = 414;      // which orders and states are drawn (bits)
    int32_t m_nDispInfoItems = 4607;  // which items the order tooltip shows (bits)
    DLINEGROUP m_Sell;
    DLINEGROUP m_Buy;
    DLINEGROUP m_SellSettle;
    DLINEGROUP m_BuySettle;
};

// Position lines of the chart window.
class DCONTRACTLINEPROP {
public:
    DCONTRACTLINEPROP();
    DCONTRACTLINEPROP(const DCONTRACTLINEPROP&) = default;
    DCONTRACTLINEPROP& operator=(const DCONTRACTLINEPROP&) = default;
    virtual ~DCONTRACTLINEPROP() = default;

    int32_t m_nDispOption = 2;        // how positions are drawn (bits)
    int32_t m_nDispInfoItems = 3784;  // which items the position tooltip shows (bits)
    int32_t m_nOpenScreen = 2001;     // screen opened from a position line
    std::array<int64_t, 4> m_llProfitLevel = {10000, 20000, 50000, 100000};
    DLINEGROUP m_Sell;
    DLINEGROUP m_Buy;
};

#pragma GCC visibility pop
