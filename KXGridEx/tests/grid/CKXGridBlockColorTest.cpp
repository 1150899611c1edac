// CKXGrid's alternating record blocks as painted, in both themes with the shipped colour table:
// records inserted at the top, several sub-rows, colours a cell was given of its own, running
// highlights, a sort from a header click and hidden records. And the cost of inserting at the
// top, which must not grow with the rows already in the grid.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "QueuePump.h"
#include "kxtest/GridEnvironment.h"
#include "kxtest/TestApp.h"

namespace blockcolortest {

constexpr int kCols = 2;
const platform::ui::ColorRef kOwnBack = platform::ui::Rgb(10, 200, 30);

GridEnvironment BlockThemeEnvironment(CThemeManager& themes) {
    GridEnvironment env = kxtest::PlainGridEnvironment();
    env.color = [&themes](int index, int theme) { return themes.GetColor(index, theme); };
    return env;
}

enum class Sortable { No, Yes };

// A list grid of two columns, `subRows` sub-rows per record and `records` records whose first
// column reads "r0", "r1", ...; block colours as a new style description has them.
std::unique_ptr<CKXGrid> BlockGrid(CThemeManager& themes, uint32_t subRows, uint32_t records,
                                   Sortable sortable = Sortable::Yes) {
    auto grid = std::make_unique<CKXGrid>(nullptr, BlockThemeEnvironment(themes));
    grid->resize(300, 400);
    grid->Initialize(0, false, "");
    tagGridHeaderInfo& header = grid->SetGridHeaderInfo(subRows, kCols);
    for (uint32_t r = 0; r < subRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            header.ppCells[r][c].szTitle = "C" + std::to_string(c);
            header.ppCells[r][c].nWidth = 100;
            header.ppCells[r][c].bSort = true;
        }
    }
    grid->ApplyGridHeaderInfo(false);
    tagGridBodyInfo& body = grid->SetGridBodyInfo(subRows, kCols);
    body.nRowHeight = 24;
    tagGridStyleInfo& style = grid->GetGridStyleInfo(true);
    style.bSort = sortable == Sortable::Yes;
    grid->ApplyGridStyleInfo();
    grid->ApplyGridBodyInfo(0, -1, false);
    grid->SetDataCount(records, true, false);
    for (uint32_t r = 0; r < records; ++r) {
        grid->SetCellValue(r * subRows, 0, "r" + std::to_string(r));
    }
    return grid;
}

// What each body row shows at the left of its first column: 'e' the even block's background,
// 'o' the odd block's, 'x' the own colour kOwnBack, 'h' the highlight background, '-' a hidden
// row, '?' anything else.
// With KX_GRID_PICTURES set to a folder, the rendering is kept there as <picture>.png.
std::string PaintedRows(CKXGrid& grid, CThemeManager& themes, int theme,
                        const std::string& picture) {
    const QImage image = grid.renderToImage();
    if (const char* folder = std::getenv("KX_GRID_PICTURES")) {
        image.save(QString::fromStdString(std::string(folder) + "/" + picture + ".png"));
    }
    const auto rgb = [](platform::ui::ColorRef c) {
        return qRgb(platform::ui::RedOf(c), platform::ui::GreenOf(c), platform::ui::BlueOf(c)) &
               0xFFFFFF;
    };
    const tagGridStyleInfo& style = grid.GetGridStyleInfo(false);
    std::string shown;
    for (int32_t row = grid.GetHeaderRows(); row <= grid.core().rowCount(); ++row) {
        if (grid.core().isRowHidden(row)) {
            shown += '-';
            continue;
        }
        const auto rect = grid.cellRect(row, 1);
        const QRgb at = image.pixel(rect.left + 2, rect.top + 2) & 0xFFFFFF;
        shown += at == rgb(themes.GetColor(style.evenBlock.nBackColor, theme))  ? 'e'
                 : at == rgb(themes.GetColor(style.oddBlock.nBackColor, theme)) ? 'o'
                 : at == rgb(kOwnBack)                                          ? 'x'
                 : at == rgb(themes.GetColor(124, theme))                       ? 'h'
                                                                                : '?';
    }
    return shown;
}

void InsertRecordAtTop(CKXGrid& grid, const std::string& text) {
    grid.InsertTopRow();
    grid.SetCellValue(0, 0, text);
}

TEST(CKXGridBlockColor, PaintedRecordsAlternateAfterTopInsertsOwnColoursHighlightsAndSorts) {
    kxtest::TestApp();
    struct Case {
        const char* name;
        uint32_t subRows;
        uint32_t records;
        std::function<void(CKXGrid&)> act;
        const char* expected;  // per body row, as PaintedRows shows it
    };
    const Case cases[] = {
        {"three records inserted at the top of five", 1, 5,
         [](CKXGrid& g) {
             for (int i = 0; i < 3; ++i) {
                 InsertRecordAtTop(g, "new" + std::to_string(i));
             }
         },
         "eoeoeoeo"},
        {"a record of two sub-rows inserted at the top", 2, 3,
         [](CKXGrid& g) { InsertRecordAtTop(g, "new"); }, "eeooeeoo"},
        {"an own colour shows over its block", 1, 4,
         [](CKXGrid& g) { g.SetCellBackColor(1, 0, 1, 1, kOwnBack); }, "exeo"},
        {"an own colour gives way when a record is inserted at the top", 1, 4,
         [](CKXGrid& g) {
             g.SetCellBackColor(1, 0, 1, 1, kOwnBack);
             InsertRecordAtTop(g, "new");
         },
         "eoeoe"},
        {"an own colour given after a top insert stays", 1, 4,
         [](CKXGrid& g) {
             InsertRecordAtTop(g, "new");
             g.SetCellBackColor(2, 0, 2, 1, kOwnBack);
         },
         "eoxoe"},
        {"an own colour on the new top record stays", 1, 2,
         [](CKXGrid& g) {
             InsertRecordAtTop(g, "new");
             g.SetCellBackColor(0, 0, 0, 1, kOwnBack);
         },
         "xoe"},
        {"a running highlight shows over its block", 1, 4,
         [](CKXGrid& g) { g.SetCellValue(1, 0, "changed", true); }, "eheo"},
        {"a record inserted at the top during a highlight colours the blocks again", 1, 4,
         [](CKXGrid& g) {
             g.SetCellValue(1, 0, "changed", true);
             InsertRecordAtTop(g, "new");
         },
         "eoeoe"},
        {"a highlight that ends after top inserts shows its record's new block", 1, 4,
         [](CKXGrid& g) {
             g.SetCellValue(1, 0, "changed", true);
             InsertRecordAtTop(g, "new");
             InsertRecordAtTop(g, "newer");
             ASSERT_TRUE(PumpMessagesUntil([&] { return g.HighlightCount() == 0; }));
         },
         "eoeoeo"},
        {"the body described again takes back the own colours of its rows", 1, 3,
         [](CKXGrid& g) {
             g.SetCellBackColor(2, 0, 2, 1, kOwnBack);
             g.ApplyGridBodyInfo(2, 2, true);
         },
         "eoe"},
        {"a sort from a header click alternates the sorted records", 1, 5,
         [](CKXGrid& g) {
             const char* values[] = {"e", "d", "c", "b", "a"};
             for (uint32_t r = 0; r < 5; ++r) {
                 g.SetCellValue(r, 0, values[r]);
             }
             g.SetCellBackColor(0, 0, 0, 1, kOwnBack);
             g.show();
             const auto header = g.cellRect(0, 1);
             QTest::mouseClick(
                 g.viewport(), Qt::LeftButton, Qt::NoModifier,
                 QPoint((header.left + header.right) / 2, (header.top + header.bottom) / 2));
             g.hide();
             ASSERT_EQ("a", g.GetCellValue(0, 0));
             ASSERT_EQ("e", g.GetCellValue(4, 0));
         },
         "eoeoe"},
        {"hidden records, then the blocks coloured again", 1, 6,
         [](CKXGrid& g) {
             g.HideRows(1, 1);
             g.HideRows(3, 3);
             g.RedrawBlockColor();
         },
         "e-o-eo"},
        {"a record inserted at the top above hidden ones", 1, 4,
         [](CKXGrid& g) {
             g.HideRows(1, 1);
             InsertRecordAtTop(g, "new");
         },
         "eo-eo"},
    };
    CThemeManager themes(KX_RESOURCES_DIR);
    for (int theme : {0, 1}) {
        themes.ChangeTheme(theme);
        int index = 0;
        for (const Case& c : cases) {
            ++index;
            SCOPED_TRACE(std::string(c.name) + ", theme " + std::to_string(theme));
            auto grid = BlockGrid(themes, c.subRows, c.records);
            grid->HandleMessage(kThemeChangeMessage, 0, theme);
            c.act(*grid);
            std::string values;
            for (int32_t r = 0; r < grid->GetBodyRows(); ++r) {
                values += grid->GetCellValue(static_cast<uint32_t>(r), 0) + " ";
            }
            EXPECT_EQ(c.expected, PaintedRows(*grid, themes, theme,
                                              "grid-blocks-" + std::to_string(index) + "-theme" +
                                                  std::to_string(theme)))
                << "values: " << values;
        }
    }
}

// CPU time of this thread, so other processes on the machine do not count.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Guards the cost of a top insert: the blocks were once re-coloured by writing every stored row,
// so n inserts cost in proportion to n squared. Each insert here does what the order-message
// pop-up does for a message (a record at the top, its two texts, its row height fitted to the
// text). The rows kept below still move down by one at each insert, a few nanoseconds a row, so
// 4n inserts cost some six times n; re-colouring every row made it twelve to sixteen times.
TEST(CKXGridBlockColor, TopInsertsCostInProportionToTheirNumber) {
    kxtest::TestApp();
    CThemeManager themes(KX_RESOURCES_DIR);
    constexpr uint32_t kFew = 500;
    const auto insertCost = [&](uint32_t inserts) {
        // Unsorted, as the pop-up's list.
        auto grid = BlockGrid(themes, 1, 0, Sortable::No);
        const double start = ThreadCpuSeconds();
        for (uint32_t i = 0; i < inserts; ++i) {
            InsertRecordAtTop(*grid, "2024/01/05 10:00");
            grid->SetCellValue(0, 1, "USD/JPY 買 新規[注文番号] " + std::to_string(100000 + i));
            grid->GetRowHeightToFit(0, 1);
            grid->redraw();
        }
        return ThreadCpuSeconds() - start;
    };
    double few = 1e9;
    double many = 1e9;
    for (int round = 0; round < 3; ++round) {
        few = std::min(few, insertCost(kFew));
        many = std::min(many, insertCost(4 * kFew));
    }
    EXPECT_LT(many / few, 9.0) << kFew << " inserts: " << few << " s CPU, " << 4 * kFew << ": "
                               << many << " s";
}

}  // namespace blockcolortest
