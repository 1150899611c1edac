/*
 * Checks the price alert page against the broker's stored alerts: what the table shows after
 * loading, which input is refused, and which rows a save sends and leaves behind. The table's rows
 * come from a product file that SetUp copies in, and the broker's prices are filled into them.
 * Tests call WaitLoaded before touching the grid, change cells by mouse and keyboard, and press
 * OK. Afterwards they compare the request body, through SavedRows, with the rows the broker still
 * holds.
 */
#include <QRadioButton>

#include "KXCommonLib/controls/CKXStatic.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kPriceAlertPage = 6009;
constexpr int32_t kAlertGrid = 8005, kClearAll = 12081;
constexpr int32_t kSecondOn = 12102, kSecondOff = 12103;
// Rows are counted here as GetCellValue counts them, with the headings as rows 0 and 1.
constexpr uint32_t kFirstRow = 2;  // below the two header rows
constexpr const char* kAlertSave = "account/SaveOrUpdateTriggerMailPrice";

class PriceAlertPageTest : public SetupDialogTest {
protected:
    // The product file decides how many rows the table has and which pairs it can show. The tests
    // rely on its 13 products, so it replaces any copy already there before a page is opened.
    void SetUp() override {
        SetupDialogTest::SetUp();
        std::filesystem::copy_file(std::string(KX_DIST_DIR) + "/Data/HitMailCurrency.ini",
                                   app_.path() + "/Data/HitMailCurrency.ini",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static CKXGrid* Grid(QDialog& dialog) { return PageControl<CKXGrid>(dialog, kAlertGrid); }
    static void WaitLoaded(QDialog& dialog) {
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] {
                // This text shows the first mail address and is empty until the account's data has
                // arrived, which makes it the sign that loading is done.
                auto* first = PageControl<CKXStatic>(dialog, 12054);
                return first && !first->GetWindowText().empty();
            },
            5000));
    }
    // The grid row of the pair; -1 when the table has none.
    static int32_t RowOf(QDialog& dialog, const std::string& pair) {
        // Column 6 holds the pair's code, such as USD/JPY, while column 0 holds the displayed
        // name. nRows includes the heading rows, so the search starts below them.
        CKXGrid* grid = Grid(dialog);
        for (uint32_t r = kFirstRow; r < grid->GetGridTableInfo().nRows; ++r)
            if (grid->GetCellValue(r, 6) == pair)
                return static_cast<int32_t>(r);
        return -1;
    }
    static QPoint CellCenter(CKXGrid* grid, uint32_t row, uint32_t col) {
        // cellRect counts the grid's header rows and one leading column, which GetCellValue does
        // not, so both indexes are shifted before the centre is taken.
        const platform::ui::Rect cell = grid->cellRect(row + grid->GetHeaderRows(), col + 1);
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }
    // Types a price into a cell as a person does: a click, the keys, Enter.
    static void TypeCell(QDialog& dialog, uint32_t row, uint32_t col, const std::string& text) {
        CKXGrid* grid = Grid(dialog);
        dialog.activateWindow();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog.isActiveWindow(); }));
        kxtest::MouseClick(grid->viewport(), CellCenter(grid, row, col));
        QWidget* editor = grid->GetActiveEdit();
        ASSERT_NE(nullptr, editor) << row << "," << col;
        kxtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Deleting the selection matters when text is empty: no key would follow to replace the
        // old content, and the cell would keep the price of an earlier case.
        kxtest::KeyClick(editor, Qt::Key_Delete);
        for (char c : text)
            kxtest::KeyClick(editor, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
        kxtest::KeyClick(editor, Qt::Key_Return);
    }
    // The rows of one save, counted from 0. A save that was not made gives an empty list, so the
    // caller's check on the size fails instead of an access past the end.
    std::vector<QJsonObject> SavedRows(std::size_t save) const {
        std::vector<QJsonObject> rows;
        const std::vector<QJsonObject> sent = RequestBodies(kAlertSave);
        if (save >= sent.size())
            return rows;
        for (const QJsonValue& row : sent[save].value("triggerMailPriceInfoList").toArray())
            rows.push_back(row.toObject());
        return rows;
    }
};

TEST_F(PriceAlertPageTest, TheBrokersRowsFillTheProductsOfTheFile) {
    Open(kPriceAlertPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        CKXGrid* grid = Grid(dialog);
        // Thirteen products below two heading rows make 15 rows.
        EXPECT_EQ(kFirstRow + 13, grid->GetGridTableInfo().nRows);
        EXPECT_EQ("米ドル/円", grid->GetCellValue(kFirstRow, 0));
        EXPECT_EQ("USD/JPY", grid->GetCellValue(kFirstRow, 6));
        // Columns 1 to 4 are sell 1, sell 2, buy 1 and buy 2, so column 3 is the first buy price.
        EXPECT_EQ("155.500", grid->GetCellValue(kFirstRow, 1));
        EXPECT_EQ("145.250", grid->GetCellValue(kFirstRow, 3));
        // The broker holds an alert for this pair, but the product file does not list it, so the
        // table has no row for it.
        EXPECT_EQ(-1, RowOf(dialog, "KRW/JPY"));
        EXPECT_EQ("tar*@example.invalid", PageControl<CKXStatic>(dialog, 12054)->GetWindowText());
        EXPECT_TRUE(PageControl(dialog, kSecondOn)->isEnabled());
        ClickButton(dialog, 1);
        EXPECT_FALSE(dialog.isVisible());
    });
    // Every row of the table, then the pair the table cannot show with empty prices.
    const std::vector<QJsonObject> rows = SavedRows(0);
    // The 13 table rows come first at indexes 0 to 12, and the pair without a row follows at 13.
    ASSERT_EQ(14u, rows.size());
    EXPECT_EQ("SPOT_USD/JPY", rows[0].value("productId").toString());
    EXPECT_EQ("155.500", rows[0].value("sellPrice1").toString());
    EXPECT_EQ("KRW/JPY", rows[13].value("currencyPair").toString());
    EXPECT_EQ("SPOT_KRW/JPY", rows[13].value("productId").toString());
    for (const char* price : {"sellPrice1", "sellPrice2", "buyPrice1", "buyPrice2"})
        EXPECT_EQ("", rows[13].value(price).toString());
    EXPECT_EQ("0", RequestBodies(kAlertSave)[0].value("secondaryIsActive").toString());
    // The broker dropped the KRW/JPY alert.
    const QJsonArray left =
        BrokerStateJson().value("triggerMail").toObject().value("rows").toArray();
    // A row sent with four empty prices removes the alert. USD/JPY is the one pair sent with
    // prices, so it alone remains.
    ASSERT_EQ(1, left.size());
    EXPECT_EQ("USD/JPY", left[0].toObject().value("currencyPair").toString());
}

TEST_F(PriceAlertPageTest, EachFaultyRowIsRefusedBeforeAnyRequest) {
    struct Case {
        std::vector<std::string> prices;  // sell 1, sell 2, buy 1, buy 2
        std::string box;
    };
    // Equal prices within the sell pair and within the buy pair are two faults, reported as two
    // lines in one box. The other cases fail on the number itself: four decimals, and two decimal
    // points.
    const Case cases[] = {
        {{"150.100", "150.100", "149.000", "149.000"},
         MasterManager()->GetErrorMessage("7069", "売ヒット") + "\n" +
             MasterManager()->GetErrorMessage("7069", "買ヒット") + "\n"},
        {{"150.1234", "", "", ""}, Text("5004") + "\n"},
        {{"150.1.1", "", "", ""}, Text("5004") + "\n"},
    };
    Open(kPriceAlertPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        const int32_t row = RowOf(dialog, "EUR/JPY");
        // RowOf gives -1 for a pair that is not in the table, which must be ruled out before the
        // value is cast to unsigned for TypeCell.
        ASSERT_GT(row, 0);
        // The cases share one open page. All four cells are retyped each time, the empty ones too,
        // so nothing from the case before takes part in the check.
        for (const Case& c : cases) {
            for (uint32_t i = 0; i < 4; ++i)
                TypeCell(dialog, static_cast<uint32_t>(row), i + 1, c.prices[i]);
            const std::size_t before = Boxes().size();
            ClickButton(dialog, 1);
            ASSERT_TRUE(dialog.isVisible());
            ASSERT_EQ(before + 1, Boxes().size());
            EXPECT_EQ(c.box, Boxes().back()) << c.prices[0];
            EXPECT_EQ(c.prices[0], Grid(dialog)->GetCellValue(row, 1)) << "the input stays";
        }
        ClickButton(dialog, 2);
    });
    EXPECT_EQ(0u, Count(kAlertSave));
}

TEST_F(PriceAlertPageTest, ClearThenSaveRemovesTheBrokersRow) {
    Open(kPriceAlertPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        CKXGrid* grid = Grid(dialog);
        ASSERT_EQ("155.500", grid->GetCellValue(kFirstRow, 1));
        // The button's picture is where the grid drew it: the page is painted first.
        dialog.activateWindow();
        dialog.repaint();
        // The picture starts at the cell's left edge.
        const platform::ui::Rect button = grid->cellRect(kFirstRow + grid->GetHeaderRows(), 5 + 1);
        // Four pixels in from the corner lands on the picture; the cell's centre could miss it.
        kxtest::MouseClick(grid->viewport(), QPoint(button.left + 4, button.top + 4));
        // Clearing changes only the table. The broker keeps its row until OK sends the empty
        // prices.
        ASSERT_TRUE(kxtest::PumpUntil([&] { return grid->GetCellValue(kFirstRow, 1).empty(); }));
        EXPECT_EQ("", grid->GetCellValue(kFirstRow, 3));
        ClickButton(dialog, 1);
    });
    // The streamed text is evaluated only when the check fails, so front() is not reached while
    // the list is empty.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const QJsonArray left =
        BrokerStateJson().value("triggerMail").toObject().value("rows").toArray();
    // USD/JPY goes because its prices were cleared, and KRW/JPY because a save sends it with empty
    // prices anyway.
    EXPECT_EQ(0, left.size());
}

TEST_F(PriceAlertPageTest, ClearAllEmptiesEveryRow) {
    Open(kPriceAlertPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        Click(PageControl(dialog, kClearAll));
        // After loading, these two cells hold 155.500 and 145.250, so empty texts show that the
        // click took effect.
        EXPECT_EQ("", Grid(dialog)->GetCellValue(kFirstRow, 1));
        EXPECT_EQ("", Grid(dialog)->GetCellValue(kFirstRow, 3));
        ClickButton(dialog, 2);
    });
}

// Repeats the setup with an account that has no second address.
class PriceAlertOneAddressTest : public PriceAlertPageTest {
protected:
    std::string LoginId() const override { return "tr02"; }
    std::string Password() const override { return "pw"; }
};

TEST_F(PriceAlertOneAddressTest, TheSecondSwitchIsDisabledAndNotSent) {
    Open(kPriceAlertPage, [&](QDialog& dialog) {
        WaitLoaded(dialog);
        // With no second address there is nothing to switch, so both choices of the second switch
        // are disabled.
        EXPECT_FALSE(PageControl(dialog, kSecondOn)->isEnabled());
        EXPECT_FALSE(PageControl(dialog, kSecondOff)->isEnabled());
        Click(PageControl(dialog, 12099));
        ClickButton(dialog, 1);
    });
    const std::vector<QJsonObject> sent = RequestBodies(kAlertSave);
    ASSERT_EQ(1u, sent.size());
    // The wire carries every field of the message: one the page did not set goes empty.
    EXPECT_EQ("", sent[0].value("secondaryIsActive").toString());
    EXPECT_EQ("1", sent[0].value("primaryIsActive").toString());
}

}  // namespace
}  // namespace setuptest
