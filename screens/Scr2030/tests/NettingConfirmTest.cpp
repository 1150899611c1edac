// The position netting confirmation run from its built library as the framework runs a dialog
// screen, with a netting request as its openers hand it over: the row order and labels of each
// origin, the quantities typed into the grid, the checks of "登録" and the request it leaves
// behind, the grid's size and the receipt layout. With KX_RENDER_DIR set the dialogs are kept
// there as pictures in both themes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXCommonLib/theme/FontManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr2030Form.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/LayoutChecks.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"

namespace {

using kxtest::DialogAnswer;

class NettingConfirmTest : public kxtest::ScreenOnBrokerTest {
protected:
    void SetUp() override {
        kxtest::TestApp();
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        ScreenOnBrokerTest::SetUp();
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
        ASSERT_TRUE(opener_->CreateIn(&frame_));
        frame_.show();
    }

    // A unit of the request: side "3" buy or "1" sell, settleable lots, its contract id.
    void AddUnit(const std::string& side, int32_t settleable, const std::string& id) {
        auto unit = std::make_unique<CPositionNettingUnit>();
        unit->cContractId = id;
        unit->cSubNo = "1";
        unit->currencyPair = "USD/JPY";
        unit->productId = "SPOT_USD/JPY";
        unit->executionDateTime = "2026/12/14 10:00:0" + id.substr(id.size() - 1);
        unit->buySellType = side;
        unit->noSettledAmount = settleable;
        unit->possibleOrderAmount = settleable;
        unit->baseSpotPl = side == "3" ? 1500 : -700;
        (side == "3" ? netting_.buyUnits : netting_.sellUnits).push_back(std::move(unit));
    }

    // Opens 2030 from the origin ("1" list, "2" panel) in the layout; look runs on the dialog.
    void Open(const std::string& origin, const std::string& layout,
              const std::function<void(CKXDialogWnd&, Scr2030Form&, CKXGrid&)>& look) {
        opener_->SetLinkDataItem("POSITIONNETTING_POSLIST_QUICK", origin, 1, 0);
        opener_->SetLinkDataItem("POSITIONNETTING_REGISTER_ACCEPT", layout, 1, 0);
        opener_->SetLinkDataItemPtr("LINK_POSITION_NETTING", &netting_, 1, 0);
        bool looked = false;
        frame_.Then([&](CKXDialogWnd& dialog) {
            looked = true;
            auto& form = *dynamic_cast<Scr2030Form*>(dialog.GetForm());
            look(dialog, form, *form.Grid());
        });
        opener_->OpenDialog("2030", std::string(), kDialogCentredInWorkArea);
        EXPECT_TRUE(looked);
    }

    static void Click(QWidget* button) {
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(button->isVisible());
        kxtest::MouseClick(button, QPoint(button->width() / 2, button->height() / 2));
        Settle(30);
    }
    static void ClickCell(CKXGrid& grid, uint32_t row, uint32_t col) {
        const auto rect = grid.cellRect(static_cast<int32_t>(row) + grid.GetHeaderRows(),
                                        static_cast<int32_t>(col) + 1);
        ASSERT_FALSE(rect.isEmpty());
        kxtest::MouseClick(grid.viewport(),
                           QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        Settle(30);
    }
    // Types the quantity into a row's quantity cell as a person does; the edit ends when the
    // next cell is clicked or a button is pressed.
    static void Type(CKXGrid& grid, uint32_t row, const std::string& digits) {
        ClickCell(grid, row, Scr2030Form::kColQuantity);
        ASSERT_NE(nullptr, grid.GetActiveEdit()) << "row " << row << " takes no input";
        for (char digit : digits)
            kxtest::KeyClick(grid.GetActiveEdit(), Qt::Key_0 + (digit - '0'), Qt::NoModifier,
                             QString(QChar(digit)));
    }
    static uint16_t Control(CKXGrid& grid, uint32_t row, uint32_t col) {
        return grid
            .composeStyle(grid.core(), static_cast<int32_t>(row) + grid.GetHeaderRows(),
                          static_cast<int32_t>(col) + 1)
            .control.value_or(0);
    }
    static void Picture(CKXDialogWnd& dialog, const std::string& name) {
        const char* dir = std::getenv("KX_RENDER_DIR");
        if (!dir)
            return;
        for (int theme : {0, 1}) {
            ThemeManager()->ChangeTheme(theme);
            ThemeManager()->ChangeThemeImage(theme);
            dialog.GetForm()->ChangeTheme(theme);
            kxtest::PumpUntil([] { return false; }, 50);
            dialog.grab().save(QString::fromStdString(std::string(dir) + "/" + name + "-theme" +
                                                      std::to_string(theme) + ".png"));
        }
        ThemeManager()->ChangeTheme(0);
        ThemeManager()->ChangeThemeImage(0);
        dialog.GetForm()->ChangeTheme(0);
    }
    std::string Code(const char* code) const { return MasterManager()->GetErrorMessage(code); }

    CPositionNetting netting_;
    kxtest::DialogScreenFrame frame_;
    kxtest::RecordingOpener* opener_ = new kxtest::RecordingOpener;  // owned by frame_
};

// From the list: one buy of 10 lots against three sells. The buy comes first as "新規" without
// input, the sells as "決済" take quantities whose sum row 0 shows; a quantity above a row's
// settleable lots is cut back with message 7094. "登録" keeps only the units with a quantity.
TEST_F(NettingConfirmTest, FromTheListTheOpenBuyComesFirstAndCarriesTheSum) {
    AddUnit("3", 10, "B1");
    AddUnit("1", 2, "S1");
    AddUnit("1", 4, "S2");
    AddUnit("1", 3, "S3");
    Open("1", "1", [&](CKXDialogWnd& dialog, Scr2030Form& form, CKXGrid& grid) {
        EXPECT_EQ("下記の申請内容が正しければ、登録ボタンを押してください。",
                  form.MessageLabel()->GetWindowText());
        EXPECT_EQ((std::vector<std::string>{"新規", "決済", "決済", "決済", ""}),
                  (std::vector<std::string>{grid.GetCellValue(0, 0), grid.GetCellValue(1, 0),
                                            grid.GetCellValue(2, 0), grid.GetCellValue(3, 0),
                                            grid.GetCellValue(4, 0)}));
        EXPECT_EQ("買", grid.GetCellValue(0, 3));
        EXPECT_FALSE(form.Button(Scr2030Form::kIdSelectAll)->isEnabled());
        ClickCell(grid, 0, Scr2030Form::kColQuantity);
        EXPECT_EQ(nullptr, grid.GetActiveEdit()) << "the open position takes a quantity";
        // Rows after the units: no check box, no input.
        EXPECT_NE(kControlCheckBox, Control(grid, 5, 0));
        EXPECT_NE(kControlBorderEdit, Control(grid, 5, Scr2030Form::kColQuantity));
        Type(grid, 1, "2");
        Type(grid, 2, "9");
        ClickCell(grid, 4, 1);
        EXPECT_EQ("4", grid.GetCellValue(2, Scr2030Form::kColQuantity));
        EXPECT_EQ("6", grid.GetCellValue(0, Scr2030Form::kColQuantity));
        EXPECT_EQ(std::vector<std::string>{Code("7094")}, Boxes());
        Picture(dialog, "netting-2030-list");
        Click(form.Button(Scr2030Form::kIdRegister));
    });
    EXPECT_EQ((std::vector<DialogAnswer>{{"2030", 1}}), opener_->answers);
    ASSERT_EQ(1u, netting_.buyUnits.size());
    ASSERT_EQ(2u, netting_.sellUnits.size());
    EXPECT_EQ("6", netting_.buyUnits[0]->unitText);
    EXPECT_EQ("S1", netting_.sellUnits[0]->cContractId);
    EXPECT_EQ("2", netting_.sellUnits[0]->unitText);
    EXPECT_EQ("S2", netting_.sellUnits[1]->cContractId);
    EXPECT_EQ("4", netting_.sellUnits[1]->unitText);
    EXPECT_EQ(10, netting_.buyNettingTotal);
    EXPECT_EQ(6, netting_.sellNettingTotal);
}

// One unit on each side with the same settleable lots: the buy is the open contract the opener
// sends, so it is the row shown first as "新規".
// Every text of the confirmation fits its control at every font size: the execution date-times
// whole, the headers, the message and the buttons.
TEST_F(NettingConfirmTest, EveryTextFitsAtEveryFontSize) {
    AddUnit("3", 10, "B1");
    AddUnit("1", 10, "S1");
    for (int font = 0; font < FontManager()->GetCount(); ++font) {
        SCOPED_TRACE("font " + std::to_string(font));
        FontManager()->ChangeFont(font);
        Open("1", "1", [&](CKXDialogWnd& dialog, Scr2030Form& form, CKXGrid&) {
            Settle(50);  // the grid's scroll bars follow its layout when events are handled
            const std::vector<std::string> faults =
                kxtest::LayoutFaults(*dialog.GetForm(), dialog.GetForm()->rect(), {});
            EXPECT_TRUE(faults.empty()) << kxtest::JoinedFaults(faults);
            Picture(dialog, "netting-2030-font" + std::to_string(font));
            Click(form.Button(Scr2030Form::kIdPositionList));
        });
    }
    FontManager()->ChangeFont(CKXFormView::kDesignFontEntry);
}

TEST_F(NettingConfirmTest, WithEqualQuantitiesTheBuyIsTheNewRow) {
    AddUnit("1", 3, "S1");
    AddUnit("3", 3, "B1");
    Open("1", "1", [&](CKXDialogWnd&, Scr2030Form& form, CKXGrid& grid) {
        EXPECT_EQ("新規", grid.GetCellValue(0, 0));
        EXPECT_EQ("買", grid.GetCellValue(0, 3));
        EXPECT_EQ("売", grid.GetCellValue(1, 3));
        Click(form.Button(Scr2030Form::kIdPositionList));
    });
    EXPECT_EQ((std::vector<DialogAnswer>{{"2030", 3004}, {"2030", 3004}}), opener_->answers);
}

// From the rate panel every row has a check box; the checks of "登録".
TEST_F(NettingConfirmTest, FromThePanelRegisterChecksTheTickedQuantities) {
    AddUnit("3", 5, "B1");
    AddUnit("3", 2, "B2");
    AddUnit("1", 3, "S1");
    AddUnit("1", 1, "S2");
    Open("2", "1", [&](CKXDialogWnd& dialog, Scr2030Form& form, CKXGrid& grid) {
        for (uint32_t row = 0; row < 4; ++row)
            EXPECT_EQ("1", grid.GetCellValue(row, 0)) << row;
        EXPECT_TRUE(form.Button(Scr2030Form::kIdSelectAll)->isEnabled());
        Picture(dialog, "netting-2030-panel");
        // Two on each side: 7089.
        Type(grid, 0, "1");
        Type(grid, 1, "1");
        Type(grid, 2, "1");
        Type(grid, 3, "1");
        Click(form.Button(Scr2030Form::kIdRegister));
        // Untick the sell of 3 (the buys, with the larger total, come first): its quantity goes
        // and its cell takes the row colours again.
        const uint32_t sell = 2;
        ASSERT_EQ("売", grid.GetCellValue(sell, 3));
        ClickCell(grid, sell, 0);
        EXPECT_EQ("0", grid.GetCellValue(sell, 0));
        EXPECT_EQ("", grid.GetCellValue(sell, Scr2030Form::kColQuantity));
        EXPECT_NE(kControlBorderEdit, Control(grid, sell, Scr2030Form::kColQuantity));
        // The sell of 1 left cannot cover the buys' 2: 7094.
        Click(form.Button(Scr2030Form::kIdRegister));
        // Untick everything but one buy and one sell with different quantities: 7092.
        Click(form.Button(Scr2030Form::kIdDeselectAll));
        ClickCell(grid, 0, 0);
        ClickCell(grid, 2, 0);
        Type(grid, 0, "2");
        Type(grid, 2, "3");
        Click(form.Button(Scr2030Form::kIdRegister));
        form.OnCancel();
    });
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(3u, boxes.size()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(Code("7089"), boxes[0]);
    EXPECT_EQ(Code("7094"), boxes[1]);
    EXPECT_EQ(Code("7092"), boxes[2]);
    EXPECT_EQ(4u, netting_.buyUnits.size() + netting_.sellUnits.size());
}

// More units than the grid's eight rows: the grid grows to hold them all.
TEST_F(NettingConfirmTest, MoreThanEightUnitsGrowTheGrid) {
    AddUnit("3", 20, "B1");
    for (int i = 0; i < 9; ++i)
        AddUnit("1", 1, "S" + std::to_string(i));
    Open("1", "1", [&](CKXDialogWnd&, Scr2030Form& form, CKXGrid& grid) {
        EXPECT_EQ(10, grid.GetBodyRows());
        EXPECT_EQ("決済", grid.GetCellValue(9, 0));
        form.OnCancel();
    });
}

TEST_F(NettingConfirmTest, TheReceiptLeadsOnToTheListsAndHidesTheSelection) {
    AddUnit("3", 3, "B1");
    AddUnit("1", 3, "S1");
    for (const int32_t clicked : {Scr2030Form::kIdRegister, Scr2030Form::kIdPositionList}) {
        opener_->answers.clear();
        Open("2", "2", [&](CKXDialogWnd& dialog, Scr2030Form& form, CKXGrid&) {
            EXPECT_EQ("下記の内容で注文を受け付けました。 ", form.MessageLabel()->GetWindowText());
            EXPECT_EQ("約定履歴へ", form.Button(Scr2030Form::kIdRegister)->GetWindowText());
            EXPECT_FALSE(form.Button(Scr2030Form::kIdSelectAll)->isVisible());
            EXPECT_FALSE(form.Button(Scr2030Form::kIdDeselectAll)->isVisible());
            if (clicked == Scr2030Form::kIdRegister)
                Picture(dialog, "netting-2030-receipt");
            Click(form.Button(clicked));
        });
        const std::vector<DialogAnswer> expected =
            clicked == Scr2030Form::kIdRegister
                ? std::vector<DialogAnswer>{{"2030", 1}}
                : std::vector<DialogAnswer>{{"2030", 3004}, {"2030", 3004}};
        EXPECT_EQ(expected, opener_->answers);
    }
}

}  // namespace
