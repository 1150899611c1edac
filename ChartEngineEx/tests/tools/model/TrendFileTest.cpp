// The trend files against make_tnd.py, an independent writer and reader of the .TND form: its
// golden files read back equal, ours read back by it; the refusals, the checks of every count and
// the bar a point's date-time text designates.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartLog.h"
#include "ChartEngineEx/seams/ChartMessageBox.h"
#include "ChartEngineEx/text/ChartTexts.h"
#include "ChartEngineEx/tools/TrendFile.h"
#include "kxtest/CpuTime.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "platform/core/Archive.h"

namespace trend_file_test {

std::string TrendData(const std::string& name) {
    return std::string(KX_CHART_TEST_DATA) + "/trend/" + name;
}

// The 24 fields in file order, so a cell can be filled as make_tnd.py's base_cell does.
std::vector<int32_t*> Fields(CTrendInfoCell& c) {
    // Every position must match the file's field order, because both the seeding and the
    // comparison work by index. Point 1's price and bar come before point 0's (positions 12 to
    // 15). The pointers reach into c, so they hold only while c lives.
    CTrendInfo& i = c.info;
    // Position 21 is null to keep width and pen style at 22 and 23. Callers must test for null
    // before they dereference, and the colour is set and compared separately.
    return {&i.kind,           &c.dataKind,       &c.paneIndex,       &c.savedOffset[0],
            &c.savedOffset[1], &c.savedOffset[2], &c.savedDate[0],    &c.savedDate[1],
            &c.savedDate[2],   &c.savedTime[0],   &c.savedTime[1],    &c.savedTime[2],
            &i.price[1],       &i.barIndex[1],    &i.price[0],        &i.barIndex[0],
            &i.price[2],       &i.barIndex[2],    &i.showInfo,        &i.valueMultiplier,
            &i.valueFormat,    nullptr,           &i.attribute.width, &i.attribute.penStyle};
}

// make_tnd.py's base_cell: every field different, then the usual points and style.
std::unique_ptr<CTrendInfoCell> BaseCell(int32_t kind, int32_t seed) {
    auto cell = std::make_unique<CTrendInfoCell>();
    const std::vector<int32_t*> fields = Fields(*cell);
    // A running number per field makes two swapped fields visible: with seed 2, position 12
    // (price[1]) gets 212 and position 14 (price[0]) gets 214.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] != nullptr) {
            *fields[i] = seed * 100 + static_cast<int32_t>(i);
        }
    }
    // From here the running numbers are replaced wherever a test needs a real kind, pane, date or
    // style. The prices, bar indexes, showInfo and the multiplier keep theirs, for example
    // multiplier 119 for seed 1.
    cell->info.kind = kind;
    cell->dataKind = 0;
    cell->paneIndex = 0;
    cell->savedOffset = {-3, 0, 0};
    cell->savedDate = {20240105, 20240102, 20240103};
    cell->savedTime = {0, 93000, 0};
    // The remainder keeps the decimals within 0 to 9, which the reader accepts; a plain running
    // number such as 120 would have the whole file refused.
    cell->info.valueFormat = seed % 10;
    // Fields has no pointer for the colour, so it is set here. Its high byte stays zero because
    // the reader refuses a colour with that byte set.
    cell->info.attribute.colour = 0x00FF8000;
    // The running numbers would give 122 and 123 for seed 1, past the highest width (20) and pen
    // style (4) that the reader takes.
    cell->info.attribute.width = 2;
    cell->info.attribute.penStyle = 1;
    return cell;
}

// The content has to agree with what make_tnd.py calls "mixed", since one test compares the bytes
// with its golden file and another has the script check ours. Changing a value, a seed or the
// order here means changing the script and the golden file too. The array has eight slots, one of
// them null, so seven cells are read back.
CTrendMap MixedMap() {
    auto cells = std::make_unique<CTrendCellArray>();
    cells->push_back(BaseCell(2, 1));
    auto text = BaseCell(5, 2);
    text->info.text = "メモ\n二行目";
    CHARTLOGFONT& font = text->info.attribute.font;
    font.lfHeight = -15;
    font.lfWidth = font.lfEscapement = font.lfOrientation = 0;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfUnderline = font.lfStrikeOut = 0;
    font.lfCharSet = 128;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 0x22;
    SetChartFontFace(font, "ＭＳ ゴシック");
    cells->push_back(std::move(text));
    // The gap sits in the middle on purpose: the tools after it move down one place when read, so
    // the arc in slot 3 comes back as cell 2.
    cells->push_back(nullptr);
    auto arc = BaseCell(8, 3);
    // Both scales are exact in binary floating point, so the round trip can be compared with plain
    // equality.
    arc->info.xScale = 6.5f;
    arc->info.yScale = 0.25f;
    cells->push_back(std::move(arc));
    auto fan = BaseCell(12, 4);
    fan->info.gannPricePerBar = 26;
    fan->info.gannLineMask = 0x1F0;
    fan->info.gannShowInfo = 1;
    cells->push_back(std::move(fan));
    auto quarter = BaseCell(22, 5);
    // For kind 22 this field holds an extension code with a narrow range: 4 is read, while 9 makes
    // the reader refuse the file. Kind 12 above stores 26 in the same field.
    quarter->info.gannPricePerBar = 4;
    cells->push_back(std::move(quarter));
    auto symbol = BaseCell(27, 6);
    symbol->info.symbolId = 11;
    cells->push_back(std::move(symbol));
    auto cross = BaseCell(28, 7);
    // 1000 is still a valid pane index; 1001 is refused.
    cross->paneIndex = 1000;
    cross->dataKind = 31;
    cross->info.otherPaneRegion = 1;
    cells->push_back(std::move(cross));
    CTrendMap map;
    map["USDJPY_2"] = std::move(cells);
    // A null array and an empty one are both written as a bare count of 0 without their key, which
    // is why neither comes back as an entry.
    map["NONE"] = nullptr;
    map["EMPTY"] = std::make_unique<CTrendCellArray>();
    return map;
}

// The stored fields of two cells are equal (the fields a file does not hold are left out).
void ExpectSameCell(const CTrendInfoCell& a, const CTrendInfoCell& b) {
    // Fields takes a non-const reference, so it works on copies and the compared cells stay const.
    CTrendInfoCell x = a;
    CTrendInfoCell y = b;
    const std::vector<int32_t*> fx = Fields(x);
    const std::vector<int32_t*> fy = Fields(y);
    for (size_t i = 0; i < fx.size(); ++i) {
        // The null slot is at the same position in both lists, so testing one side is enough.
        if (fx[i] != nullptr) {
            EXPECT_EQ(*fx[i], *fy[i]) << "field " << i;
        }
    }
    EXPECT_EQ(a.info.attribute.colour, b.info.attribute.colour);
    EXPECT_EQ(a.info.text, b.info.text);
    // The font is compared for text tools alone, the kind whose record carries one.
    if (a.info.kind == 5) {
        EXPECT_EQ(a.info.attribute.font, b.info.attribute.font);
    }
    // The remaining fields belong to particular kinds, yet they can be compared for all: a kind
    // that does not store a field leaves it at its default on both sides, as BaseCell does not
    // touch these.
    EXPECT_EQ(a.info.xScale, b.info.xScale);
    EXPECT_EQ(a.info.yScale, b.info.yScale);
    EXPECT_EQ(a.info.gannPricePerBar, b.info.gannPricePerBar);
    EXPECT_EQ(a.info.gannLineMask, b.info.gannLineMask);
    EXPECT_EQ(a.info.gannShowInfo, b.info.gannShowInfo);
    EXPECT_EQ(a.info.symbolId, b.info.symbolId);
    EXPECT_EQ(a.info.otherPaneRegion, b.info.otherPaneRegion);
}

// The market kind is taken from the history and ends up in the file, where the reader compares it
// with its own. The map's const reference selects the writing overload of SerializeTrendMap; a
// pointer selects the reading one.
std::string Write(const CTrendMap& map, int32_t market) {
    CTrendHistory history;
    history.m_nMarketKind = market;
    platform::ArchiveWriter archive;
    SerializeTrendMap(archive, history, map);
    return archive.bytes();
}

// The result is 1 for a file whose arrays were read to the end, and 0 for an empty, refused or
// truncated one. A 0 does not mean that the map is unchanged: a truncated file leaves the cells
// read so far in it.
int32_t Read(const std::string& bytes, int32_t market, CTrendMap* map) {
    CTrendHistory history;
    history.m_nMarketKind = market;
    platform::ArchiveReader archive(bytes);
    return SerializeTrendMap(archive, history, map);
}

// Records the chart message boxes shown while it lives.
struct RecordedBoxes {
    RecordedBoxes() {
        // The lambda captures this, so the object must stay at its address while it is installed.
        // The returned 1 stands in for the user's answer, so no test waits for a real box.
        previous = SetChartMessageBox([this](const std::string& text, int32_t) {
            texts.push_back(text);
            return 1;
        });
    }
    // Putting the previous runner back lets recorders be nested or follow one another, and keeps
    // later calls from reaching a destroyed object.
    ~RecordedBoxes() { SetChartMessageBox(std::move(previous)); }
    std::vector<std::string> texts;
    ChartMessageBoxRunner previous;
};

TEST(TrendFileTest, OurFileIsTheGoldenOneAndTheGoldenReadsBackEqual) {
    const CTrendMap mixed = MixedMap();
    // Comparing whole files byte by byte also fixes what a read-back cannot show, such as field
    // order and how null and empty arrays are stored.
    EXPECT_EQ(Write(mixed, 0), kxtest::ReadFile(TrendData("mixed.TND")));
    CTrendMap market1;
    market1["N225_2"] = std::make_unique<CTrendCellArray>();
    market1["N225_2"]->push_back(BaseCell(2, 1));
    EXPECT_EQ(Write(market1, 1), kxtest::ReadFile(TrendData("market1.TND")));

    CTrendMap read;
    ASSERT_EQ(Read(kxtest::ReadFile(TrendData("mixed.TND")), 0, &read), 1);
    ASSERT_EQ(read.size(), 1u);  // the null and the empty arrays make no entry
    const CTrendCellArray& cells = *read.at("USDJPY_2");
    const CTrendCellArray& sent = *mixed.at("USDJPY_2");
    ASSERT_EQ(cells.size(), sent.size() - 1);  // the null cell is not recreated
    // j counts the cells that were read and moves only past non-null sent cells; a shared index
    // would compare the wrong pairs after the gap.
    size_t j = 0;
    for (const auto& cell : sent) {
        if (!cell) {
            continue;
        }
        SCOPED_TRACE(cell->info.kind);
        ExpectSameCell(*cells[j++], *cell);
    }
    EXPECT_EQ(cells[1]->info.text, "メモ\n二行目");
    EXPECT_EQ(ChartFontFaceUtf8(cells[1]->info.attribute.font), "ＭＳ ゴシック");
}

TEST(TrendFileTest, OurFileReadsBackInTheIndependentReader) {
    kxtest::TempDir dir;
    CTrendHistory history;
    const CTrendMap mixed = MixedMap();
    const std::string path = dir.file("mixed.TND");
    ASSERT_EQ(SaveTrendFile(history, path, &mixed, dir.path(), 0), 1);
    // The script decides by its exit code; its output is attached so that a mismatch can be
    // understood from the test log.
    const kxtest::PythonResult check =
        kxtest::runPython({TrendData("make_tnd.py"), "check", path, "mixed"}, "");
    EXPECT_EQ(check.exitCode, 0) << check.output << check.errors;
    // Nothing but the file is left behind (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(TrendFileTest, EmptyMapWritesHeaderAndZeroAndReadsNothing) {
    CTrendHistory history;
    platform::ArchiveWriter archive;
    EXPECT_EQ(SerializeTrendMap(archive, history, CTrendMap{}), 0);
    // The literal is split because a hex escape swallows following hex digits: "\x05" joined to
    // "99990" would be one oversized escape. The explicit length is needed because of the embedded
    // zeros: 1 + 1 + 1 + 5 + 4 = 12 bytes, where \x01 and \x05 are the lengths of the two strings
    // and the last four bytes are the entry count.
    EXPECT_EQ(archive.bytes(), std::string("\x01"
                                           "1\x05"
                                           "99990\0\0\0\0",
                                           12));
    EXPECT_EQ(archive.bytes(), kxtest::ReadFile(TrendData("empty.TND")));
    CTrendMap read;
    EXPECT_EQ(Read(archive.bytes(), 0, &read), 0);
    EXPECT_TRUE(read.empty());
}

TEST(TrendFileTest, FileOfAnotherMarketShowsTheMessageAndReadsNothing) {
    struct Case {
        int32_t chartMarket;
        const char* name;
    };
    // The file is of market 1 and each chart is of another. The message names the chart's market,
    // not the file's, and a market without a name, such as 7, appears as its number.
    const Case cases[] = {{0, "株式"}, {2, "先物"}, {7, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case keeps the count at one message; a shared one would add them
        // up.
        RecordedBoxes boxes;
        CTrendMap read;
        EXPECT_EQ(Read(kxtest::ReadFile(TrendData("market1.TND")), c.chartMarket, &read), 0);
        EXPECT_TRUE(read.empty());
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], std::string("選択されたファイルは") + c.name +
                                      "情報ではありません。\n 趨勢線情報の取得を失敗しました。");
    }
    // A later format version is refused without a message.
    RecordedBoxes boxes;
    std::string later = kxtest::ReadFile(TrendData("market1.TND"));
    // Byte 0 is the length of the version string and byte 1 its single character. The read below
    // uses market 1, the file's own, so the version alone can cause the refusal.
    later[1] = '2';
    CTrendMap read;
    EXPECT_EQ(Read(later, 1, &read), 0);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(read.empty());
}

TEST(TrendFileTest, VersionZeroKindTwentyTwoHasNoExtensionField) {
    CTrendMap read;
    ASSERT_EQ(Read(kxtest::ReadFile(TrendData("version0.TND")), 0, &read), 1);
    const CTrendCellArray& cells = *read.at("OLD");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->info.kind, 22);
    EXPECT_EQ(cells[0]->info.gannPricePerBar, -1);  // not in the file
    // The cell after the shorter record proves the alignment: had the reader consumed an extension
    // field for version 0, every field of this one would be shifted by four bytes.
    ExpectSameCell(*cells[1], *BaseCell(3, 6));
}

TEST(TrendFileTest, MissingFileReadsNothingAndReplacedArraysGo) {
    kxtest::TempDir dir;
    CTrendHistory history;
    CTrendMap map;
    map["USDJPY_2"] = std::make_unique<CTrendCellArray>();
    map["USDJPY_2"]->push_back(BaseCell(3, 9));
    // Two held cells make the outcomes distinguishable: the file brings seven, so replacing gives
    // 7 and appending would give 9.
    map["USDJPY_2"]->push_back(BaseCell(3, 8));
    EXPECT_EQ(LoadTrendFile(history, dir.file("missing.TND"), &map), 0);
    EXPECT_EQ(map.at("USDJPY_2")->size(), 2u);
    // A file with the same key replaces the array (the old one is freed with its cells).
    EXPECT_EQ(LoadTrendFile(history, TrendData("mixed.TND"), &map), 1);
    EXPECT_EQ(map.at("USDJPY_2")->size(), 7u);
    EXPECT_EQ(map.at("USDJPY_2")->front()->info.kind, 2);
    DeleteTrendMap(&map);
    EXPECT_TRUE(map.empty());
}

TEST(TrendFileTest, CountsPastTheBytesLeftStopTheRead) {
    const std::string mixed = kxtest::ReadFile(TrendData("mixed.TND"));
    const size_t entryCount = 1 + 1 + 1 + 5;  // after "1" and "99990"
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
    };
    // Offset 8 is the entry count. The cell count of USDJPY_2 lies 12 bytes further, at 20, past
    // the entry count itself and the two zero counts of EMPTY and NONE.
    const Case cases[] = {
        {"entry count", entryCount, 2000000000},
        {"cell count", entryCount + 12, 500000000},
        {"negative entry count", entryCount, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = mixed;
        for (size_t b = 0; b < 4; ++b) {
            // Counts are stored with the lowest byte first, so 2000000000 (0x77359400) becomes 00
            // 94 35 77. The cast to unsigned gives -5 a defined bit pattern to shift.
            bad[c.at + b] = static_cast<char>((static_cast<uint32_t>(c.value) >> (8 * b)) & 0xFF);
        }
        CTrendMap read;
        EXPECT_EQ(Read(bad, 0, &read), 0);
    }
}

// A file of two tools under USDJPY_2 whose second tool `change` edits, as a hostile or damaged
// file would hold it.
template <class Change>
std::string FileWithEditedTool(int32_t kind, Change change) {
    CTrendMap map;
    map["USDJPY_2"] = std::make_unique<CTrendCellArray>();
    // A valid tool goes first, so a refusal at the second one shows that cells already read do not
    // reach the caller's map.
    map["USDJPY_2"]->push_back(BaseCell(2, 1));
    auto edited = BaseCell(kind, 2);
    // The edit comes after BaseCell has filled everything, so it has the last word. This relies on
    // the writer storing values as they are; range checks belong to the reading side.
    change(*edited);
    map["USDJPY_2"]->push_back(std::move(edited));
    return Write(map, 0);
}

// What the chart already holds under the file's key and another.
CTrendMap HeldMap() {
    CTrendMap held;
    held["USDJPY_2"] = std::make_unique<CTrendCellArray>();
    held["USDJPY_2"]->push_back(BaseCell(3, 9));
    // The empty array shows that a refused read neither drops nor fills an entry that the file
    // does not mention.
    held["EURUSD_1"] = std::make_unique<CTrendCellArray>();
    return held;
}

// An ASSERT in a helper leaves just the helper, so the calling test runs on after a failure here.
// The expected cell must be built with the same kind and seed as in HeldMap.
void ExpectHeldMap(const CTrendMap& map) {
    ASSERT_EQ(map.size(), 2u);
    ASSERT_EQ(map.at("USDJPY_2")->size(), 1u);
    ExpectSameCell(*map.at("USDJPY_2")->front(), *BaseCell(3, 9));
    EXPECT_TRUE(map.at("EURUSD_1")->empty());
}

TEST(TrendFileTest, FieldOutOfItsRangeRefusesTheFileAndLeavesTheMap) {
    struct Case {
        const char* name;
        int32_t kind;
        std::function<void(CTrendInfoCell&)> change;
    };
    // Several cases lie one step past a limit (decimals 10, width 21, pen style 5, pane 1001),
    // others far out. The kind matters as well: font fields need kind 5, arc scales kind 8, the
    // extension code 22, the symbol 27 and the other pane 28, or the value would not be in the
    // file.
    const std::vector<Case> cases = {
        {"label decimals 10", 2, [](CTrendInfoCell& c) { c.info.valueFormat = 10; }},
        {"label decimals -2", 2, [](CTrendInfoCell& c) { c.info.valueFormat = -2; }},
        {"label decimals 2e9", 2, [](CTrendInfoCell& c) { c.info.valueFormat = 2000000000; }},
        {"multiplier -5", 2, [](CTrendInfoCell& c) { c.info.valueMultiplier = -5; }},
        {"multiplier 2e9", 2, [](CTrendInfoCell& c) { c.info.valueMultiplier = 2000000000; }},
        {"pen width 21", 2, [](CTrendInfoCell& c) { c.info.attribute.width = 21; }},
        {"pen width -1", 2, [](CTrendInfoCell& c) { c.info.attribute.width = -1; }},
        {"pen style 5", 2, [](CTrendInfoCell& c) { c.info.attribute.penStyle = 5; }},
        {"colour with a high byte", 2,
         [](CTrendInfoCell& c) { c.info.attribute.colour = 0xFF000000u; }},
        {"kind 29", 29, [](CTrendInfoCell&) {}},
        {"kind 1000", 1000, [](CTrendInfoCell&) {}},
        {"data kind 5000", 2, [](CTrendInfoCell& c) { c.dataKind = 5000; }},
        {"pane 1001", 2, [](CTrendInfoCell& c) { c.paneIndex = 1001; }},
        {"offset 2e9", 2, [](CTrendInfoCell& c) { c.savedOffset[2] = 2000000000; }},
        {"date -1", 2, [](CTrendInfoCell& c) { c.savedDate[1] = -1; }},
        {"time -5", 2, [](CTrendInfoCell& c) { c.savedTime[0] = -5; }},
        {"bar index below none", 2, [](CTrendInfoCell& c) { c.info.barIndex[0] = -100000000; }},
        {"font height 100000", 5,
         [](CTrendInfoCell& c) { c.info.attribute.font.lfHeight = 100000; }},
        {"font weight 5000", 5, [](CTrendInfoCell& c) { c.info.attribute.font.lfWeight = 5000; }},
        {"font escapement 1e6", 5,
         [](CTrendInfoCell& c) { c.info.attribute.font.lfEscapement = 1000000; }},
        {"arc scale not a number", 8, [](CTrendInfoCell& c) { c.info.xScale = std::nanf(""); }},
        {"arc scale infinite", 8, [](CTrendInfoCell& c) { c.info.yScale = 1.0f / 0.0f; }},
        {"extension code 9", 22, [](CTrendInfoCell& c) { c.info.gannPricePerBar = 9; }},
        {"symbol 1000", 27, [](CTrendInfoCell& c) { c.info.symbolId = 1000; }},
        {"other pane 5000", 28, [](CTrendInfoCell& c) { c.info.otherPaneRegion = 5000; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh map, so a change left by one cannot hide or cause a
        // failure in the next.
        CTrendMap map = HeldMap();
        EXPECT_EQ(Read(FileWithEditedTool(c.kind, c.change), 0, &map), 0);
        ExpectHeldMap(map);
    }
    // The ends of every range read.
    const std::string edges = FileWithEditedTool(5, [](CTrendInfoCell& c) {
        c.info.valueFormat = 9;
        c.info.valueMultiplier = 1000000000;
        c.info.attribute.width = 20;
        c.info.attribute.penStyle = 4;
        c.info.attribute.colour = 0x00FFFFFFu;
        // Here -1 is a legal value, unlike in the saved dates, where -1 is refused.
        c.dataKind = -1;
        c.paneIndex = CTrendInfoCell::kCanvasPane;
        c.savedOffset = {-10000000, 10000000, 0};
        c.savedDate = {99991231, 0, 0};
        c.savedTime = {99999999, 0, 0};
        // The marker kNoBarIndex has to pass the range check, while -100000000 in the same field
        // is refused.
        c.info.barIndex = {kNoBarIndex, 99999999, 0};
        // These two limits are exercised because the edited tool is of kind 5, whose record
        // includes the font.
        c.info.attribute.font.lfHeight = -1000;
        c.info.attribute.font.lfWeight = 1000;
    });
    CTrendMap map = HeldMap();
    ASSERT_EQ(Read(edges, 0, &map), 1);
    // The accepted file's two tools replace the single held one.
    ASSERT_EQ(map.at("USDJPY_2")->size(), 2u);
    EXPECT_EQ(map.at("USDJPY_2")->back()->info.valueFormat, 9);
    EXPECT_EQ(map.at("USDJPY_2")->back()->info.attribute.width, 20);
}

// The largest resident size this process has had, in bytes.
int64_t PeakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, hence the factor 1024. The figure is a high-water mark
    // that never falls, so a difference between two calls shows only growth beyond the earlier
    // peak.
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

// The saved-trend manager's Open on a file whose value-label decimals would ask the label
// formatter for millions of digits: the file is refused at once, so the chart never labels the
// tool. Reading and labelling every tool read as the line drawing does stay far below 100 ms of
// processor time and add nothing to the peak memory.
TEST(TrendFileTest, HostileLabelDecimalsAreRefusedAtOnceWithoutMemoryGrowth) {
    kxtest::TempDir dir;
    for (const int32_t decimals : {5000000, 50000000, 2000000000}) {
        SCOPED_TRACE(decimals);
        const std::string path = dir.file("hostile.TND");
        ASSERT_TRUE(kxtest::WriteFile(path, FileWithEditedTool(2, [decimals](CTrendInfoCell& c) {
                                          c.info.valueFormat = decimals;
                                      })));
        CTrendHistory history;
        CTrendMap map = HeldMap();
        const int64_t peakBefore = PeakResidentBytes();
        // Starting at -1 keeps a load that did not run from passing as the expected 0.
        int32_t result = -1;
        size_t labelBytes = 0;
        // Processor time of the thread is measured rather than elapsed time, so a busy machine
        // does not fail the limit.
        const std::chrono::nanoseconds spent = kxtest::ThreadCpuTimeOf([&] {
            result = LoadTrendFile(history, path, &map);
            for (const auto& [key, cells] : map) {
                for (const auto& cell : *cells) {
                    // After the refusal the map still holds one tool with three prices and 9
                    // decimals, so three short labels are made and stay under 100 bytes in total.
                    // Had the file been accepted, a single label would ask for at least five
                    // million decimals.
                    for (const int32_t price : cell->info.price) {
                        labelBytes +=
                            Gl_GetMaskedString(price, "", 100, cell->info.valueFormat).size();
                    }
                }
            }
        });
        EXPECT_EQ(result, 0);
        ExpectHeldMap(map);
        EXPECT_LT(labelBytes, 100u);
        EXPECT_LT(spent, std::chrono::milliseconds(100));
        // 16 shifted left by 20 is 16 MiB, room for ordinary allocations but far less than labels
        // with the larger decimal counts would need.
        EXPECT_LT(PeakResidentBytes() - peakBefore, int64_t{16} << 20);
    }
}

TEST(TrendFileTest, TruncatedFileKeepsWhatWasReadIncludingTheCellBeingRead) {
    const std::string mixed = kxtest::ReadFile(TrendData("mixed.TND"));
    // The entries EMPTY and NONE (a count of 0 each), then USDJPY_2: its count and key, the
    // first cell's 24 fields; cut inside the second one's fields (its kind and 3 fields).
    const size_t header = 2 + 6 + 4 + 4 + 4 + 4 + 1 + 8;
    // The header is 33 bytes, the first cell 24 * 4 = 96 and the part of the second 4 * 4 = 16, so
    // 145 bytes remain. The break comes right after savedOffset[0].
    const std::string cut = mixed.substr(0, header + 24 * 4 + 4 * 4);
    CTrendMap read;
    EXPECT_EQ(Read(cut, 0, &read), 0);
    ASSERT_EQ(read.count("USDJPY_2"), 1u);
    const CTrendCellArray& cells = *read.at("USDJPY_2");
    // Running out of bytes is treated differently from a value out of range: the result is 0 in
    // both cases, but here the array stays in the map, unfinished last cell included.
    ASSERT_EQ(cells.size(), 2u);
    ExpectSameCell(*cells[0], *BaseCell(2, 1));
    EXPECT_EQ(cells[1]->info.kind, 5);
    EXPECT_EQ(cells[1]->savedOffset[0], -3);  // read before the break
    EXPECT_EQ(cells[1]->savedOffset[1], 0);
    EXPECT_EQ(cells[1]->info.text, "");  // not reached
}

TEST(TrendFileTest, LongFaceNameIsCutToThirtyOneBytes) {
    CTrendMap map;
    map["K"] = std::make_unique<CTrendCellArray>();
    auto text = BaseCell(5, 2);
    // With an empty face name the record, and so the file, ends in a single zero length byte,
    // which can be swapped for another string without moving anything else.
    text->info.attribute.font.lfFaceName.fill('\0');
    map["K"]->push_back(std::move(text));
    std::string bytes = Write(map, 0);
    // Put a 33-byte face (one ASCII letter and 16 full-width ones) where the empty one stands.
    platform::ArchiveWriter face;
    face.WriteString("AＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ");
    // This guards the assumption that the face name is the last thing written; if a field were
    // added after it, the splice below would corrupt the file.
    ASSERT_EQ(bytes.back(), '\0');
    bytes.pop_back();
    bytes += face.bytes();
    CTrendMap read;
    ASSERT_EQ(Read(bytes, 0, &read), 1);
    // A full-width letter takes two bytes in the stored form: 1 + 16 * 2 = 33 bytes arrive and 1 +
    // 15 * 2 = 31 are kept, so the cut falls between two letters and drops the last one whole.
    EXPECT_EQ(ChartFontFaceUtf8(read.at("K")->front()->info.attribute.font),
              "AＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ");
}

TEST(TrendFileTest, ValidIndexCountsByKind) {
    // The three loops together cover kinds 1 to 28 once each. Kind 15 is the one real kind that
    // gives 3, the same answer as for numbers outside the range.
    for (int32_t kind : {3, 4, 5, 6, 11, 12, 13, 25, 26, 27, 28}) {
        EXPECT_EQ(GetTrendValidIndex(kind), 1) << kind;
    }
    for (int32_t kind : {1, 2, 7, 8, 9, 10, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
        EXPECT_EQ(GetTrendValidIndex(kind), 2) << kind;
    }
    for (int32_t kind : {15, 0, 29, -1}) {
        EXPECT_EQ(GetTrendValidIndex(kind), 3) << kind;
    }
}

TEST(TrendFileTest, IndexFromTimeDataByTimeKind) {
    constexpr int32_t kNone = trendfile::kNotFound;
    // Daily and weekly bars, newest first, behind two blanks (99999999).
    const std::vector<int32_t> days = {99999999, 99999999, 20240105, 20240104, 20240103, 20240102};
    // The newest bar is first in the arrays, but results count from the oldest: array position p
    // of n bars gives n - 1 - p. In the daily array 20240103 is at position 4 of 6, so the
    // expected index is 1.
    const std::vector<int32_t> weeks = {20240105, 20231229, 20231222};
    // Minute bars with dates.
    const std::vector<int32_t> times = {100200, 100100, 100000};
    // Minute bars need this second array because their values hold the time of day alone; daily
    // and longer bars have the date in the values and pass null for it.
    const std::vector<int32_t> dates = {20240105, 20240105, 20240105};
    struct Case {
        const char* name;
        int32_t kind;        // tool kind
        std::string p1, p2;  // date-time texts of points 1 and 2
        int32_t point;
        const std::vector<int32_t>* values;
        const std::vector<int32_t>* dayArray;
        // As the case names show, 1 means minute bars, 2 daily, 3 weekly and 4 monthly.
        int32_t timeKind;
        int32_t expected;
    };
    // A weekly or monthly bar covers a period, so a date shortly after the newest bar still finds
    // it, whereas a daily one does not. Between minute bars the two ends of a tool move apart: a
    // start at 10:00:30 takes the 10:00 bar (0) and an end at 10:01:30 takes the 10:02 bar (2).
    // Kind 25 takes the earlier bar even for point 1.
    const Case cases[] = {
        {"daily target ignores its time", 2, "20240103153000", "", 0, &days, nullptr, 2, 1},
        {"daily before the oldest", 2, "20231231000000", "", 0, &days, nullptr, 2, kNone},
        {"daily after the newest", 2, "20240108000000", "", 0, &days, nullptr, 2, kNone},
        {"weekly two days after the newest", 2, "20240107000000", "", 0, &weeks, nullptr, 3, 2},
        {"weekly six days after the newest", 2, "20240111000000", "", 0, &weeks, nullptr, 3, kNone},
        {"weekly between bars snaps back", 2, "20231225000000", "20231201000000", 0, &weeks,
         nullptr, 3, 0},
        {"monthly in the newest month", 2, "20240120000000", "", 0, &weeks, nullptr, 4, 2},
        {"minute exact", 2, "20240105100100", "", 0, &times, &dates, 1, 1},
        {"start between bars takes the earlier", 2, "20240105100030", "20240105100130", 0, &times,
         &dates, 1, 0},
        {"end between bars takes the later", 2, "20240105100030", "20240105100130", 1, &times,
         &dates, 1, 2},
        {"one-point kind never the later end", 25, "20240105100000", "20240105100030", 1, &times,
         &dates, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrendInfo record;
        record.kind = c.kind;
        record.dateTime = {c.p1, c.p2, ""};
        const int32_t* dayArray = c.dayArray != nullptr ? c.dayArray->data() : nullptr;
        EXPECT_EQ(GetIndexFromTimeData(c.point, &record, nullptr, dayArray, c.values->data(),
                                       static_cast<int32_t>(c.values->size()), c.timeKind),
                  c.expected);
    }
    CTrendInfo record;
    // With no bars the values pointer may be null, and the answer is the not-found value.
    EXPECT_EQ(GetIndexFromTimeData(0, &record, nullptr, nullptr, nullptr, 0, 2), kNone);
}

TEST(TrendFileTest, IndexFromTimeDataIsExportedByName) {
    // RTLD_NOW makes an unresolved symbol fail here, where dlerror can explain it, instead of at
    // the first call.
    void* library = dlopen(KX_CHART_BASE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Finder = int32_t (*)(int32_t, const CTrendInfo*, const CProperties*, const int32_t*,
                               const int32_t*, int32_t, int32_t);
    // Looking up the plain name works only while the function is exported without C++ name
    // mangling. The cast checks nothing, so Finder must be kept in step with the real signature by
    // hand.
    auto find = reinterpret_cast<Finder>(dlsym(library, "GetIndexFromTimeData"));
    ASSERT_NE(find, nullptr);
    CTrendInfo record;
    record.kind = 2;
    record.dateTime = {"20240103000000", "", ""};
    const std::vector<int32_t> days = {20240105, 20240104, 20240103};
    // The target is the last of three newest-first bars, hence the oldest, index 0.
    EXPECT_EQ(find(0, &record, nullptr, nullptr, days.data(), 3, 2), 0);
    // find points into the library, so it must not be called after this.
    dlclose(library);
}

}  // namespace trend_file_test
