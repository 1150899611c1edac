// The spreadsheet export: the columns the chart shows written to an .xlsx under the data root's
// export/ folder, read back with Python's zipfile and XML (tests/data/export/read_xlsx.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartExport.h"
#include "ChartEngineEx/series/CDataCell.h"
#include "canvas/model/CanvasTestSupport.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"

namespace chart_export_test {

using canvas_test::HeadlessCanvas;

// The cells of the written workbook by name ("A1").
std::map<std::string, std::string> ReadBack(const std::string& path) {
    const kxtest::PythonResult result =
        kxtest::runPython({std::string(KX_CHART_TEST_DATA) + "/export/read_xlsx.py", path}, "");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::map<std::string, std::string> cells;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            cells[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    return cells;
}

// A canvas that records what it was asked to open instead of starting a program.
class ExportingCanvas : public HeadlessCanvas {
public:
    std::vector<std::string> opened;

protected:
    void OpenExportedFile(const std::string& path) override { opened.push_back(path); }
};

// Five daily bars 2024-01-01 .. 2024-01-05 (newest first), closes 150.000 + i, and an
// indicator whose two oldest bars have no value.
void LoadFiveDays(CCanvasBase& canvas, int32_t extraColumns = 0) {
    const std::vector<int32_t> dates = {20240105, 20240104, 20240103, 20240102, 20240101};
    std::vector<int32_t> open, high, low, close;
    for (int32_t i = 0; i < 5; ++i) {
        close.push_back(15000000 + (4 - i) * 100000);
        open.push_back(close.back() - 50000);
        high.push_back(close.back() + 80000);
        low.push_back(close.back() - 90000);
    }
    const std::vector<int32_t> indicator = {1500, 1400, 1300, 99999999, 99999999};
    canvas.StopDraw();
    const int32_t time = canvas.AddTime(dates.data(), 5, 2, 0, 8);  // 3 feed blanks
    const int32_t price = canvas.AddData(open.data(), high.data(), low.data(), close.data(), 5, 0,
                                         time, 0, 100000, "USD/JPY", 3, 0, 0, 8, "USDJPY", 0);
    const int32_t line =
        canvas.AddData(indicator.data(), 5, 0, time, 30, 100, "RSI", 2, 0, 0, 8, "", 0);
    // An indicator names its value arrays as its calculation does; the data list shows those.
    canvas.GetDataCell(line)->m_strLabel[0] = "RSI";
    const int32_t pane = canvas.AddRegion(0, 1, 0);
    const int32_t lower = canvas.AddRegion(0, 1, 1);
    DALLPROP prop;
    canvas.AddDrawObject(pane, price, 1, 0, &prop, 0, 0, "USDJPY");
    canvas.AddDrawObject(lower, line, 0, 0, &prop, 0, 0, "");
    for (int32_t i = 0; i < extraColumns; ++i) {
        const int32_t extra = canvas.AddData(indicator.data(), 5, 0, time, 30, 100,
                                             "X" + std::to_string(i), 2, 0, 0, 8, "", 0);
        canvas.GetDataCell(extra)->m_strLabel[0] = "X" + std::to_string(i);
        canvas.AddDrawObject(lower, extra, 0, 0, &prop, 0, 0, "");
    }
    canvas.StartDraw();
    canvas.CalcXScale();
    canvas.SetAutoScale();
}

TEST(ChartExportTest, ShownColumnsGoToAWorkbookWithTitlesInRowOneAndDataFromRowTwo) {
    kxtest::TempDir dir;
    ExportingCanvas canvas;
    canvas.SetDataRoot(dir.path());
    LoadFiveDays(canvas);
    ASSERT_GT(canvas.MainTimeDataCell().GetFeedBlankCnt(), 0);  // blanks in front of the bars
    canvas.OnExcelConverter();
    ASSERT_EQ(canvas.opened.size(), 1u);
    const std::string path = canvas.opened[0];
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::path(dir.path() + "/export"));
    const std::string name = std::filesystem::path(path).filename();
    ASSERT_EQ(name.size(), std::string("chart_20240105123456.xlsx").size()) << name;
    EXPECT_EQ(name.substr(0, 6), "chart_");
    EXPECT_EQ(name.substr(20), ".xlsx");
    // Nothing but the workbook is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "/export"),
                            std::filesystem::directory_iterator()),
              1);

    const std::map<std::string, std::string> cells = ReadBack(path);
    EXPECT_EQ(cells.at("A1"), "日付");
    // The newest bar is row 2 (not the feed blanks in front of it), the oldest row 6.
    EXPECT_EQ(cells.at("A2"), "2024/01/05 ");
    EXPECT_EQ(cells.at("A6"), "2024/01/01 ");
    EXPECT_EQ(cells.count("A7"), 0u);
    // Open, high, low, close of the price series in B..E; the close column's newest bar.
    EXPECT_EQ(cells.at("E2"), "154.000");
    EXPECT_EQ(cells.at("E6"), "150.000");
    EXPECT_EQ(cells.at("B2"), "153.500");
    // The indicator starts level with the first bar that has a value.
    EXPECT_EQ(cells.at("F2"), "15.00");
    EXPECT_EQ(cells.at("F4"), "13.00");
    EXPECT_EQ(cells.count("F5"), 0u);
    EXPECT_EQ(cells.count("F6"), 0u);
    EXPECT_FALSE(cells.at("F1").empty());
}

TEST(ChartExportTest, ColumnsAfterZAreNamedWithTwoLetters) {
    kxtest::TempDir dir;
    ExportingCanvas canvas;
    canvas.SetDataRoot(dir.path());
    LoadFiveDays(canvas, 25);  // A, B..E, F and 25 more: up to AE
    canvas.OnExcelConverter();
    ASSERT_EQ(canvas.opened.size(), 1u);
    const std::map<std::string, std::string> cells = ReadBack(canvas.opened[0]);
    EXPECT_EQ(cells.at("Z1"), "X19");
    EXPECT_EQ(cells.at("AA1"), "X20");
    EXPECT_EQ(cells.at("AE1"), "X24");
    EXPECT_EQ(cells.at("AE2"), "15.00");
}

TEST(ChartExportTest, DerivedChartModeExportsNothing) {
    kxtest::TempDir dir;
    ExportingCanvas canvas;
    canvas.SetDataRoot(dir.path());
    LoadFiveDays(canvas);
    canvas.m_bExclusive = 1;
    canvas.OnExcelConverter();
    EXPECT_TRUE(canvas.opened.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/export"));
}

TEST(ChartExportTest, TableForACallerStartsAtTheNewestBarAsTheExportDoes) {
    HeadlessCanvas canvas;
    LoadFiveDays(canvas);
    std::vector<std::vector<std::string>> table;
    int32_t rows = 0;
    int32_t columns = 0;
    ASSERT_EQ(canvas.GetExcelData(&table, rows, columns), 1);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(columns, 6);
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[0][0], "日付");
    EXPECT_EQ(table[1][0], "2024/01/05");
    EXPECT_EQ(table[5][0], "2024/01/01");
    EXPECT_EQ(table[1][4], "154.000");
    EXPECT_EQ(table[4][5], " ");  // an empty mark is one blank

    HeadlessCanvas empty;
    EXPECT_EQ(empty.GetExcelData(&table, rows, columns), 0);
}

TEST(ChartExportTest, DateAndTimeTextsFollowTheTimeKind) {
    struct Case {
        int32_t value;
        int32_t kind;
        const char* date;
    };
    const Case cases[] = {
        {20240105, 2, "2024/01/05 "},
        {20240105, 1, "2024/01/05 "},
        {20240101, 4, "2024/01月"},
        {93015, 0, "09:30:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ChartExportDateText(c.value, c.kind), c.date);
    }
    EXPECT_EQ(ChartExportTimeText(999900), "999900");
    EXPECT_EQ(ChartExportTimeText(199900), "199900");
    EXPECT_EQ(ChartExportTimeText(93000), "09:30:00");
}

// The export takes the data list's columns: a hidden series is left out, and each column has
// the title the data list gives it.
TEST(ChartExportTest, ColumnsAreTheDataListsColumns) {
    HeadlessCanvas canvas;
    LoadFiveDays(canvas);
    canvas.DispSearachDataList();
    CSearchDataList exported;
    canvas.GetExportColumns(&exported, nullptr);
    const auto& listed = canvas.m_SearchWndList.Columns();
    ASSERT_EQ(exported.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(exported[i]->label, listed[i].title) << i;
    }
    canvas.SetDrawObjShowHide(0, 1, 0);  // the indicator pane's series hidden
    std::vector<std::vector<std::string>> table;
    int32_t rows = 0;
    int32_t columns = 0;
    ASSERT_EQ(canvas.GetExcelData(&table, rows, columns), 1);
    EXPECT_EQ(columns, 5);  // the dates and the four prices
}

}  // namespace chart_export_test
