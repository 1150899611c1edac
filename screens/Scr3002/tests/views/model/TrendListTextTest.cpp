// The drawing tools' sections of a view: every kind written and read back, texts with brackets
// and line breaks, and the sections a file may hold that are not placed.

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "Scr3002/views/TrendListText.h"
#include "platform/core/Text.h"

namespace {

using namespace scr3002;

constexpr const char* kToolbar =
    "[TrendMainProperty]\r\nCode=USD/JPY\r\nChartData=日足\r\nCount=100\r\n\r\n";

// A placed tool of a kind with every field its section carries set to a value of its own.
CTrendInfo PlacedTool(int32_t kind) {
    CTrendInfo tool;
    tool.kind = kind;
    tool.barIndex = {10 + kind, 40 + kind, 70};
    tool.price = {15012345, 15023456, 14998765};
    tool.dateTime = {"20260105000000", "20260212000000", "20260301000000"};
    tool.timeKind = 2;
    tool.selected = 0;
    tool.showInfo = 1;
    tool.valueMultiplier = 100000;
    tool.valueFormat = 3;
    tool.gannLineMask = 0x1f;
    tool.attribute.colour = 0x00123456;
    tool.attribute.width = 3;
    tool.attribute.penStyle = 2;
    if (kind == trendkind::kFiboArc || kind == trendkind::kGannFanUp ||
        kind == trendkind::kGannFanDown) {
        tool.xScale = 1.5f;
        tool.yScale = 0.25f;
        tool.gannPricePerBar = 12;
    }
    if (kind == trendkind::kFourDivision)
        tool.gannPricePerBar = 4;
    if (kind == trendkind::kSymbol)
        tool.symbolId = 7;
    if (kind == trendkind::kCrossMarker)
        tool.otherPaneRegion = 2;
    if (kind == trendkind::kText) {
        tool.text = "上値[抵抗]\r\n下値\\支持\nend";
        tool.attribute.font.lfHeight = -18;
        tool.attribute.font.lfWeight = 700;
        tool.attribute.font.lfItalic = 1;
        const std::string face = platform::Utf8ToCp932Lossy("ＭＳ ゴシック");
        tool.attribute.font.lfFaceName.fill('\0');
        std::copy(face.begin(), face.end(), tool.attribute.font.lfFaceName.begin());
    }
    return tool;
}

// Every placed kind comes back field for field, in order, after the toolbar section; the written
// text has no "[" but the section headers, so a text's brackets and line breaks survive.
TEST(TrendListText, EveryKindRoundTrips) {
    std::string text = kToolbar;
    std::vector<CTrendInfo> saved;
    for (int32_t kind = trendkind::kLine; kind <= trendkind::kCrossMarker; ++kind) {
        saved.push_back(PlacedTool(kind));
        SaveTrend(saved.back(), text);
    }
    // Two tools of one kind are two sections of one name, each read on its own.
    CTrendInfo second = PlacedTool(trendkind::kLine);
    second.barIndex = {1, 2, 3};
    saved.push_back(second);
    SaveTrend(second, text);

    size_t headers = 0;
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
        ++headers;
        EXPECT_TRUE(at == 0 || text.compare(at - 2, 2, "\r\n") == 0) << text.substr(at, 40);
    }
    EXPECT_EQ(saved.size() + 1, headers);
    EXPECT_NE(std::string::npos, text.find("[TREND_STDERRORCHENNEL]\r\n"));
    EXPECT_NE(std::string::npos, text.find("lfFaceName=ＭＳ ゴシック\r\n"));

    const TrendListRead read = ReadTrendList(text, 200);
    EXPECT_EQ(0, read.skipped);
    ASSERT_EQ(saved.size(), read.tools.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_TRUE(saved[i] == read.tools[i]) << "kind " << saved[i].kind;
    EXPECT_EQ("上値[抵抗]\r\n下値\\支持\nend", read.tools[4].text);
}

TEST(TrendListText, KindNames) {
    EXPECT_EQ("TREND_NONE", GetTrendEnglishName(0));
    EXPECT_EQ("TREND_STDDEVCHENNEL", GetTrendEnglishName(19));
    EXPECT_EQ("TREND_CROSS", GetTrendEnglishName(28));
    EXPECT_EQ("", GetTrendEnglishName(29));
    EXPECT_EQ("", GetTrendEnglishName(-1));
    for (int32_t id = 0; id <= 28; ++id)
        EXPECT_EQ(id, GetTrendID(GetTrendEnglishName(id)));
    EXPECT_EQ(-1, GetTrendID("trend_normal"));
    EXPECT_EQ(-1, GetTrendID("TREND_STDDEVCHANNEL"));
}

// Texts of earlier files hold backslashes of their own: only "\x" with two hex digits is read
// as an escape.
TEST(TrendListText, EscapesAndPlainBackslashes) {
    EXPECT_EQ("a\\x5Bb\\x0D\\x0A\\x5C", EscapeTrendText("a[b\r\n\\"));
    EXPECT_EQ("C:\\new \\x4 \\xZZ \\", UnescapeTrendText("C:\\new \\x4 \\xZZ \\"));
    EXPECT_EQ("[", UnescapeTrendText("\\x5b"));
}

// A section name that names no kind reads as kind -1 unless "m_nTrendType" gives the kind; a
// face name of more than 31 bytes is cut at a whole character.
TEST(TrendListText, SectionNameKeysAndLongFaces) {
    CTrendInfo tool;
    InitialTrend(tool, "[SOMETHING]\r\nm_nTrendType=3\r\nm_nEndIndex=9\r\n");
    EXPECT_EQ(3, tool.kind);
    EXPECT_EQ(9, tool.barIndex[1]);
    EXPECT_EQ(-1, tool.price[1]);  // missing keys keep the constructor's values

    CTrendInfo unnamed;
    InitialTrend(unnamed, "[SOMETHING]\r\nm_nEndIndex=9\r\n");
    EXPECT_EQ(-1, unnamed.kind);

    CTrendInfo text;
    InitialTrend(text,
                 "[TREND_TEXT]\r\nlfFaceName=あいうえおかきくけこさしすせそたち\r\n"
                 "m_fXScale=2.0\r\n");
    const std::string face(text.attribute.font.lfFaceName.data());
    EXPECT_EQ(30u, face.size());
    EXPECT_EQ("あいうえおかきくけこさしすせそ", platform::Cp932ToUtf8Lossy(face));
    EXPECT_EQ(-1.0f, text.xScale);  // scales belong to the Fibonacci arc and Gann fans only
}

// Sections that would place a tool off the chart, or with values the engine cannot scale, are
// skipped one by one; the good sections around them are read.
TEST(TrendListText, BadSectionsAreSkipped) {
    struct Case {
        const char* what;
        std::function<void(CTrendInfo&)> spoil;
        TrendCheck check;
    };
    const Case cases[] = {
        {"kind none", [](CTrendInfo& t) { t.kind = 0; }, TrendCheck::Kind},
        {"kind 29", [](CTrendInfo& t) { t.kind = 29; }, TrendCheck::Kind},
        {"kind -5", [](CTrendInfo& t) { t.kind = -5; }, TrendCheck::Kind},
        {"start past the bars", [](CTrendInfo& t) { t.barIndex[0] = 200; }, TrendCheck::Index},
        {"end negative", [](CTrendInfo& t) { t.barIndex[1] = -1; }, TrendCheck::Index},
        {"end unset", [](CTrendInfo& t) { t.barIndex[1] = kNoBarIndex; }, TrendCheck::Index},
        {"mask negative", [](CTrendInfo& t) { t.valueMultiplier = -1; }, TrendCheck::Mask},
        {"mask huge", [](CTrendInfo& t) { t.valueMultiplier = 2000000000; }, TrendCheck::Mask},
        {"decimals 10", [](CTrendInfo& t) { t.valueFormat = 10; }, TrendCheck::Decimals},
        {"decimals -1", [](CTrendInfo& t) { t.valueFormat = -1; }, TrendCheck::Decimals},
    };
    for (const Case& c : cases) {
        CTrendInfo bad = PlacedTool(trendkind::kLine);
        c.spoil(bad);
        EXPECT_EQ(c.check, CheckTrend(bad, 200)) << c.what;
        std::string text = kToolbar;
        SaveTrend(PlacedTool(trendkind::kHorizontal), text);
        SaveTrend(bad, text);
        SaveTrend(PlacedTool(trendkind::kBox), text);
        const TrendListRead read = ReadTrendList(text, 200);
        EXPECT_EQ(1, read.skipped) << c.what;
        ASSERT_EQ(2u, read.tools.size()) << c.what;
        EXPECT_EQ(trendkind::kHorizontal, read.tools[0].kind);
        EXPECT_EQ(trendkind::kBox, read.tools[1].kind);
    }
    // A one-point kind needs only its point 2; its other slots are not checked.
    CTrendInfo horizontal = PlacedTool(trendkind::kHorizontal);
    horizontal.barIndex[0] = 99999999;
    EXPECT_EQ(TrendCheck::Ok, CheckTrend(horizontal, 200));
    horizontal.barIndex[1] = 200;
    EXPECT_EQ(TrendCheck::Index, CheckTrend(horizontal, 200));
    // Read from a view, a horizontal line past the bars (drawn right of the newest bar) stands
    // on the last slot at its own row: it needs no bar.
    std::string right;
    SaveTrend(horizontal, right);
    const TrendListRead rightRead = ReadTrendList(right, 200);
    ASSERT_EQ(1u, rightRead.tools.size());
    EXPECT_EQ(199, rightRead.tools[0].barIndex[1]);
    EXPECT_EQ(horizontal.price, rightRead.tools[0].price);
    // A scale that is no number.
    CTrendInfo arc = PlacedTool(trendkind::kFiboArc);
    arc.xScale = std::numeric_limits<float>::infinity();
    EXPECT_EQ(TrendCheck::Scale, CheckTrend(arc, 200));
    std::string arcText;
    SaveTrend(PlacedTool(trendkind::kFiboArc), arcText);
    ASSERT_EQ(1u, ReadTrendList(arcText, 200).tools.size());
    arcText.replace(arcText.find("m_fXScale=1.500000"), 18, "m_fXScale=inf");
    EXPECT_EQ(1, ReadTrendList(arcText, 200).skipped);
    // Loaded tools are never selected.
    CTrendInfo selected = PlacedTool(trendkind::kLine);
    selected.selected = 1;
    std::string text;
    SaveTrend(selected, text);
    ASSERT_EQ(1u, ReadTrendList(text, 200).tools.size());
    EXPECT_EQ(0, ReadTrendList(text, 200).tools[0].selected);
    // No bars: nothing is placed.
    EXPECT_EQ(0u, ReadTrendList(text, 0).tools.size());
}

}  // namespace
