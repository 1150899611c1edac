// The rate sheet: column letters, formulas and number formats, and the written workbook read
// back with openpyxl (layout, formats, borders, formulas with their current values).

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "MainFrameTestSupport.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/PythonRunner.h"
#include "kxtest/TempDir.h"
#include "platform/ui/MessageBox.h"
#include "ratesheet/CRateSheet.h"
#include "ratesheet/RateSheet.h"

namespace {

// Prints the first worksheet as JSON: per used cell its formula or value, cached value, number
// format, boldness, alignment and border sides; the merged ranges and the column widths.
constexpr const char* kReadSheet = R"PY(
import json, sys
import openpyxl
from openpyxl.utils import get_column_letter
path = sys.argv[1]
formulas = openpyxl.load_workbook(path).worksheets[0]
cached = openpyxl.load_workbook(path, data_only=True).worksheets[0]
cells = {}
for row in formulas.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        b = c.border
        cells[c.coordinate] = {
            "value": c.value, "cached": cached[c.coordinate].value,
            "format": c.number_format, "bold": bool(c.font.b),
            "align": c.alignment.horizontal or "",
            "border": "".join(s for s, side in (("T", b.top), ("B", b.bottom), ("L", b.left),
                                                ("R", b.right)) if side.style),
        }
widths = {get_column_letter(i): formulas.column_dimensions[get_column_letter(i)].width
          for i in range(1, formulas.max_column + 1)}
print(json.dumps({"cells": cells, "merged": [str(r) for r in formulas.merged_cells.ranges],
                  "widths": widths, "maxRow": formulas.max_row, "maxColumn": formulas.max_column}))
)PY";

// Runs the script above on the workbook, which reaches it as sys.argv[1]. A failing script is
// recorded but does not stop the test: output that is not JSON parses to an empty object, so the
// lookups that follow give empty strings and zeros, and the caller's own checks fail too.
QJsonObject ReadBack(const std::string& path) {
    const kxtest::PythonResult result = kxtest::runPython({"-c", kReadSheet, path}, "");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return QJsonDocument::fromJson(QByteArray::fromStdString(result.output)).object();
}

// The header text is the item name plus a suffix, so a test can tell a header cell from the item
// name used in formulas: "swap" is headed "swap見出し".
RateSheetItem Item(const std::string& name, bool numeric, const std::string& decimals,
                   int32_t width = 12) {
    return {name + "見出し", name, width, numeric, decimals};
}

TEST(RateSheetTest, ColumnLettersFormulasAndNumberFormats) {
    // Letters count from 1 without a zero digit: 26 is Z, 27 rolls over to AA, and 702 = 26 * 26 +
    // 26 is ZZ, the last two-letter column. Numbers outside 1 to 702 give an empty string, checked
    // on both sides with 0 and 703.
    const std::pair<int32_t, const char*> letters[] = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {0, ""}, {703, ""}};
    for (const auto& [column, text] : letters) {
        EXPECT_EQ(RateSheetColumnLetters(column), text) << column;
    }
    EXPECT_EQ(
        RateSheetFormula("USD/JPY", "bidPrice"),
        R"(=COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER("VarendaDDESvr","Rate","USD/JPY.bidPrice"))");
    // A quote inside a formula's string literal has to be doubled, or the literal would end early
    // and break the formula.
    EXPECT_EQ(RateSheetFormula("A\"B", "x"),
              R"(=COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER("VarendaDDESvr","Rate","A""B.x"))");
    // The numeric flag adds the thousands grouping, and the decimals string supplies the digits
    // after the point, "-" meaning none. With neither, the format is empty, which shows as General
    // in the written sheet.
    const std::pair<RateSheetItem, const char*> formats[] = {
        {Item("a", true, "000"), "#,##0.000"},
        {Item("b", true, "-"), "#,##0"},
        {Item("c", false, "00"), "0.00"},
        {Item("d", false, "-"), ""},
    };
    for (const auto& [item, format] : formats) {
        EXPECT_EQ(RateSheetNumberFormat(item), format) << item.itemName;
    }
}

TEST(RateSheetTest, WorkbookHasTheLayoutFormatsAndLinkFormulas) {
    kxtest::TempDir dir;
    RateSheetInput input;
    // CNY/JPY, KRW/JPY and INR/JPY are left out of the sheet. They stand between and after the
    // served pairs, so EUR/JPY must move up to row 4 with no gap.
    input.pairs = {"USD/JPY", "CNY/JPY", "EUR/JPY", "KRW/JPY", "INR/JPY"};
    // Items fill the columns from B on in this order, as column A holds the pairs: bidPrice is B,
    // symbolCode C, volume D and swap E.
    input.items = {Item("bidPrice", true, "000", 14), Item("symbolCode", false, "-", 10),
                   Item("volume", true, "-", 12), Item("swap", false, "00", 9)};
    input.date = "2026/12/14";
    // Values are asked for by "pair.item", the same key the link formula carries.
    input.valueOf = [](const std::string& item) -> std::string {
        if (item == "USD/JPY.bidPrice") {
            return "150.123";
        }
        // The grouping comma is deliberate: this text has to end up in the cell as the number
        // 1200.
        if (item == "USD/JPY.volume") {
            return "1,200";
        }
        if (item == "USD/JPY.symbolCode") {
            return "USD/JPY";
        }
        // An empty string means no current value; such a cell still gets its formula and format,
        // as E4 shows below.
        return "";
    };
    const std::string path = dir.file("RateSheet.xlsx");
    // The target already exists and is not a workbook, so reading it back works only if the write
    // really replaced it.
    std::ofstream(path) << "an older sheet";
    const platform::Result<void> written = WriteRateSheet(path, input);
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // Only the sheet is left in the folder: the temporary file became it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"RateSheet.xlsx"});

    const QJsonObject sheet = ReadBack(path);
    const QJsonObject cells = sheet["cells"].toObject();
    const auto cell = [&](const char* name) { return cells[name].toObject(); };
    // Going through QVariant lets one helper compare text and numbers alike; a cell missing from
    // the sheet reads as an empty string.
    const auto text = [&](const char* name, const char* field) {
        return cell(name)[field].toVariant().toString().toStdString();
    };
    EXPECT_EQ(sheet["maxRow"].toInt(), 4) << "title, headers and the two served pairs";
    // One column for the pairs plus the four items.
    EXPECT_EQ(sheet["maxColumn"].toInt(), 5);

    EXPECT_EQ(text("A1", "value"), "レート一覧");
    EXPECT_TRUE(cell("A1")["bold"].toBool());
    EXPECT_EQ(text("B1", "value"), "2026/12/14");
    EXPECT_EQ(sheet["merged"].toArray().first().toString().toStdString(), "B1:C1");

    const char* headers[] = {"A2", "B2", "C2", "D2", "E2"};
    const char* headerTexts[] = {"商品", "bidPrice見出し", "symbolCode見出し", "volume見出し",
                                 "swap見出し"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(headers[i]);
        EXPECT_EQ(text(headers[i], "value"), headerTexts[i]);
        EXPECT_TRUE(cell(headers[i])["bold"].toBool());
        EXPECT_EQ(text(headers[i], "align"), "center");
        // The sides are listed in the script's order, top, bottom, left, right, so "TBLR" is a
        // full box.
        EXPECT_EQ(text(headers[i], "border"), "TBLR");
    }

    // Column A: the pairs as centred text, the excluded pairs left out.
    EXPECT_EQ(text("A3", "value"), "USD/JPY");
    EXPECT_EQ(text("A4", "value"), "EUR/JPY");
    // "@" is the spreadsheet's text format, which keeps the pair code from being interpreted as
    // anything else.
    EXPECT_EQ(text("A3", "format"), "@");
    EXPECT_EQ(text("A3", "align"), "center");

    // Value cells: the link formula with the current value, right-aligned, each column boxed.
    EXPECT_EQ(
        text("B3", "value"),
        R"(=COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER("VarendaDDESvr","Rate","USD/JPY.bidPrice"))");
    EXPECT_DOUBLE_EQ(cell("B3")["cached"].toDouble(), 150.123);
    EXPECT_EQ(text("B3", "format"), "#,##0.000");
    EXPECT_EQ(text("B3", "align"), "right");
    // The box runs around the column's values as a whole: the first row has no bottom line and the
    // last row no top line, so nothing is drawn between B3 and B4.
    EXPECT_EQ(text("B3", "border"), "TLR");
    EXPECT_EQ(text("B4", "border"), "BLR");
    EXPECT_EQ(
        text("C3", "value"),
        R"(=COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER("VarendaDDESvr","Rate","USD/JPY.symbolCode"))");
    EXPECT_EQ(text("C3", "cached"), "USD/JPY");
    EXPECT_EQ(text("C3", "format"), "General");
    EXPECT_DOUBLE_EQ(cell("D3")["cached"].toDouble(), 1200);
    EXPECT_EQ(text("D3", "format"), "#,##0");
    EXPECT_EQ(text("E4", "value"),
              R"(=COM.ZENTIQ.RSS.FUNCTIONS.FXRATESERVER("VarendaDDESvr","Rate","EUR/JPY.swap"))");
    EXPECT_EQ(text("E4", "format"), "0.00");

    const QJsonObject widths = sheet["widths"].toObject();
    // The stored widths may differ slightly from the requested ones, hence the tolerance. Column A
    // has a width of its own, not taken from an item.
    EXPECT_NEAR(widths["A"].toDouble(), 11, 0.8);
    EXPECT_NEAR(widths["B"].toDouble(), 14, 0.8);
    EXPECT_NEAR(widths["E"].toDouble(), 9, 0.8);
}

// A price shows its pair's decimals, whatever its digits (150.000 not as 150): each row's price
// cells take the number format of their pair; the pair code and items with decimals of their
// own keep theirs, and a pair the master data does not know keeps the general format.
TEST(RateSheetTest, PriceCellsShowTheirPairsDecimals) {
    kxtest::TempDir dir;
    RateSheetInput input;
    input.pairs = {"USD/JPY", "EUR/USD", "ZAR/JPY", "XXX/JPY"};
    // bidPrice and symbolCode have the same settings here, yet only the price may take its pair's
    // decimals; the settings alone cannot tell the two apart.
    input.items = {Item("bidPrice", false, "-"), Item("symbolCode", false, "-"),
                   Item("swap", false, "00"), Item("volume", true, "-")};
    input.date = "2026/12/14";
    input.valueOf = [](const std::string& item) {
        return item == "USD/JPY.bidPrice" ? std::string("150.000") : std::string();
    };
    // -1 marks a pair without known decimals. 0 is a real answer and must not be treated like it:
    // ZAR/JPY gets "0", while XXX/JPY stays General.
    input.decimalsOf = [](const std::string& pair) {
        return pair == "USD/JPY" ? 3 : pair == "EUR/USD" ? 5 : pair == "ZAR/JPY" ? 0 : -1;
    };
    const std::string path = dir.file("RateSheet.xlsx");
    ASSERT_TRUE(WriteRateSheet(path, input).ok());
    const QJsonObject cells = ReadBack(path)["cells"].toObject();
    const auto format = [&](const char* name) {
        return cells[name].toObject()["format"].toString().toStdString();
    };
    // Rows 3 to 6 follow the order of the pairs, so column B runs through 3, 5, 0 and unknown
    // decimals. Columns D and E keep the items' own formats whatever the pair.
    const std::pair<const char*, const char*> expected[] = {
        {"B3", "0.000"},   {"B4", "0.00000"}, {"B5", "0"},    {"B6", "General"},
        {"C3", "General"}, {"D3", "0.00"},    {"D4", "0.00"}, {"E3", "#,##0"},
    };
    for (const auto& [cell, text] : expected) {
        EXPECT_EQ(format(cell), text) << cell;
    }
    // The text "150.000" is stored as the plain number 150, so its trailing zeros come from the
    // cell format alone.
    EXPECT_DOUBLE_EQ(cells["B3"].toObject()["cached"].toDouble(), 150.0);
}

TEST(RateSheetTest, OnlyExcludedPairsGiveTitleDateAndHeadersAndTheLastColumnMayBeAA) {
    kxtest::TempDir dir;
    RateSheetInput input;
    input.pairs = {"CNY/JPY", "KRW/JPY", "INR/JPY"};
    // 26 items after the pair column make 27 columns, so the last one, i25, lands in AA, the first
    // column with two letters.
    for (int i = 0; i < 26; ++i) {
        input.items.push_back(Item("i" + std::to_string(i), true, "-"));
    }
    input.date = "2026/12/14";
    const std::string path = dir.file("Empty.xlsx");
    const platform::Result<void> written = WriteRateSheet(path, input);
    ASSERT_TRUE(written.ok()) << written.error().message;
    const QJsonObject sheet = ReadBack(path);
    // With no served pair the sheet ends after the title row and the header row.
    EXPECT_EQ(sheet["maxRow"].toInt(), 2);
    const QJsonObject cells = sheet["cells"].toObject();
    EXPECT_EQ(cells["AA2"].toObject()["value"].toString().toStdString(), "i25見出し");
}

// The missing folder has to come back as an error result, and its message must name the full path
// that could not be written.
TEST(RateSheetTest, AnUnwritableFolderIsReportedAndLeavesNothing) {
    RateSheetInput input;
    const platform::Result<void> written = WriteRateSheet("/nonexistent-folder/x.xlsx", input);
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().message.find("/nonexistent-folder/x.xlsx"), std::string::npos)
        << written.error().message;
}

}  // namespace

// The command: the sheet lands in the user's folder and is opened; without a program to open it
// the user is told.
namespace {

// Sets up a shell install with the user "tester", whose id is part of the sheet's folder, and
// master data with one served and one excluded pair. Message boxes go to a scripted runner, so a
// test can read what the user was told without a window waiting for an answer.
class RateSheetCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = shelltest::UseShellInstall().path();
        LoginInfoManager()->GetAccountInfo()->loginId = "tester";
        master_.Add("USD/JPY", 3, 10000);
        master_.Add("KRW/JPY", 3, 10000);
    }
    // The opener is set on the class, not on an object, so it would outlast the test. The one set
    // below captures a local vector by reference and must not be called once that vector is gone.
    void TearDown() override { CRateSheet::SetOpener({}); }

    std::string app_;
    kxtest::FakeMasterData master_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    // Declared after boxes_ because it refers to it: members are built in this order and destroyed
    // in reverse, so the runner outlives its use.
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
};

TEST_F(RateSheetCommandTest, WritesIntoTheUserFolderAndOpensIt) {
    std::vector<std::string> opened;
    // Returning true reports the sheet as opened, so no message box may appear; the recorded path
    // must be the one Create returns.
    CRateSheet::SetOpener([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    const std::string path = CRateSheet::Create(nullptr, nullptr);
    ASSERT_FALSE(path.empty());
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // rest of the file name is left open.
    EXPECT_EQ(path.rfind(app_ + "/User/tester/RateSheet_", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(opened, std::vector<std::string>{path});
    EXPECT_TRUE(boxes_.shown().empty());
    const QJsonObject cells = ReadBack(path)["cells"].toObject();
    EXPECT_EQ(cells["A3"].toObject()["value"].toString().toStdString(), "USD/JPY");
    EXPECT_FALSE(cells.contains("A4")) << "KRW/JPY is left out";
    // With the first sheet gone, the existence check further down can be met only by the second
    // export, even if both got the same name.
    std::filesystem::remove(path);

    // An opener returning false stands for a computer with no program for the file. The export
    // itself still succeeds, so Create must return the path all the same.
    CRateSheet::SetOpener([](const std::string&) { return false; });
    const std::string second = CRateSheet::Create(nullptr, nullptr);
    // Written but not opened: the user hears where the sheet is (it once said that Excel was
    // not installed, as if nothing had been exported).
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(std::filesystem::exists(second));
    // The first export showed no box, so this single one belongs to the second.
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(
        boxes_.shown()[0].request.text,
        "レート一覧を保存しました：" + second + "\nこのファイルを開くプログラムが見つかりません。");
    std::filesystem::remove(second);
}

}  // namespace
