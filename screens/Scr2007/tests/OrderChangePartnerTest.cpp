// The order change screen with a closing order: the positions it settles in the partner list,
// their quantities summed into the quantity, the remainder rule, the plain layout for a
// "DUMMY-0" partner, and a reopen that switches between a new and a closing order.
#include <QImage>

#include "KXBizManager/positions/CPositionManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "OrderChangeFixture.h"
#include "kxtest/WindowInput.h"

namespace changetest {

namespace {

class OrderChangePartnerTest : public OrderChangeTest {
protected:
};

}  // namespace

// The remainder counts the order's own units (it holds them now); the sum of the partner
// quantities is the quantity; taking more than a remainder is refused with 5020; a smaller
// quantity goes to the broker.
TEST_F(OrderChangePartnerTest, PartnerListDrivesTheQuantityAndItsRemainderBoundsIt) {
    LoginInfoManager()->SetOrderConfirmNotUse(true);
    LoginInfoManager()->SetOrderAcceptNotUse(true);
    ASSERT_NO_FATAL_FAILURE(PlaceClosingOrder(5, 2));
    ASSERT_NO_FATAL_FAILURE(HandOverClosing(position_.cContractId, false));
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    EXPECT_TRUE(form_->ShowsPartnerSection());
    EXPECT_TRUE(form_->PartnerCaption().isVisible());
    CKXGrid& grid = form_->PartnerGrid();
    EXPECT_EQ(std::to_string(position_.possibleOrderAmount + 2), grid.GetCellValue(0, 1));
    EXPECT_EQ("2", grid.GetCellValue(0, 2));
    EXPECT_EQ("2", form_->QuantityEdit().GetWindowText());
    EXPECT_FALSE(form_->QuantityEdit().isEnabled());

    const std::string remainder = grid.GetCellValue(0, 1);
    grid.SetCellValue(0, 2, std::to_string(std::atoi(remainder.c_str()) + 1));
    form_->OnGridEditKillFocus(&grid);
    const size_t boxes = Boxes().size();
    form_->OnConfirmClicked();
    ASSERT_EQ(boxes + 1, Boxes().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("5020"), Boxes().back());
    EXPECT_TRUE(broker_->Requests("order/change/ChangeOrder").empty());

    grid.SetCellValue(0, 2, "1");
    form_->OnGridEditKillFocus(&grid);
    EXPECT_EQ("1", form_->QuantityEdit().GetWindowText());
    form_->OnConfirmClicked();
    ASSERT_TRUE(WaitForRequests("order/change/ChangeOrder", 1)) << testing::PrintToString(Boxes());
    EXPECT_EQ("10000", Body(broker_->Requests("order/change/ChangeOrder").back())["orderAmount"]
                           .toString()
                           .toStdString());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.closes > 0; }, 10000))
        << testing::PrintToString(Boxes());
}

// An order with a parent holds none of its position yet: the remainder is the position's alone.
TEST_F(OrderChangePartnerTest, RemainderOfAnOrderWithAParentLeavesItsOwnUnitsOut) {
    ASSERT_NO_FATAL_FAILURE(PlaceClosingOrder(5, 2));
    ASSERT_NO_FATAL_FAILURE(HandOverClosing(position_.cContractId, true));
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    EXPECT_EQ(std::to_string(position_.possibleOrderAmount),
              form_->PartnerGrid().GetCellValue(0, 1));
}

// A "DUMMY-0" partner: the plain layout (no partner section), the rows still drive the quantity.
TEST_F(OrderChangePartnerTest, DummyPartnerGivesThePlainLayout) {
    ASSERT_NO_FATAL_FAILURE(PlaceClosingOrder(5, 2));
    ASSERT_NO_FATAL_FAILURE(HandOverClosing("DUMMY-0", false));
    ASSERT_NO_FATAL_FAILURE(OpenScreen());
    EXPECT_FALSE(form_->ShowsPartnerSection());
    EXPECT_FALSE(form_->PartnerCaption().isVisible());
    EXPECT_EQ("2", form_->QuantityEdit().GetWindowText());
    EXPECT_LT(form_->ConfirmButton().y(), form_->PartnerGrid().y());
}

// Reopening the open screen with a closing order after a new one brings the partner section
// back and makes the frame taller; back to a new order, it goes again.
TEST_F(OrderChangePartnerTest, ReopenSwitchesThePartnerSectionAndResizesTheFrame) {
    ASSERT_EQ("OK", PlaceBuyLimit());
    const std::string newOrder = NewestOrder()->cOrderId;
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    EXPECT_FALSE(form_->ShowsPartnerSection());
    const int plainHeight = frame_.height();

    ASSERT_NO_FATAL_FAILURE(PlaceClosingOrder(5, 2));
    ASSERT_NO_FATAL_FAILURE(HandOverClosing(position_.cContractId, false));
    form_->OnLinkDataEvent("LINK_ORDER_INFO");
    EXPECT_TRUE(form_->ShowsPartnerSection());
    EXPECT_TRUE(form_->PartnerCaption().isVisible());
    EXPECT_GT(frame_.height(), plainHeight);
    EXPECT_GT(form_->ConfirmButton().y(), form_->PartnerGrid().y());

    OrderInfoManager()->RequestOrderInfo(false, "0");
    HandOver(*OrderInfoManager()->FindOrderInfo(newOrder));
    form_->OnLinkDataEvent("LINK_ORDER_INFO");
    EXPECT_FALSE(form_->ShowsPartnerSection());
    EXPECT_EQ(plainHeight, frame_.height());
}

}  // namespace changetest

namespace changetest {

// The screen drawn in both themes after its quantity buttons were used as a person would: a
// value button is chosen and the spin steps by it; the mode button swaps add and multiply. With
// KX_RENDER_DIR set the pictures are kept there.
TEST_F(OrderChangePartnerTest, DrawsInBothThemesWithItsQuantityButtons) {
    ASSERT_EQ("OK", PlaceBuyLimit());
    ASSERT_NO_FATAL_FAILURE(OpenOnNewestOrder());
    OrderQtyButtonGroup& buttons = form_->QtyButtons();
    ASSERT_TRUE(buttons.IsMade());
    const std::string mode = buttons.ModeButton()->GetWindowText();
    kxtest::MouseClick(buttons.ValueButton(1), buttons.ValueButton(1)->rect().center());
    EXPECT_EQ(1, buttons.Index());
    EXPECT_TRUE(buttons.ValueButton(1)->isChecked());
    const std::string step = buttons.ValueButton(1)->GetWindowText();
    auto* spin = form_->Control(15035);
    ASSERT_NE(nullptr, spin);
    kxtest::MouseClick(spin, QPoint(spin->width() / 2, 2));
    EXPECT_EQ("+", mode);
    EXPECT_EQ("5", step);
    // The edit starts empty (no change yet): one step gives the step.
    EXPECT_EQ("5", form_->QuantityEdit().GetWindowText());
    kxtest::MouseClick(buttons.ModeButton(), buttons.ModeButton()->rect().center());
    EXPECT_EQ("X", buttons.ModeButton()->GetWindowText());
    EXPECT_EQ("3", buttons.ValueButton(1)->GetWindowText());
    for (const int theme : {0, 1}) {
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        form_->ChangeTheme(theme);
        kxtest::PumpUntil([] { return false; }, 50);
        const QImage image = frame_.grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            image.save(QString::fromStdString(std::string(dir) + "/change-2007-theme" +
                                              std::to_string(theme) + ".png"));
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace changetest
