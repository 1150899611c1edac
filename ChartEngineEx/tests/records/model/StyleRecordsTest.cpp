// The style property records and the chart options record: their defaults, and where
// assignment keeps fields that copying carries.
#include <gtest/gtest.h>

#include <string>

#include "ChartEngineEx/records/CProperties.h"
#include "ChartEngineEx/records/StyleRecords.h"
#include "platform/core/Text.h"

namespace style_records_test {

// Builds the record without arguments, so the checked values are those the nested records set up
// for themselves. Changing one of those defaults changes every series that never calls a setter.
TEST(StyleRecordsTest, DefaultSeriesStyle) {
    const DALLPROP prop;
    EXPECT_EQ(prop.m_JapanProp.m_nDownFill, 0);
    EXPECT_EQ(prop.m_JapanProp.m_nUpFill, 0);
    // A COLORREF keeps red in its low byte and blue in its third, so 0x00FFFF00 is cyan and
    // 0x000000FF is pure red.
    EXPECT_EQ(prop.m_JapanProp.m_crDown, 0x00FFFF00u);
    EXPECT_EQ(prop.m_JapanProp.m_crUp, 0x000000FFu);
    EXPECT_EQ(prop.m_AmericaProp.m_crBar, 0x002068FFu);
    // One colour per line slot, with index 6 repeating the red of index 1. The loop below is
    // bounded by kMaxLines, so this table needs at least that many entries or it would be read
    // past its end.
    const COLORREF lines[] = {0x00FF0000, 0x000000FF, 0x00FF00FF, 0x00800000,
                              0x00000080, 0x00408000, 0x000000FF};
    for (int i = 0; i < DLINEPROPS::kMaxLines; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prop.m_LineProps.m_Line[i].m_crLine, lines[i]);
        EXPECT_EQ(prop.m_LineProps.m_Line[i].m_nThickness, 1);
        EXPECT_EQ(prop.m_LineProps.m_Line[i].m_nEffect, 0);
        EXPECT_TRUE(prop.m_LineProps.m_Line[i].m_strName.empty());
    }
    // The count starts at 1 although all the slots already carry a full style, so it does not
    // follow from how many slots are filled in.
    EXPECT_EQ(prop.m_LineProps.m_nLineCnt, 1);
    EXPECT_EQ(prop.m_LineProps.m_nDataReverse, 0);
    EXPECT_EQ(prop.m_LineProps.m_nColorSwap, 1);
    const DBASELINE& base = prop.m_LineProps.m_BaseLine;
    EXPECT_EQ(base.m_nCount, 0);
    EXPECT_EQ(base.m_nZoneFill, 0);
    EXPECT_EQ(base.m_nZoneReserved, 1);
    EXPECT_FLOAT_EQ(base.m_fUpperLevel, 80.0f);
    EXPECT_FLOAT_EQ(base.m_fLowerLevel, 20.0f);
    EXPECT_EQ(base.m_crUpperZone, 0x00BEBEE4u);
    EXPECT_EQ(base.m_crLowerZone, 0x00E5CBB1u);
    // Compared with the record's own constant, so this line checks that the defaults are applied,
    // not which colours they are.
    EXPECT_EQ(base.m_crLine, DBASELINE::kDefaultColors);
    for (int i = 0; i < DBASELINE::kMaxLines; ++i) {
        EXPECT_EQ(base.m_nWidth[i], 1);
        EXPECT_EQ(base.m_fValue[i], 0.0f);
    }
    EXPECT_EQ(prop.m_BarProp.m_crBar, 0x00FFFF00u);
    EXPECT_EQ(prop.m_BarProp.m_n3D, 0);
    EXPECT_EQ(prop.m_BarProp.m_nBarStyle, 0);
    // A target that still shows 0, 1, 51200 after an assignment has kept its own integers; the
    // assignment tests below rely on that. The extra parentheses stop the macro from splitting its
    // arguments at the commas in the braces.
    EXPECT_EQ(prop.m_nReserved, (std::array<int32_t, 3>{0, 1, 51200}));
}

TEST(StyleRecordsTest, DefaultParametersAndIndicator) {
    const DJIPYOPARAM param;
    // The first four names default to a single space and the last two to an empty string, so
    // testing a name with empty() gives different answers for the two groups.
    EXPECT_EQ(param.m_strName, (std::array<std::string, 6>{" ", " ", " ", " ", "", ""}));
    // Covers slots 0 to 4. The sixth slot is the one that assignment leaves alone, see
    // ParameterAssignmentKeepsSlotFive.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(param.m_nValue[i], (std::array<int32_t, 5>{5, 10, 15, 20, 0}[i]));
    }
    EXPECT_EQ(param.m_nCount, 0);
    EXPECT_EQ(param.m_nFixFlag, 0);
    EXPECT_EQ(param.m_nFixMax, 100);
    EXPECT_EQ(param.m_nFixMin, 0);
    const DJIPYOPROP indicator;
    EXPECT_EQ(indicator.m_nTag, -1);
    EXPECT_TRUE(indicator.m_strName.empty());
}

TEST(StyleRecordsTest, OrderAndPositionLineDefaults) {
    const DORDERLINEPROP order;
    EXPECT_EQ(order.m_nDispOption, 414);
    EXPECT_EQ(order.m_nDispInfoItems, 4607);
    EXPECT_EQ(order.m_Sell.m_crLine, 0x00FFFF00u);
    EXPECT_EQ(order.m_Buy.m_crLabelBack, 0x00CBC0FFu);
    EXPECT_EQ(order.m_SellSettle.m_crLabelText, 0x00FF0000u);
    EXPECT_EQ(order.m_BuySettle.m_crLine, 0x000000FFu);
    EXPECT_EQ(order.m_BuySettle.m_nStyle, 1);
    const DCONTRACTLINEPROP position;
    EXPECT_EQ(position.m_nDispOption, 2);
    EXPECT_EQ(position.m_nDispInfoItems, 3784);
    EXPECT_EQ(position.m_nOpenScreen, 2001);
    EXPECT_EQ(position.m_llProfitLevel, (std::array<int64_t, 4>{10000, 20000, 50000, 100000}));
    EXPECT_EQ(position.m_Sell.m_nStyle, 5);
    EXPECT_EQ(position.m_Buy.m_nStyle, 1);

    // The label font: the fields of a Shift-JIS "ＭＳ Ｐゴシック" at 12 pixels, its face as CP932
    // bytes in a zero-filled field.
    const CHARTLOGFONT& font = position.m_Sell.m_Font;
    // As in a Windows LOGFONT, a negative height asks for the character height, not the cell
    // height, so the sign matters as much as the 12.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfOutPrecision, 3);
    EXPECT_EQ(font.lfClipPrecision, 2);
    EXPECT_EQ(font.lfQuality, 1);
    EXPECT_EQ(font.lfPitchAndFamily, 0x32);
    // Reads up to the first zero byte, so the field has to keep at least one zero after the name.
    const std::string face(font.lfFaceName.data());
    EXPECT_EQ(platform::Cp932ToUtf8(face), std::optional<std::string>("ＭＳ Ｐゴシック"));
    // Seven double-byte characters and one space make 15 bytes, so the check starts at index 15
    // and runs to the end of the field.
    for (size_t i = face.size(); i < CHARTLOGFONT::kFaceSize; ++i) {
        EXPECT_EQ(font.lfFaceName[i], 0) << i;
    }
    EXPECT_EQ(order.m_Sell.m_Font, font);
}

// Assignment and copy construction differ on purpose of this contract: assigning takes over the
// style but leaves the target's trailing integers, while a copy is complete. Replacing "declare,
// then assign" by a copy, or the reverse, therefore changes the result.
TEST(StyleRecordsTest, AssignmentKeepsTheTrailingIntegersThatCopyingCarries) {
    DALLPROP source;
    source.m_nReserved = {5, 6, 7};
    source.m_JapanProp.m_crUp = 0x00123456;
    source.m_LineProps.m_Line[3].m_strName = "終値";
    source.m_LineProps.m_BaseLine.m_nCount = 2;
    source.m_LineProps.m_BaseLine.m_nReserved = {1, 2, 3, 4};
    source.m_BarProp.m_strName[1] = "出来高";

    DALLPROP assigned;
    assigned = source;
    // These are the defaults of the target, not the 5, 6, 7 of the source.
    EXPECT_EQ(assigned.m_nReserved, (std::array<int32_t, 3>{0, 1, 51200}));
    EXPECT_EQ(assigned.m_JapanProp.m_crUp, 0x00123456u);
    EXPECT_EQ(assigned.m_LineProps.m_Line[3].m_strName, "終値");
    EXPECT_EQ(assigned.m_LineProps.m_BaseLine.m_nCount, 2);
    // The rule also holds two levels down: the base line keeps its own words, here still zero,
    // although its count of 2 arrived through the same assignment.
    EXPECT_EQ(assigned.m_LineProps.m_BaseLine.m_nReserved, (std::array<int32_t, 4>{}));
    EXPECT_EQ(assigned.m_BarProp.m_strName[1], "出来高");

    const DALLPROP copied(source);
    EXPECT_EQ(copied.m_nReserved, (std::array<int32_t, 3>{5, 6, 7}));
    EXPECT_EQ(copied.m_LineProps.m_BaseLine.m_nReserved, (std::array<int32_t, 4>{1, 2, 3, 4}));
}

TEST(StyleRecordsTest, BaseLineAssignmentCopiesEverythingButTheReservedWords) {
    DBASELINE source;
    // Differs from the words set in the target below, so a kept value can be told from a copied
    // one.
    source.m_nReserved = {9, 9, 9, 9};
    source.m_fValue = {1.5f, 2.5f, 3.5f, 4.5f};
    source.m_crLine[2] = 0x00010203;
    source.m_strName[0] = "基準";
    source.m_nWidth[3] = 4;
    source.m_nCount = 4;
    source.m_nZoneFill = 1;
    // In spite of its name this field is copied like the rest; only the m_nReserved array stays
    // behind.
    source.m_nZoneReserved = 7;
    source.m_fUpperLevel = 70;
    source.m_fLowerLevel = 30;
    source.m_crUpperZone = 1;
    source.m_crLowerZone = 2;
    source.m_nZoneLine = 2;

    DBASELINE target;
    // Non-zero words, so that keeping them can be told from resetting them to zero.
    target.m_nReserved = {1, 2, 3, 4};
    target = source;
    EXPECT_EQ(target.m_nReserved, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(target.m_fValue, source.m_fValue);
    EXPECT_EQ(target.m_crLine, source.m_crLine);
    EXPECT_EQ(target.m_strName, source.m_strName);
    EXPECT_EQ(target.m_nWidth, source.m_nWidth);
    EXPECT_EQ(target.m_nCount, 4);
    EXPECT_EQ(target.m_nZoneFill, 1);
    EXPECT_EQ(target.m_nZoneReserved, 7);
    EXPECT_EQ(target.m_fUpperLevel, 70);
    EXPECT_EQ(target.m_fLowerLevel, 30);
    EXPECT_EQ(target.m_crUpperZone, 1u);
    EXPECT_EQ(target.m_crLowerZone, 2u);
    EXPECT_EQ(target.m_nZoneLine, 2);
    EXPECT_EQ(DBASELINE(source).m_nReserved, source.m_nReserved);
}

// Both six-slot arrays follow one rule: assignment copies slots 0 to 4 and leaves slot 5 of the
// target, while the copy constructor carries all six. The count and the fixed range are copied
// either way.
TEST(StyleRecordsTest, ParameterAssignmentKeepsSlotFive) {
    DJIPYOPARAM source;
    source.m_nValue = {1, 2, 3, 4, 5, 99};
    source.m_strName = {"a", "b", "c", "d", "e", "f"};
    source.m_nCount = 3;
    source.m_nFixFlag = 1;
    source.m_nFixMax = 50;
    source.m_nFixMin = -50;

    DJIPYOPARAM target;
    target.m_nValue[5] = 42;
    target.m_strName[5] = "kept";
    target = source;
    EXPECT_EQ(target.m_nValue, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 42}));
    EXPECT_EQ(target.m_strName, (std::array<std::string, 6>{"a", "b", "c", "d", "e", "kept"}));
    EXPECT_EQ(target.m_nCount, 3);
    EXPECT_EQ(target.m_nFixFlag, 1);
    EXPECT_EQ(target.m_nFixMax, 50);
    EXPECT_EQ(target.m_nFixMin, -50);
    EXPECT_EQ(DJIPYOPARAM(source).m_nValue[5], 99);

    // The records that hold one assign it the same way.
    DALLPROPNPARAM holder;
    // Marks the holder's own slot, so the outer assignment below can be seen to leave it.
    holder.m_Param.m_nValue[5] = 7;
    DALLPROPNPARAM other;
    // This is already an assignment, so the 99 in slot 5 of the source does not reach this record;
    // slots 0 to 4 do.
    other.m_Param = source;
    other.m_AllProp.m_nReserved = {5, 6, 7};
    holder = other;
    EXPECT_EQ(holder.m_Param.m_nValue[5], 7);
    EXPECT_EQ(holder.m_Param.m_nValue[0], 1);
    EXPECT_EQ(holder.m_AllProp.m_nReserved, (std::array<int32_t, 3>{0, 1, 51200}));
}

TEST(StyleRecordsTest, Setters) {
    DALLPROP prop;
    // The arguments are, in order: fill for down and up, colours for down and up, the American bar
    // colour, the 3D flag and colour of the bar style, then colour, thickness and effect for the
    // lines.
    prop.SetInitProp(1, 2, 0x11, 0x22, 0x33, 1, 0x44, 0x55, 3, 1);
    EXPECT_EQ(prop.m_JapanProp.m_nDownFill, 1);
    EXPECT_EQ(prop.m_JapanProp.m_nUpFill, 2);
    EXPECT_EQ(prop.m_JapanProp.m_crDown, 0x11u);
    EXPECT_EQ(prop.m_JapanProp.m_crUp, 0x22u);
    EXPECT_EQ(prop.m_AmericaProp.m_crBar, 0x33u);
    EXPECT_EQ(prop.m_BarProp.m_n3D, 1);
    EXPECT_EQ(prop.m_BarProp.m_crBar, 0x44u);
    // The line settings go to every slot, not just to the first m_nLineCnt, which is 1 by default.
    for (const DLINEPROP& line : prop.m_LineProps.m_Line) {
        EXPECT_EQ(line.m_crLine, 0x55u);
        EXPECT_EQ(line.m_nThickness, 3);
        EXPECT_EQ(line.m_nEffect, 1);
    }
    // Sets the first four slots only, so slot 4 keeps the 0x55 given by SetInitProp.
    prop.SetLineColor(1, 2, 3, 4);
    EXPECT_EQ(prop.m_LineProps.m_Line[3].m_crLine, 4u);
    EXPECT_EQ(prop.m_LineProps.m_Line[4].m_crLine, 0x55u);

    DALLPROPNPARAM derived;
    // Returns the address of the member itself, so a change made through the pointer changes this
    // record.
    EXPECT_EQ(derived.GetPropA(), &derived.m_AllProp);
    // An empty name is stored as a single space, the same text a new record holds in these slots.
    derived.SetParamName("A", "", "C", "");
    EXPECT_EQ(derived.m_Param.m_strName[0], "A");
    EXPECT_EQ(derived.m_Param.m_strName[1], " ");
    EXPECT_EQ(derived.m_Param.m_strName[2], "C");
    EXPECT_EQ(derived.m_Param.m_strName[3], " ");
    derived.SetParam(3, 4, 5, 6);
    // The count is set on its own: four values were given just before, and it still becomes 2.
    derived.SetParamCnt(2);
    EXPECT_EQ(derived.m_Param.m_nValue[3], 6);
    EXPECT_EQ(derived.m_Param.m_nCount, 2);

    DJIPYOPARAM param;
    param.SetParamName("期間", 5);
    // Valid indexes are 0 to 5. Calls with 6 or -1 must be ignored, as they would otherwise write
    // outside the six-element array.
    param.SetParamName("outside", 6);
    param.SetParamName("outside", -1);
    EXPECT_EQ(param.m_strName[5], "期間");
}

TEST(ChartOptionsTest, Defaults) {
    const CProperties options;
    EXPECT_EQ(options.m_nTrendPattern, -1);
    EXPECT_EQ(options.m_nChangeKey, -1);
    EXPECT_EQ(options.m_nRegionMinMaxOpt, 1);
    EXPECT_EQ(options.m_nIndicatorStyle, (std::array<int32_t, 4>{0, 0, 1, 1}));
    // A new record points to no main axis and no price series, so code that uses these pointers
    // has to allow for null.
    EXPECT_EQ(options.m_pMainTimeData, nullptr);
    EXPECT_EQ(options.m_pPriceDataCell, nullptr);
    EXPECT_EQ(options.m_nFixCanvas, (std::array<int32_t, 2>{0, 150}));
    EXPECT_EQ(options.m_nDivideWndDispOpt, 1);
    EXPECT_EQ(options.m_nDataReservedOpt, 0);
    EXPECT_EQ(options.m_nRealMode, 0);
    EXPECT_EQ(options.m_nLeftIndexWidth, 80);
    EXPECT_EQ(options.m_nRightIndexWidth, 60);
    EXPECT_EQ(options.m_nLeftIndexGap, 10);
    EXPECT_EQ(options.m_nRightIndexGap, 10);
    EXPECT_EQ(options.m_nFontSize, 9);
    EXPECT_EQ(options.m_nTimeRegionHeight, 18);
    EXPECT_EQ(options.m_nTopMargin, 20);
    EXPECT_EQ(options.m_nBottomMargin, 3);
    EXPECT_EQ(options.m_crIndexBack, 0x00252525u);
    EXPECT_EQ(options.m_crIndex, 0x00FFFFFFu);
    EXPECT_EQ(options.m_crBack, 0x00501400u);
    EXPECT_EQ(options.m_crIndexFrame, 0x00828080u);
    EXPECT_EQ(options.m_crDataWnd, (std::array<COLORREF, 2>{0x00252525, 0x00FFFFFF}));
    EXPECT_EQ(options.m_crCurrentPrice,
              (std::array<COLORREF, 3>{0x000000FF, 0x00FF0000, 0x00808040}));
    EXPECT_EQ(options.m_nLeftScaleCnt, 0);
    EXPECT_EQ(options.m_nUserYScale, (std::array<int32_t, 3>{1, -1, -1}));
    // One value from each embedded line record shows that they keep their own defaults inside the
    // options.
    EXPECT_EQ(options.m_OrderLineProp.m_nDispOption, 414);
    EXPECT_EQ(options.m_ContractLineProp.m_nOpenScreen, 2001);
    EXPECT_FALSE(options.m_bSimpleMode);

    EXPECT_EQ(BOXDTIMEDATA().m_strLabel, "時系列");
    EXPECT_EQ(BOXDDRAWOBJDATA().m_n5, -1);
    EXPECT_EQ(BOXDBARPROP().m_cr, 0x000CEA00u);
}

// The left index takes its full 80 in all cases but one: when the scale flag is 1, the display
// option is 0 and no series uses the left scale, it shrinks to 10.
TEST(ChartOptionsTest, IndexWidth) {
    struct Case {
        int32_t displayOption;
        int32_t leftScaleCount;
        int32_t withScale;
        int32_t width;
    };
    const Case cases[] = {
        {0, 0, 1, 10},  {0, 0, 0, 80},  // a new record
        {0, 1, 1, 80},  {0, 1, 0, 80},  // a series on the left scale
        {1, 0, 1, 80},  {1, 0, 0, 80},  // the display option
        {0, -1, 1, 10},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, so the widths start from the defaults and nothing carries
        // over. The row with a count of -1 gives 10, so a negative count acts like zero.
        CProperties options;
        options.m_nIndexDisplayOpt = c.displayOption;
        options.m_nLeftScaleCnt = c.leftScaleCount;
        EXPECT_EQ(options.GetIndexWidth(c.withScale), c.width)
            << c.displayOption << " " << c.leftScaleCount << " " << c.withScale;
    }
}

}  // namespace style_records_test
