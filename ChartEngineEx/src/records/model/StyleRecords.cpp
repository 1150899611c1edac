/*
 * Fills, copies and edits the style records for price bars, volume bars, indicator lines and order
 * lines. The combined record DALLPROPNPARAM passes its work down to a style part and a parameter
 * part, so copying it runs the assignment operators of both. Colours are COLORREF values with red
 * in the lowest byte, so 0x000000FF is red and 0x00FF0000 is blue.
 */
#include "ChartEngineEx/records/StyleRecords.h"

#include <algorithm>
#include <string_view>

namespace style_records_detail {

// "ＭＳ Ｐゴシック" in CP932, the face the order and position line labels are saved with.
constexpr std::string_view kDefaultFaceCp932 =
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

DLINEGROUP LineGroup(COLORREF line, int32_t style, COLORREF labelBack, COLORREF labelText) {
    DLINEGROUP group;
    group.m_crLine = line;
    group.m_nStyle = style;
    group.m_crLabelBack = labelBack;
    group.m_crLabelText = labelText;
    return group;
}

}  // namespace style_records_detail

// Copies field by field, so a field added to the record has to be added here too or assignment
// will leave the old value in place.
DBASELINE& DBASELINE::operator=(const DBASELINE& other) {
    m_fValue = other.m_fValue;
    m_crLine = other.m_crLine;
    m_strName = other.m_strName;
    m_nWidth = other.m_nWidth;
    m_nCount = other.m_nCount;
    m_nZoneFill = other.m_nZoneFill;
    m_nZoneReserved = other.m_nZoneReserved;
    m_fUpperLevel = other.m_fUpperLevel;
    m_fLowerLevel = other.m_fLowerLevel;
    m_crUpperZone = other.m_crUpperZone;
    m_crLowerZone = other.m_crLowerZone;
    m_nZoneLine = other.m_nZoneLine;
    return *this;
}

DALLPROP& DALLPROP::operator=(const DALLPROP& other) {
    m_JapanProp = other.m_JapanProp;
    m_AmericaProp = other.m_AmericaProp;
    m_LineProps = other.m_LineProps;
    m_BarProp = other.m_BarProp;
    return *this;
}

// Gives every line the same colour, thickness and effect. Call SetLineColor afterwards for
// separate colours, since a later call here overwrites them.
void DALLPROP::SetInitProp(int32_t downFill, int32_t upFill, COLORREF down, COLORREF up,
                           COLORREF ohlcBar, int32_t volume3D, COLORREF volume, COLORREF line,
                           int32_t lineThickness, int32_t lineEffect) {
    m_JapanProp.m_nDownFill = downFill;
    m_JapanProp.m_nUpFill = upFill;
    m_JapanProp.m_crDown = down;
    m_JapanProp.m_crUp = up;
    m_AmericaProp.m_crBar = ohlcBar;
    m_BarProp.m_n3D = volume3D;
    m_BarProp.m_crBar = volume;
    for (DLINEPROP& each : m_LineProps.m_Line) {
        each.m_crLine = line;
        each.m_nThickness = lineThickness;
        each.m_nEffect = lineEffect;
    }
}

void DALLPROP::SetLineColor(COLORREF line0, COLORREF line1, COLORREF line2, COLORREF line3) {
    m_LineProps.m_Line[0].m_crLine = line0;
    m_LineProps.m_Line[1].m_crLine = line1;
    m_LineProps.m_Line[2].m_crLine = line2;
    m_LineProps.m_Line[3].m_crLine = line3;
}

// Both copies stop one short of kSlots, so the last slot of the target keeps its own name and
// value.
DJIPYOPARAM& DJIPYOPARAM::operator=(const DJIPYOPARAM& other) {
    std::copy_n(other.m_strName.begin(), kSlots - 1, m_strName.begin());
    std::copy_n(other.m_nValue.begin(), kSlots - 1, m_nValue.begin());
    m_nCount = other.m_nCount;
    m_nFixFlag = other.m_nFixFlag;
    m_nFixMax = other.m_nFixMax;
    m_nFixMin = other.m_nFixMin;
    return *this;
}

// A slot outside 0 to kSlots - 1 is ignored without any report to the caller.
void DJIPYOPARAM::SetParamName(const std::string& name, int32_t slot) {
    if (slot >= 0 && slot < kSlots) {
        m_strName[static_cast<size_t>(slot)] = name;
    }
}

DALLPROPNPARAM& DALLPROPNPARAM::operator=(const DALLPROPNPARAM& other) {
    m_AllProp = other.m_AllProp;
    m_Param = other.m_Param;
    return *this;
}

// Writes the first four values only; the parameter count is separate and changes through
// SetParamCnt.
void DALLPROPNPARAM::SetParam(int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
    m_Param.m_nValue[0] = p0;
    m_Param.m_nValue[1] = p1;
    m_Param.m_nValue[2] = p2;
    m_Param.m_nValue[3] = p3;
}

void DALLPROPNPARAM::SetParamCnt(int32_t count) {
    m_Param.m_nCount = count;
}

void DALLPROPNPARAM::SetParamName(const std::string& n0, const std::string& n1,
                                  const std::string& n2, const std::string& n3) {
    const std::string* names[] = {&n0, &n1, &n2, &n3};
    for (int32_t slot = 0; slot < 4; ++slot) {
        // An empty name means "keep the present one", so a caller can rename slot 2 alone by
        // passing empty strings for the others.
        if (!names[slot]->empty()) {
            m_Param.m_strName[static_cast<size_t>(slot)] = *names[slot];
        }
    }
}

CHARTLOGFONT::CHARTLOGFONT() {
    // The view carries no terminator, so what follows the name is whatever lfFaceName was
    // initialised with.
    std::copy(style_records_detail::kDefaultFaceCp932.begin(),
              style_records_detail::kDefaultFaceCp932.end(), lfFaceName.begin());
}

// The settlement groups reuse the label backgrounds of their plain counterparts and draw the label
// text in the line's own colour.
DORDERLINEPROP::DORDERLINEPROP()
    : m_Sell(style_records_detail::LineGroup(0x00FFFF00, 1, 0x00FFFFC0, 0x00282828)),
      m_Buy(style_records_detail::LineGroup(0x00FF00FF, 1, 0x00CBC0FF, 0x00282828)),
      m_SellSettle(style_records_detail::LineGroup(0x00FF0000, 1, 0x00FFFFC0, 0x00FF0000)),
      m_BuySettle(style_records_detail::LineGroup(0x000000FF, 1, 0x00CBC0FF, 0x000000FF)) {}

DCONTRACTLINEPROP::DCONTRACTLINEPROP()
    : m_Sell(style_records_detail::LineGroup(0x00FFFF00, 5, 0x00FFFFC0, 0x00282828)),
      m_Buy(style_records_detail::LineGroup(0x00FF00FF, 1, 0x00CBC0FF, 0x00282828)) {}
