// The chart window's trend files: its tools copied into the saved-trend map and rebuilt on the
// present data, the key's .TND file under the data root, and the saved-trend manager's run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartEngineEx/seams/ChartDialogs.h"
#include "ChartEngineEx/tools/TrendFile.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kxtest/TempDir.h"

namespace canvas_trend_files_test {

using canvas_test::HeadlessCanvas;

// Five daily bars 2024-01-01 .. 2024-01-05 behind three feed blanks in a price pane and a
// volume pane.
void LoadTrendDays(CCanvasBase& canvas, const std::vector<int32_t>& dates) {
    const int32_t n = static_cast<int32_t>(dates.size());
    // One flat value serves as every price array and as the volume, because these tests look only
    // at dates and bar indexes.
    std::vector<int32_t> price(dates.size(), 15000);
    canvas.StopDraw();
    // The n + 3 given here and to both AddData calls makes room for the three blanks: 8 slots for
    // five dates. Positions after the newest bar depend on it.
    const int32_t time = canvas.AddTime(dates.data(), n, 2, 0, n + 3);
    const int32_t series = canvas.AddData(price.data(), price.data(), price.data(), price.data(), n,
                                          0, time, 0, 100, "P", 2, 0, 0, n + 3, "P", 0);
    const int32_t volume =
        canvas.AddData(price.data(), n, 0, time, 1, 1, "V", 0, 0, 0, n + 3, "", 0);
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    const int32_t lower = canvas.AddRegion(0, 1, 1);
    DALLPROP prop;
    // Needs the ids returned by AddRegion and AddData, so panes and series must exist before this,
    // all between StopDraw and StartDraw.
    canvas.AddDrawObject(pane, series, 1, 0, &prop, 0, 0, "P");
    canvas.AddDrawObject(lower, volume, 3, 0, &prop, 0, 0, "");
    canvas.StartDraw();
}

// Newest first, the reverse of bar indexes: element 0 (20240105) is bar 4 and element 4 (20240101)
// is bar 0.
const std::vector<int32_t> kFiveDays = {20240105, 20240104, 20240103, 20240102, 20240101};

// A placed tool of kind with its points on bar indexes (slots 1, 2, 3).
std::unique_ptr<CTrendInfo> Tool(int32_t kind, int32_t bar1, int32_t bar2, int32_t bar3 = 0) {
    auto info = std::make_unique<CTrendInfo>();
    info->kind = kind;
    info->barIndex = {bar1, bar2, bar3};
    info->price = {100, 200, 300};
    // Starts selected so that a backup can be seen to clear the flag in its copy.
    info->selected = 1;
    return info;
}

// Flattens the first two points of each tool in list order, so one tool on bars 1 and 7 gives {1,
// 7}. The third point is left out.
std::vector<int32_t> BarsOf(const CTrend& holder) {
    std::vector<int32_t> out;
    for (const auto& info : holder.GetTrendList()) {
        out.push_back(info->barIndex[0]);
        out.push_back(info->barIndex[1]);
    }
    return out;
}

TEST(CanvasTrendFilesTest, PointThreeBarsAfterTheNewestComesBackThere) {
    HeadlessCanvas canvas;
    LoadTrendDays(canvas, kFiveDays);
    canvas.SetKeyString("USDJPY_2");
    // Bar indexes: 0 the oldest (01-01), 4 the newest (01-05), 7 three bars after it.
    canvas.GetRegionAt(0)->AppendTrend(Tool(2, 1, 7));
    CTrendCellArray cells;
    std::string key;
    ASSERT_EQ(canvas.BackupTrendInfo(key, &cells), 1);
    EXPECT_EQ(key, "USDJPY_2");
    ASSERT_EQ(cells.size(), 1u);
    const CTrendInfoCell& cell = *cells[0];
    EXPECT_EQ(cell.paneIndex, 0);
    EXPECT_EQ(cell.info.selected, 0);
    // Point A is point 2 (bar 7): the newest bar's date and offset -3; B is point 1 (bar 1).
    EXPECT_EQ(cell.savedDate[0], 20240105);
    // Bar 7 has no date of its own, so it is stored relative to the newest bar: 4 - 7 = -3.
    // Restoring reverses this, 4 - (-3) = 7.
    EXPECT_EQ(cell.savedOffset[0], -3);
    EXPECT_EQ(cell.savedDate[1], 20240102);
    EXPECT_EQ(cell.savedOffset[1], 0);

    // The chart is emptied first, so the bars read back below can come only from the cells.
    canvas.RemoveAllTrendTools();
    EXPECT_EQ(canvas.RestoreTrendInfo("USDJPY_2", &cells), 1);
    EXPECT_EQ(BarsOf(*canvas.GetRegionAt(0)), (std::vector<int32_t>{1, 7}));
    EXPECT_TRUE(cells.empty());  // consumed
}

TEST(CanvasTrendFilesTest, RestoreGoesOnAfterACellBeforeTheDataAndKeepsOnesAfterIt) {
    HeadlessCanvas canvas;
    LoadTrendDays(canvas, kFiveDays);
    auto makeCell = [](int32_t date, int32_t kind) {
        auto cell = std::make_unique<CTrendInfoCell>();
        cell->paneIndex = 0;
        cell->dataKind = 0;
        cell->info.kind = kind;
        // All three points share one date and the offsets keep their defaults, so the date alone
        // decides what happens to a cell.
        cell->savedDate = {date, date, date};
        return cell;
    };
    CTrendCellArray cells;
    cells.push_back(makeCell(20231229, 3));  // before the data: dropped
    cells.push_back(makeCell(20240103, 3));  // restored on bar 2
    cells.push_back(makeCell(20240110, 3));  // after the newest bar: kept for later
    auto otherPane = makeCell(20240103, 3);
    otherPane->dataKind = 1;  // the price pane's first series is kind 0: dropped
    cells.push_back(std::move(otherPane));
    canvas.RestoreTrendInfo("K", &cells);
    const CTrend& pane = *canvas.GetRegionAt(0);
    ASSERT_EQ(pane.GetTrendCount(), 1);
    // Dates count from the oldest bar: 20240101 is bar 0, so 20240103 is bar 2.
    EXPECT_EQ(pane.GetTrendList().front()->barIndex[1], 2);
    // The caller's array is edited in place. Of four cells, the restored one and the two dropped
    // ones are gone, and only the one dated after the data waits for a later restore.
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->savedDate[0], 20240110);
    // No key was set before, so the restore itself gives the canvas the key it was called with.
    EXPECT_EQ(canvas.GetKeyString(), "K");
}

TEST(CanvasTrendFilesTest, TickChartsSaveNoToolsAndSavedToolsAreNotCopiedTwice) {
    HeadlessCanvas ticks;
    const std::vector<int32_t> times = {100002, 100001, 100000};
    std::vector<int32_t> values = {1, 2, 3};
    ticks.StopDraw();
    const int32_t time = ticks.AddTime(times.data(), 3, 0, 0, 0);
    const int32_t series = ticks.AddData(values.data(), 3, 0, time, 0, 1, "T", 0, 0, 0, 0, "", 0);
    const int32_t pane = ticks.AddRegion(0, 1, 0);
    DALLPROP prop;
    ticks.AddDrawObject(pane, series, 0, 0, &prop, 0, 0, "");
    ticks.StartDraw();
    // A tool is really present, so the 0 returned below is not just the result of an empty chart.
    ticks.GetRegionAt(0)->AppendTrend(Tool(3, 0, 1));
    CTrendCellArray cells;
    // A marker value: a refused backup must leave the caller's key as well as the cells alone.
    std::string key = "untouched";
    EXPECT_EQ(ticks.BackupTrendInfo(key, &cells), 0);
    EXPECT_TRUE(cells.empty());
    EXPECT_EQ(key, "untouched");

    HeadlessCanvas days;
    LoadTrendDays(days, kFiveDays);
    days.m_bTrendUnsaved = 0;
    EXPECT_EQ(days.BackupTrendInfo(key, &cells), 0);
}

TEST(CanvasTrendFilesTest, MarketKindStartsAtZeroAndTheToolsAsUnsaved) {
    HeadlessCanvas canvas;
    EXPECT_EQ(canvas.m_TrendHistory.m_nMarketKind, 0);
    EXPECT_EQ(canvas.m_bTrendUnsaved, 1);
    EXPECT_EQ(canvas.m_nTrendSaveInfo, -1);
    // The value is passed on to the trend history as its market kind, which the manager dialog
    // also receives.
    canvas.SetTrendSaveInfo(2);
    EXPECT_EQ(canvas.m_TrendHistory.m_nMarketKind, 2);
}

TEST(CanvasTrendFilesTest, KeysFileLivesUnderTheDataRootAndBadKeysNameNone) {
    kxtest::TempDir dir;
    HeadlessCanvas canvas;
    canvas.SetDataRoot(dir.path());
    CTrendMap map;
    map["USDJPY_2"] = std::make_unique<CTrendCellArray>();
    map["USDJPY_2"]->push_back(std::make_unique<CTrendInfoCell>());
    map["USDJPY_2"]->back()->info.kind = 3;
    ASSERT_EQ(canvas.SaveChartTrend("USDJPY_2", &map), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/chartInfo/trend/USDJPY_2.TND"));
    // Reading into a fresh map means the cell counted below must have come from the file.
    CTrendMap read;
    EXPECT_EQ(canvas.LoadChartTrend("USDJPY_2", &read), 1);
    EXPECT_EQ(read.at("USDJPY_2")->size(), 1u);
    // The key becomes a file name, so one that is empty, holds a separator or is ".." gets an
    // empty path, and both save and load then return 0.
    for (const std::string bad : {"../x", "a/b", "", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(canvas.TrendFilePath(bad), "");
        EXPECT_EQ(canvas.SaveChartTrend(bad, &map), 0);
        EXPECT_EQ(canvas.LoadChartTrend(bad, &read), 0);
    }
    // From chartInfo/trend, the key "../x" would resolve to chartInfo/x.TND, so this is where a
    // file would appear if the key were used as it stands.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/chartInfo/x.TND"));
}

TEST(CanvasTrendFilesTest, ManagerRunsOverTheMapAndTheToolsComeBack) {
    HeadlessCanvas canvas;
    LoadTrendDays(canvas, kFiveDays);
    canvas.SetKeyString("USDJPY_2");
    canvas.SetTrendSaveInfo(1);
    canvas.GetRegionAt(0)->AppendTrend(Tool(2, 1, 3));
    CTrendMap map;
    ScriptedChartDialogs dialogs;
    ScopedChartDialogs scoped(dialogs);
    // The three start values differ from the expected 1, 1 and 1, so the checks fail if the queued
    // callback never runs.
    size_t seen = 0;
    int32_t market = -5;
    int32_t openDuring = 0;
    // The callback runs in place of the user while the dialog counts as open, so it sees the map
    // and canvas state in the middle of SetTrendDlg.
    dialogs.Queue<DTrendHandleMembers>(trendfile::kTrendHandleDialog, chartdialogs::kIdOk,
                                       [&](DTrendHandleMembers& m) {
                                           seen = m.m_pMap->at("USDJPY_2")->size();
                                           market = m.m_nMarketKind;
                                           openDuring = m.m_pCanvas->m_bTrendDlgOpen;
                                       });
    // The map starts empty. The call copies the chart's tools into it under the canvas key, runs
    // the dialog, then restores from the same entry, and all of that is finished when it returns.
    canvas.SetTrendDlg(&map, "trend");
    EXPECT_EQ(seen, 1u);  // the chart's tool was in the map while the manager ran
    EXPECT_EQ(market, 1);
    EXPECT_EQ(openDuring, 1);
    EXPECT_EQ(canvas.m_bTrendDlgOpen, 0);
    EXPECT_EQ(BarsOf(*canvas.GetRegionAt(0)), (std::vector<int32_t>{1, 3}));
    // The key's entry stays in the map with an empty array, so at() still finds it.
    EXPECT_TRUE(map.at("USDJPY_2")->empty());  // moved back onto the chart
    // The tools now live only on the chart, so they must count as unsaved for a later backup to
    // take them.
    EXPECT_EQ(canvas.m_bTrendUnsaved, 1);
}

}  // namespace canvas_trend_files_test
