// The chart settings as records: the shipped default file against the built-in defaults and an
// independent reader of it (resources/tools/make_chart_tec_property.py wrote the golden files),
// the writer against its golden text, version rules, indicator key deviations, the shown list,
// label fonts cut in CP932 bytes and the technical-set file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "Scr3002/settings/ChartSettings.h"
#include "Scr3002/settings/ChartSettingsText.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "platform/core/Files.h"
#include "platform/core/Text.h"

namespace {

using namespace scr3002;

std::string ReadAll(const std::string& path) {
    return platform::ReadFileLimited(path, platform::kMaxDataFileBytes).value_or("");
}

std::string ShippedFile() {
    return ReadAll(std::string(KX_RESOURCES_DIR) + "/Data/ChartTecProperty.dat");
}

std::string Golden(const char* name) {
    return ReadAll(std::string(KX_SOURCE_DIR) + "/tests/data/settings/" + name);
}

ChartSettings Defaults() {
    ChartSettings s;
    InitChartTecProp(s);
    return s;
}

std::string Written(const ChartSettings& s) {
    std::string text;
    SaveChartTecPropertyToString(s, CurrentOf(s), text);
    return text;
}

std::string RgbText(COLORREF c) {
    return ConvertToString(c);
}

// One record as the independent reader dumps it.
std::string Dump(const DJIPYOPROP& p) {
    std::ostringstream out;
    out << p.m_nTag << "|" << p.m_strName << "|";
    for (int i = 0; i < p.m_Param.m_nCount; ++i)
        out << (i ? "," : "") << p.m_Param.m_strName[i];
    out << "|";
    for (int i = 0; i < p.m_Param.m_nCount; ++i)
        out << (i ? "," : "") << p.m_Param.m_nValue[i];
    out << "|";
    for (int i = 0; i < p.m_LineProps.m_nLineCnt; ++i) {
        const DLINEPROP& l = p.m_LineProps.m_Line[i];
        out << (i ? ";" : "") << l.m_strName << ":" << RgbText(l.m_crLine) << ":" << l.m_nThickness;
    }
    return out.str();
}

// The shipped file and the golden texts are what their generator writes.
TEST(ChartSettings, ShippedFilesMatchTheirGenerator) {
    const kxtest::PythonResult result = kxtest::runPython(
        {std::string(KX_RESOURCES_DIR) + "/tools/make_chart_tec_property.py", "--check"}, "");
    EXPECT_EQ(0, result.exitCode) << result.output << result.errors;
}

TEST(ChartSettings, ShippedFileIsUtf8WithCrLfAndVersion2) {
    const std::string text = ShippedFile();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(platform::IsValidUtf8(text));
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare LF at byte " << at;
    int version = 0;
    EXPECT_TRUE(GetValue("ChartMainProperty", "Chart_Config_Version", 0, text, version));
    EXPECT_EQ(2, version);
}

// The 44 records read from the shipped file with the labels, as the independent reader reads
// them: kinds, names, labels, values, colours, widths and the deviations of single indicators.
TEST(ChartSettings, ShippedIndicatorsMatchTheIndependentReader) {
    ChartSettings s;  // constructed records, as the reader starts from
    ASSERT_EQ(2, InitChartTecProp(ShippedFile(), true, s));
    std::istringstream golden(Golden("indicators_read.txt"));
    std::string expected;
    for (int i = 0; i < kIndicatorCount; ++i) {
        ASSERT_TRUE(std::getline(golden, expected)) << i;
        EXPECT_EQ(expected, Dump(s.jipyo[i])) << "row " << i + 1;
    }
    EXPECT_FALSE(std::getline(golden, expected));
}

// The shipped file holds the built-in defaults: what the writer makes of either is the same
// text, and that text is the golden one.
TEST(ChartSettings, ShippedFileParsesToTheBuiltInDefaults) {
    ChartSettings parsed = Defaults();
    InitChartTecProp(ShippedFile(), true, parsed);
    EXPECT_EQ(Golden("default_written.txt"), Written(Defaults()));
    EXPECT_EQ(Written(Defaults()), Written(parsed));
    EXPECT_EQ(Defaults().shown, parsed.shown);
    EXPECT_EQ("価格チャート", parsed.chartName);
}

// Without a version: the old volume bar colour and the order-line words 414 and 511.
TEST(ChartSettings, VersionRules) {
    struct Case {
        const char* version;  // "" for none
        COLORREF volumeBar;
        int dispOption, infoItem;
    };
    const Case cases[] = {{"", MakeRgb(106, 106, 117), 414, 511},
                          {"1", MakeRgb(106, 106, 117), 7, 9},
                          {"2", MakeRgb(1, 2, 3), 7, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::string text = "[ChartMainProperty]\r\n";
        if (*c.version)
            text += std::string("Chart_Config_Version=") + c.version + "\r\n";
        text +=
            "[JipyoMainProperty]\r\nBarColor=RGB(1,2,3)\r\n[PositionDisp]\r\n"
            "OrderLine_DispOption=7\r\nOrderLine_DispInfoItem=9\r\n";
        ChartSettings s = Defaults();
        InitChartTecProp(text, false, s);
        EXPECT_EQ(c.volumeBar, s.data.m_VolumeProp.m_BarProp.m_crBar);
        EXPECT_EQ(MakeRgb(1, 2, 3), s.data.m_PriceProp.m_LineProps.m_Line[2].m_crLine);
        EXPECT_EQ(c.dispOption, s.order.m_nDispOption);
        EXPECT_EQ(c.infoItem, s.order.m_nDispInfoItems);
    }
}

TEST(ChartSettings, EmptyTextBlackensTheFourColoursAndKeepsTheRest) {
    ChartSettings s = Defaults();
    s.chartStyle = 4;
    EXPECT_EQ(0, InitChartTecProp("", false, s));
    EXPECT_EQ(0u, s.data.m_PriceProp.m_JapanProp.m_crUp);
    EXPECT_EQ(0u, s.data.m_PriceProp.m_AmericaProp.m_crBar);
    EXPECT_EQ(MakeRgb(106, 106, 117), s.data.m_VolumeProp.m_BarProp.m_crBar);
    EXPECT_EQ(4, s.chartStyle);
    EXPECT_EQ(std::vector<int32_t>{0}, s.shown);
}

const DJIPYOPROP& Item(const ChartSettings& s, int kind) {
    for (const DJIPYOPROP& p : s.jipyo) {
        if (p.m_nTag == kind)
            return p;
    }
    static DJIPYOPROP none;
    return none;
}

// The band's value keys 2 and 3 are crossed both ways, so a round trip keeps every value.
TEST(ChartSettings, BollingerCrossedSuffixesSurviveARoundTrip) {
    ChartSettings s = Defaults();
    InitChartTecProp(
        "[ChartMainProperty]\r\nChart_Config_Version=2\r\n[JipyoProperty]\r\n"
        "Param_BOLLINGERBAND2=5\r\nLineColor_BOLLINGERBAND2=RGB(9,8,7)\r\n"
        "LineThick_BOLLINGERBAND3=3\r\n",
        false, s);
    const DJIPYOPROP& band = Item(s, 13);
    EXPECT_EQ(5, band.m_Param.m_nValue[2]);
    EXPECT_EQ(2, band.m_Param.m_nValue[1]);
    EXPECT_EQ(MakeRgb(9, 8, 7), band.m_LineProps.m_Line[2].m_crLine);
    EXPECT_EQ(3, band.m_LineProps.m_Line[1].m_nThickness);
    std::string text;
    SaveChartTecProperty(band, text);
    std::string value;
    EXPECT_TRUE(GetValueString("JipyoProperty", "Param_BOLLINGERBAND2", text, value));
    EXPECT_EQ("5", value);
    ChartSettings again = Defaults();
    InitChartTecProp(text, false, again);
    EXPECT_EQ(Dump(band), Dump(Item(again, 13)));
}

TEST(ChartSettings, IndicatorKeyDeviations) {
    ChartSettings s = Defaults();
    s.jipyo[21].m_LineProps.m_Line[0].m_crLine = MakeRgb(1, 1, 1);  // REVERSE
    InitChartTecProp(
        "[ChartMainProperty]\r\nChart_Config_Version=2\r\n[JipyoProperty]\r\n"
        "Param_MAWEAVE1=9\r\nLineColor_MAWEAVE=RGB(1,2,3)\r\n"
        "JipyoName_CCI=x\r\nJipyoName_MAWEAVE=w\r\nParam_ABRATIO=33\r\n"
        "LineColor_ABRATIO2=RGB(4,5,6)\r\nLineThick_MEAMUL_INCLUDE1=7\r\n"
        "Param_RCI=3\r\n",
        false, s);
    const DJIPYOPROP& weave = Item(s, 37);
    EXPECT_EQ(5, weave.m_Param.m_nValue[0]);
    EXPECT_EQ(2, weave.m_Param.m_nValue[1]);
    EXPECT_EQ(20, weave.m_Param.m_nValue[2]);
    EXPECT_EQ(MakeRgb(200, 200, 200), weave.m_LineProps.m_Line[0].m_crLine);
    EXPECT_EQ("w", weave.m_strName);
    EXPECT_EQ("CCI", Item(s, 36).m_strName);
    EXPECT_EQ(MakeRgb(25, 180, 0), Item(s, 24).m_LineProps.m_Line[0].m_crLine);
    EXPECT_EQ(33, Item(s, 10).m_Param.m_nValue[0]);
    EXPECT_EQ(MakeRgb(4, 5, 6), Item(s, 10).m_LineProps.m_Line[1].m_crLine);
    EXPECT_EQ(1, Item(s, 21).m_LineProps.m_Line[0].m_nThickness);
    EXPECT_EQ(3, Item(s, 72).m_Param.m_nValue[0]);
    EXPECT_EQ(100, Item(s, 72).m_Param.m_nFixMax);
    // MAWEAVE's parameter keys are written from the item all the same.
    std::string text;
    SaveChartTecProperty(weave, text);
    EXPECT_NE(std::string::npos, text.find("Param_MAWEAVE3=20\r\n"));
    EXPECT_NE(std::string::npos, text.find("LineThick_MAWEAVE=1\r\n"));
}

TEST(ChartSettings, ShownListByPosition) {
    struct Case {
        const char* name;
        int version;
        const char* keys;
        std::vector<int32_t> shown;
    };
    const Case cases[] = {
        {"MACD 2 and RSI 1", 2, "Show_MACD=2\r\nShow_RSI=1\r\n", {0, 28, 33}},
        {"equal positions keep table order",
         2,
         "Show_MACD=1\r\nShow_CCI=1\r\nShow_RSI=1\r\n",
         {0, 36, 28, 33}},
        {"moving averages first", 2, "Show_RSI=1\r\nShow_MOVINGAVARAGE=5\r\n", {0, 2, 28}},
        {"volume from version 2", 2, "Show_GENERALVOL=1\r\n", {0, 1}},
        {"volume ignored below version 2", 1, "Show_GENERALVOL=1\r\n", {0}},
        {"zero is not shown", 2, "Show_RSI=0\r\n", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown,
                  InitialJipyoList(c.version, std::string("[JipyoProperty]\r\n") + c.keys));
    }
}

TEST(ChartSettings, WriterWritesShownPositions) {
    ChartSettings s = Defaults();
    CurrentChartSettings current = CurrentOf(s);
    current.shown = {0, 28, 33};
    std::string text;
    SaveChartTecPropertyToString(s, current, text);
    int value = -1;
    EXPECT_TRUE(GetValue("JipyoProperty", "Show_MACD", 0, text, value));
    EXPECT_EQ(3, value);
    EXPECT_TRUE(GetValue("JipyoProperty", "Show_CCI", 0, text, value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(std::string::npos, text.find("JipyoName_"));
}

// A face name keeps at most 31 CP932 bytes and is never cut inside a character.
TEST(ChartSettings, FontFaceIsCutToThirtyOneCp932Bytes) {
    struct Case {
        std::string face;
        std::string kept;
    };
    const Case cases[] = {
        {"ＭＳ Ｐゴシック", "ＭＳ Ｐゴシック"},
        {std::string(40, 'a'), std::string(31, 'a')},
        // 15 kanji are 30 bytes; a 16th would make 32: it goes whole.
        {"あいうえおかきくけこさしすせそた", "あいうえおかきくけこさしすせそ"},
        {"a" + std::string("あいうえおかきくけこさしすせそた"), "aあいうえおかきくけこさしすせそ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const std::string text =
            "[PositionDisp]\r\nOrderSell_lfFaceName=" + c.face + "\r\nOrderSell_lfHeight=-20\r\n";
        CHARTLOGFONT font;
        GetFontValue(text, 1, 1, font);
        EXPECT_EQ(-20, font.lfHeight);
        EXPECT_EQ('\0', font.lfFaceName[31]);
        EXPECT_EQ(c.kept, platform::Cp932ToUtf8Lossy(font.lfFaceName.data()));
        std::string written;
        SetFontValue("PositionDisp", written, 1, 1, font);
        std::string face;
        EXPECT_TRUE(GetValueString("PositionDisp", "OrderSell_lfFaceName", written, face));
        EXPECT_EQ(c.kept, face);
    }
}

// A technical set saved twice gives the same bytes; the user file starts as a copy of the
// default file and is replaced through a temporary file.
TEST(ChartSettings, TechnicalSetSavedTwiceGivesIdenticalBytes) {
    kxtest::TempDir dir;
    const std::string user = dir.file("ChartTecProperty.dat");
    const std::string shipped = std::string(KX_RESOURCES_DIR) + "/Data/ChartTecProperty.dat";
    ChartSettings s = Defaults();
    ASSERT_EQ("", SaveTechnicalSet(user, shipped, "Mine", s, CurrentOf(s)));
    const std::string once = ReadAll(user);
    ASSERT_EQ(0u, once.find(ShippedFile()));
    struct stat before {};
    ASSERT_EQ(0, ::stat(user.c_str(), &before));
    ASSERT_EQ("", SaveTechnicalSet(user, shipped, "Mine", s, CurrentOf(s)));
    EXPECT_EQ(once, ReadAll(user));
    // A new file took the old one's name: the file was not rewritten in place, where a failed
    // write would have left it cut short.
    struct stat after {};
    ASSERT_EQ(0, ::stat(user.c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino);
    const size_t start = once.find("[Mine_Start]\r\n");
    ASSERT_NE(std::string::npos, start);
    EXPECT_EQ(std::string::npos, once.find("[Mine_Start]", start + 1));
    EXPECT_TRUE(once.ends_with("[Mine_End]\r\n"));
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(1, files);
}

// A start marker without its end marker: the old body runs to the end of the file, and the file
// ends with the new end marker.
TEST(ChartSettings, TechnicalSetWithoutEndMarkerTakesTheRestAsItsBody) {
    kxtest::TempDir dir;
    const std::string user = dir.file("ChartTecProperty.dat");
    ASSERT_TRUE(
        platform::WriteFileAtomically(user,
                                      "[ChartTecName]\r\nChartTecName=Mine\r\n[Mine_Start]\r\n"
                                      "[JipyoProperty]\r\nOld_Key=1\r\n")
            .ok());
    ChartSettings s = Defaults();
    ASSERT_EQ("", SaveTechnicalSet(user, "/nonexistent", "Mine", s, CurrentOf(s)));
    const std::string text = ReadAll(user);
    EXPECT_EQ(0u, text.find("[ChartTecName]\r\nChartTecName=Mine\r\n[Mine_Start]\r\n"));
    EXPECT_NE(std::string::npos, text.find("Old_Key=1\r\n"));
    EXPECT_TRUE(text.ends_with("[Mine_End]\r\n"));
}

TEST(ChartSettings, PriceTitleIsReadableOnTheBackground) {
    EXPECT_EQ(MakeRgb(235, 235, 235), PriceTitleColor(MakeRgb(50, 50, 50)));  // the default
    EXPECT_EQ(MakeRgb(235, 235, 235), PriceTitleColor(MakeRgb(0, 0, 128)));
    EXPECT_EQ(MakeRgb(32, 32, 32), PriceTitleColor(MakeRgb(255, 255, 255)));
    EXPECT_EQ(MakeRgb(32, 32, 32), PriceTitleColor(MakeRgb(230, 230, 200)));
}

}  // namespace
