
#include "KXGridEx/grid/CKXGrid.h"
#include "platform/core/IniFile.h"
#include "setup/SetupDialogFixture.h"

namespace setuptest {
namespace {

constexpr int32_t kOrderPage = 6003;
constexpr int32_t kSettlementCombo = 12032;
constexpr int32_t kLeaveCheck = 15174;
constexpr int32_t kQtyGrid = 8006;
constexpr const char* kSetTargetContract = "account/SetTargetContract";

class OrderSettingsPageTest : public SetupDialogTest {
protected:
    // Chooses the settlement entry and presses OK; returns the code the dialog ended with. A
    // refused change leaves the dialog open: the combo then shows the account's setting again,
    // and the dialog is cancelled (code 2).
    int32_t ChangeSettlement(int32_t index) {
        return Open(kOrderPage, [&](QDialog& dialog) {
            auto* combo = PageControl<QComboBox>(dialog, kSettlementCombo);
            ASSERT_NE(nullptr, combo);
            EXPECT_EQ(1, combo->currentIndex()) << "the account designates positions";
            ChooseIndex(combo, index);
            ASSERT_EQ(index, combo->currentIndex());
            ClickButton(dialog, 1);
            if (dialog.isVisible()) {
                refused_ = true;
                EXPECT_EQ(1, combo->currentIndex());
                EXPECT_TRUE(DialogControl(dialog, 1)->isEnabled());
                ClickButton(dialog, 2);
            }
        });
    }
    // The value of a key of the user's OrderQtyButton.ini.
    std::string QtyButtonValue(const char* section, const char* key) const {
        return platform::IniFile(UserFile("OrderQtyButton.ini")).GetString(section, key, "");
    }
    bool refused_ = false;
};

TEST_F(OrderSettingsPageTest, ASettlementChangeReachesTheBroker) {
    ASSERT_EQ("0", BrokerState("isFifo"));
    EXPECT_EQ(1, ChangeSettlement(0));
    EXPECT_FALSE(refused_);
    EXPECT_EQ("1", BrokerState("isFifo"));
    EXPECT_EQ(1u, Count(kSetTargetContract));
    EXPECT_EQ((std::vector<uint64_t>{0, 2}), OrderSettingKinds());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ("1", LoginInfoManager()->GetAccountInfo()->isFifo);
}

TEST_F(OrderSettingsPageTest, TheBrokerRefusesTheChangeWhileOrdersWork) {
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY", "145.000"));
    EXPECT_EQ(2, ChangeSettlement(0));
    EXPECT_TRUE(refused_);
    ASSERT_FALSE(Text("0003007").empty());
    EXPECT_EQ(std::vector<std::string>{Text("0003007")}, Boxes());
    EXPECT_EQ("0", BrokerState("isFifo"));
    EXPECT_TRUE(OrderSettingKinds().empty()) << "nothing after the refusal is saved";
}

TEST_F(OrderSettingsPageTest, TheBrokerRefusesTheChangeAfterExecutionsOfTheDay) {
    ASSERT_NO_FATAL_FAILURE(Place("USD/JPY"));
    EXPECT_EQ(2, ChangeSettlement(0));
    ASSERT_FALSE(Text("0003008").empty());
    EXPECT_EQ(std::vector<std::string>{Text("0003008")}, Boxes());
    EXPECT_EQ("0", BrokerState("isFifo"));
}

TEST_F(OrderSettingsPageTest, OnlyTheLeaveSettingChangedSendsItsKindBesideTheButtonsKind) {
    const bool leave = LoginInfoManager()->IsOrderLeaveNotUse();
    EXPECT_EQ(1, Open(kOrderPage, [&](QDialog& dialog) {
                  Click(PageControl(dialog, kLeaveCheck));
                  ClickButton(dialog, 1);
              }));
    EXPECT_EQ(0u, Count(kSetTargetContract)) << "an unchanged settlement sends nothing";
    EXPECT_EQ((std::vector<uint64_t>{7, 2}), OrderSettingKinds());
    EXPECT_EQ(!leave, LoginInfoManager()->IsOrderLeaveNotUse());
    // Split orders unchecked with an empty quantity are accepted, as 0.
    int32_t quantity = -1;
    EXPECT_FALSE(LoginInfoManager()->IsMassOrderUse(quantity));
    EXPECT_EQ(0, quantity);
    EXPECT_EQ(0u, Count("SubmitRegisterPresetInfoRequest"));
}

TEST_F(OrderSettingsPageTest, TheQuantityButtonsReachTheUsersFile) {
    EXPECT_EQ(1, Open(kOrderPage, [&](QDialog& dialog) {
                  auto* grid = PageControl<CKXGrid>(dialog, kQtyGrid);
                  ASSERT_NE(nullptr, grid);
                  ASSERT_EQ("5", grid->GetCellValue(2, 2));
                  // The second plus button becomes 7: a click in its cell, the digit, Enter.
                  dialog.activateWindow();
                  ASSERT_TRUE(kxtest::PumpUntil([&] { return dialog.isActiveWindow(); }));
                  const int32_t header = grid->GetHeaderRows();
                  const platform::ui::Rect cell = grid->cellRect(2 + header, 2 + 1);
                  const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
                  kxtest::MouseClick(grid->viewport(), at);
                  QWidget* editor = grid->GetActiveEdit();
                  ASSERT_NE(nullptr, editor) << header << " " << cell.left << "," << cell.top;
                  kxtest::KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
                  kxtest::KeyClick(editor, Qt::Key_7, Qt::NoModifier, "7");
                  kxtest::KeyClick(editor, Qt::Key_Return);
                  // OK takes what the cell holds, the edit still open.
                  ClickButton(dialog, 1);
              }));
    EXPECT_EQ("7", QtyButtonValue("ORDER_PLUS_BUTTON", "1"));
    EXPECT_EQ("1", QtyButtonValue("ORDER_PLUS_BUTTON", "0"));
    EXPECT_EQ("10", QtyButtonValue("ORDER_MULTIPLY_BUTTON", "3"));
    EXPECT_EQ((std::vector<int32_t>{1, 7, 10, 50}),
              LoginInfoManager()->GetOrderQtyButtonInfo()->plusButtonValues);
    EXPECT_EQ((std::vector<uint64_t>{2}), OrderSettingKinds());
}

}  // namespace
}  // namespace setuptest

namespace setuptest {
namespace {

// The preset controls are hidden and never filled: saving the page must not register their
// empty values over the preset the account has stored.
TEST_F(OrderSettingsPageTest, AStoredPresetIsNeverOverwritten) {
    CPreSetInfo& preset = *LoginInfoManager()->GetPreSetInfo();
    preset.ShohinCD = "SPOT_USD/JPY";
    preset.PresetNUM = "3";
    EXPECT_EQ(1, Open(kOrderPage, [&](QDialog& dialog) { ClickButton(dialog, 1); }));
    EXPECT_EQ(0u, Count("SubmitRegisterPresetInfoRequest"));
    EXPECT_EQ("SPOT_USD/JPY", preset.ShohinCD);
    EXPECT_EQ("3", preset.PresetNUM);
}

}  // namespace
}  // namespace setuptest
