// The slippage page against the simulated broker: the products of both grids, the switch and its
// lock of the grids, a save that reaches the broker and the preset and master records the order
// entry screen reads, and a refused save that puts the stored values back.
#include <QRadioButton>

#include "KXGridEx/grid/CKXGrid.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kSlippagePage = 6006;
constexpr int32_t kValid = 12045;
constexpr int32_t kInvalid = 12046;
constexpr int32_t kLeftGrid = 8005;
constexpr int32_t kRightGrid = 8006;
constexpr uint32_t kAllowance = 2;

class SlippagePageTest : public SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        // The preset with the switch and the allowances, as the start-up load reads it.
        LoginInfoManager()->RequestPreSetInfo(false);
        ASSERT_TRUE(LoginInfoManager()->GetInitResultPreSetInfo());
    }

    static std::vector<std::string> Column(CKXGrid* grid, uint32_t col) {
        std::vector<std::string> cells;
        for (uint32_t r = 1; r <= 15; ++r)
            cells.push_back(grid->GetCellValue(r, col));
        return cells;
    }
    // The row of the pair in the grid, 0 when it has none.
    static uint32_t RowOf(CKXGrid* grid, const std::string& pair) {
        for (uint32_t r = 1; r <= 15; ++r)
            if (grid->GetCellValue(r, 0) == pair)
                return r;
        return 0;
    }
    // Types the text into the allowance cell of the row as a person does: a click, select all,
    // the characters. False when the cell does not open an editor (a locked grid).
    static bool TypeAllowance(QDialog& dialog, CKXGrid* grid, uint32_t row,
                              const std::string& text) {
        dialog.activateWindow();
        kxtest::PumpUntil([&] { return dialog.isActiveWindow(); });
        const int32_t header = grid->GetHeaderRows();
        const platform::ui::Rect cell = grid->cellRect(static_cast<int32_t>(row) + header,
                                                       static_cast<int32_t>(kAllowance) + 1);
        kxtest::MouseClick(grid->viewport(),
                           QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        QWidget* editor = grid->GetActiveEdit();
        if (editor == nullptr)
            return false;
        kxtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (char c : text)
            kxtest::KeyClick(editor, c == '.' ? Qt::Key_Period : Qt::Key(Qt::Key_0 + (c - '0')),
                             Qt::NoModifier, QString(QChar(c)));
        kxtest::KeyClick(editor, Qt::Key_Return);
        return true;
    }
    static bool Checked(QDialog& dialog, int32_t id) {
        return PageControl<QRadioButton>(dialog, id)->isChecked();
    }
};

TEST_F(SlippagePageTest, GridsListTheShownProductsWithoutTheThreePairs) {
    const MasterInfoList& all = *MasterManager()->GetAllCurrencyInfo();
    std::vector<std::string> expected;
    for (const tagMASTER_INFO* info : all)
        if (info->currencyPair != "CNY/JPY" && info->currencyPair != "KRW/JPY" &&
            info->currencyPair != "INR/JPY")
            expected.push_back(info->currencyPair);
    ASSERT_GE(expected.size(), 16u);  // the right grid has products too
    EXPECT_EQ(2, Open(kSlippagePage, [&](QDialog& dialog) {
                  auto* left = PageControl<CKXGrid>(dialog, kLeftGrid);
                  auto* right = PageControl<CKXGrid>(dialog, kRightGrid);
                  ASSERT_NE(nullptr, left);
                  ASSERT_NE(nullptr, right);
                  std::vector<std::string> shown = Column(left, 0);
                  for (const std::string& pair : Column(right, 0))
                      if (!pair.empty())
                          shown.push_back(pair);
                  EXPECT_EQ(expected, shown);
                  EXPECT_EQ("", right->GetCellValue(15, 0));
                  // Tick with the quote currency, and the allowance the broker keeps.
                  const uint32_t usd = RowOf(left, "USD/JPY");
                  EXPECT_EQ("0.001JPY", left->GetCellValue(usd, 1));
                  EXPECT_EQ("0.010", left->GetCellValue(usd, kAllowance));
                  EXPECT_EQ("0.00010", right->GetCellValue(RowOf(right, "GBP/USD"), kAllowance));
                  // The broker's switch is off: 無効, and the grids are locked.
                  EXPECT_TRUE(Checked(dialog, kInvalid));
                  EXPECT_FALSE(TypeAllowance(dialog, left, usd, "1"));
                  ClickButton(dialog, 2);
              }));
}

// 有効, a typed allowance and OK: the broker stores kind and values, the preset and the product's
// master record take them and the main window hears kind 3.
TEST_F(SlippagePageTest, SaveReachesTheBrokerThePresetAndTheMasterRecords) {
    EXPECT_EQ(1, Open(kSlippagePage, [&](QDialog& dialog) {
                  auto* left = PageControl<CKXGrid>(dialog, kLeftGrid);
                  Click(PageControl(dialog, kValid));
                  EXPECT_TRUE(Checked(dialog, kValid));
                  ASSERT_TRUE(TypeAllowance(dialog, left, RowOf(left, "USD/JPY"), "0.1234"));
                  ClickButton(dialog, 1);
              }));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ("02", BrokerState("kind"));
    EXPECT_EQ("0.1234", BrokerState("USD/JPY"));
    EXPECT_EQ("0.010", BrokerState("EUR/JPY"));
    EXPECT_EQ("02", LoginInfoManager()->GetPreSetInfo()->presetText5);
    EXPECT_EQ("0.1234", MasterManager()->GetCurrencyInfo("USD/JPY")->slippageAllowance);
    EXPECT_EQ((std::vector<uint64_t>{3}), OrderSettingKinds());
    // What the next start-up load reads is what was saved.
    MasterManager()->GetCurrencyInfo("USD/JPY")->slippageAllowance.clear();
    LoginInfoManager()->RequestPreSetInfo(false);
    EXPECT_EQ("0.1234", MasterManager()->GetCurrencyInfo("USD/JPY")->slippageAllowance);
}

// 無効 discards typed values at once and locks both grids before anything is sent.
TEST_F(SlippagePageTest, InvalidRestoresTheStoredValuesAndLocksTheGrids) {
    EXPECT_EQ(1, Open(kSlippagePage, [&](QDialog& dialog) {
                  auto* left = PageControl<CKXGrid>(dialog, kLeftGrid);
                  const uint32_t usd = RowOf(left, "USD/JPY");
                  Click(PageControl(dialog, kValid));
                  ASSERT_TRUE(TypeAllowance(dialog, left, usd, "0.5"));
                  Click(PageControl(dialog, kInvalid));
                  EXPECT_EQ("0.010", left->GetCellValue(usd, kAllowance));
                  EXPECT_FALSE(TypeAllowance(dialog, left, usd, "7"));
                  EXPECT_EQ(0u, Count("SubmitRegisterSlippageInfoRequest"));
                  ClickButton(dialog, 1);
              }));
    EXPECT_EQ("01", BrokerState("kind"));
    EXPECT_EQ("0.010", MasterManager()->GetCurrencyInfo("USD/JPY")->slippageAllowance);
}

// A value the broker refuses: its text is shown, the stored values and switch come back and the
// dialog stays open.
TEST_F(SlippagePageTest, ARefusedSaveRestoresValuesAndSwitch) {
    EXPECT_EQ(2, Open(kSlippagePage, [&](QDialog& dialog) {
                  auto* left = PageControl<CKXGrid>(dialog, kLeftGrid);
                  const uint32_t usd = RowOf(left, "USD/JPY");
                  Click(PageControl(dialog, kValid));
                  ASSERT_TRUE(TypeAllowance(dialog, left, usd, "1.2.3"));
                  ClickButton(dialog, 1);
                  EXPECT_TRUE(dialog.isVisible());
                  EXPECT_EQ(1u, Boxes().size());
                  EXPECT_EQ("0.010", left->GetCellValue(usd, kAllowance));
                  EXPECT_TRUE(Checked(dialog, kInvalid));
                  EXPECT_FALSE(TypeAllowance(dialog, left, usd, "7"));
                  ClickButton(dialog, 2);
              }));
    EXPECT_EQ("0", BrokerState("kind"));
    EXPECT_NE("02", LoginInfoManager()->GetPreSetInfo()->presetText5);
    EXPECT_TRUE(OrderSettingKinds().empty());
}

}  // namespace
}  // namespace setuptest
