// The working-order list on the demo customer's portfolio at the simulated broker: the groups of
// composite orders and their joined buttons, the filter row, the header sort, the refreshes, and
// the detail dialogs it opens.

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <cstdlib>

#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "WorkingOrderFixture.h"
#include "kxtest/GridPicture.h"
#include "kxtest/Messages.h"
#include "kxtest/WindowInput.h"

namespace workingordertest {
namespace {

// The demo's working orders (testing/peers/broker/data/demo_portfolio.json): the second order
// of an If-Done whose first order filled, single orders, an If-Done, an OCO, an If-Done-OCO, a
// trailing stop and a stop-limit order.
constexpr const char* kFilledIfdSecond = "1000000010";
constexpr const char* kIfdFirst = "1000000012";
constexpr const char* kIfdSecond = "1000000013";
constexpr const char* kOco3 = "1000000014";
constexpr const char* kOco4 = "1000000015";
constexpr const char* kIfdOco5 = "1000000016";
constexpr const char* kIfdOco6 = "1000000017";
constexpr const char* kIfdOco7 = "1000000018";

// A person's click in the middle of a grid cell (grid coordinates: header rows included).
void ClickGridCell(CKXGrid& grid, int gridRow, int gridCol) {
    const platform::grid::Rect r = grid.cellRect(gridRow, gridCol);
    kxtest::MouseClick(grid.viewport(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// A click on the picture of a record's button (its first sub-row; the cell covers both rows).
void ClickRecordButton(CKXGrid& grid, int gridRow, int gridCol) {
    const tagGridCtrlInfo* ctrl = grid.GetGridCellCtrlInfo(gridRow, gridCol);
    ASSERT_NE(nullptr, ctrl);
    ASSERT_FALSE(ctrl->rcImage.isEmpty()) << "the button was never drawn";
    const platform::grid::Rect first = grid.cellRect(gridRow, gridCol);
    kxtest::MouseClick(grid.viewport(), QPoint((ctrl->rcImage.left + ctrl->rcImage.right) / 2,
                                               (first.top + first.bottom) / 2 + 4));
}

void ClickHeader(CKXGrid& grid, int headerRow, int col) {
    ClickGridCell(grid, headerRow, col + 1);
}

TEST_F(WorkingOrderTest, GroupsStandHeadFirstWithTheirButtonsJoined) {
    Scr3003Form& form = Open();
    const std::vector<std::string> ids = ShownOrders();
    ASSERT_EQ(form.Grid()->GetDataCount(17), static_cast<int>(ids.size()));
    // Every composite order stands together, head first.
    for (const auto& group : std::vector<std::vector<const char*>>{
             {kIfdFirst, kIfdSecond}, {kOco3, kOco4}, {kIfdOco5, kIfdOco6, kIfdOco7}}) {
        const int head = RowOf(group[0]);
        ASSERT_GE(head, 0) << group[0];
        for (std::size_t i = 1; i < group.size(); ++i)
            EXPECT_EQ(RowOf(group[i]), head + static_cast<int>(i) * 2) << group[i];
    }
    // Change, cancel and counterpart cells join over the group's rows.
    for (int col : {3, 4, 18}) {
        EXPECT_EQ(4, SpanOf(RowOf(kIfdFirst), col)) << col;
        EXPECT_EQ(4, SpanOf(RowOf(kOco3), col)) << col;
        EXPECT_EQ(6, SpanOf(RowOf(kIfdOco5), col)) << col;
        EXPECT_EQ(2, SpanOf(RowOf(kFilledIfdSecond), col)) << col;
    }
    // The filled If-Done's second order is a group of its own with its own cancel button.
    EXPECT_EQ("IFD", Cell(RowOf(kFilledIfdSecond) + 1, 5));
    EXPECT_EQ("1", Cell(RowOf(kFilledIfdSecond), 22));
    // The change button shows for single orders only ("単一" in the method cell; a trailing
    // order shows "トレール" there).
    for (const std::string& id : ids) {
        const int row = RowOf(id);
        const COrderInfo* order = form.FindOrderById(id);
        ASSERT_NE(nullptr, order);
        const bool single = order->compositeType == "0" && order->trailType.empty();
        EXPECT_EQ(single, Cell(row + 1, 5) == "単一") << id;
    }
    // Filters are not restored from the saved screen data.
    EXPECT_TRUE(form.Filter().IsEmpty());
    EXPECT_EQ("", form.OrderNoEdit()->text().toStdString());
}

TEST_F(WorkingOrderTest, AnIfDoneOcoWhoseFirstOrderFilledIsHeadedByItsSixLeg) {
    Scr3003Form& form = Open();
    Show();
    // The If-Done-OCO buys at 149.300: a bid below it fills the first order.
    Admin("price", R"({"product": "USD/JPY", "bid": "149.250"})");
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return RowOf(kIfdOco5) < 0; }, 10000));
    const int head = RowOf(kIfdOco6);
    ASSERT_GE(head, 0);
    EXPECT_EQ(head + 2, RowOf(kIfdOco7));
    for (int col : {3, 4, 18})
        EXPECT_EQ(4, SpanOf(head, col)) << col;
}

TEST_F(WorkingOrderTest, FiltersShowWholeGroupsAndTheSearchAsksTheManagerAgain) {
    Scr3003Form& form = Open();
    Show();
    const std::size_t all = ShownOrders().size();
    const std::size_t before = broker_->Requests("reference/GetOrderList").size();
    // The order number of the OCO's second leg: the whole OCO shows.
    kxtest::MouseClick(form.OrderNoEdit(), form.OrderNoEdit()->rect().center());
    for (char c : std::string(kOco4))
        kxtest::KeyClick(form.OrderNoEdit(), Qt::Key_0 + (c - '0'), Qt::NoModifier,
                         QString(QChar(c)));
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return ShownOrders().size() == 2; }, 10000))
        << form.OrderNoEdit()->text().toStdString() << " " << form.Filter().cOrderId << " "
        << broker_->Requests("reference/GetOrderList").size() << " " << before;
    EXPECT_EQ((std::vector<std::string>{kOco3, kOco4}), ShownOrders());
    EXPECT_GT(broker_->Requests("reference/GetOrderList").size(), before);
    // The data count is the rows shown; the grid keeps its initial empty rows below them.
    EXPECT_EQ(2, form.Grid()->GetDataCount(17));
    EXPECT_EQ(Scr3003Form::kInitialRows, form.Grid()->GetBodyRows());

    // Sell orders: a group shows whole when one member sells (the If-Done buys, then sells).
    form.OrderNoEdit()->clear();
    form.SideCombo()->setFocus();
    kxtest::KeyClick(form.SideCombo(), Qt::Key_Down);
    kxtest::KeyClick(form.SideCombo(), Qt::Key_Down);
    ASSERT_EQ("売", form.SideCombo()->currentText().toStdString());
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return RowOf(kIfdFirst) >= 0 && RowOf(kOco3) >= 0; }, 10000));
    EXPECT_EQ(RowOf(kIfdFirst) + 2, RowOf(kIfdSecond));
    for (const std::string& id : ShownOrders()) {
        const COrderInfo* order = form.FindOrderById(id);
        ASSERT_NE(nullptr, order);
        if (order->compositeType == "0") {
            EXPECT_EQ("1", order->buySellType) << id;
        }
    }
    EXPECT_LT(ShownOrders().size(), all);
}

TEST_F(WorkingOrderTest, HeaderClicksSortWholeGroupsThenRestoreTheArrangement) {
    Scr3003Form& form = Open();
    Show();
    CKXGrid& grid = *form.Grid();
    const std::vector<std::string> arranged = ShownOrders();
    // "価格": ascending, market orders (no price) first as 0 and shown "-".
    ClickHeader(grid, 0, 11);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form.SortCol() == 11; }, 5000));
    EXPECT_EQ("価格△", grid.GetHeaderText(0, 11));
    std::vector<std::string> ids = ShownOrders();
    double last = -1;
    for (const std::string& id : ids) {
        const COrderInfo& o = *form.FindOrderById(id);
        const OrderGroup* group = nullptr;
        for (const OrderGroup* g : form.ShownGroups())
            if (&g->Head() == &o)
                group = g;
        if (group == nullptr)
            continue;  // a member after its head
        const double price = std::strtod(o.orderPrice.c_str(), nullptr);
        EXPECT_LE(last, price) << id;
        last = price;
        if (o.orderPrice.empty()) {
            EXPECT_EQ("-", Cell(RowOf(id), 11)) << id;
        }
    }
    // The groups stay together.
    EXPECT_EQ(RowOf(kIfdOco5) + 2, RowOf(kIfdOco6));
    EXPECT_EQ(RowOf(kIfdOco5) + 4, RowOf(kIfdOco7));
    ClickHeader(grid, 0, 11);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return grid.GetHeaderText(0, 11) == "価格▽"; }, 5000));
    ClickHeader(grid, 0, 11);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return grid.GetHeaderText(0, 11) == "価格"; }, 5000));
    EXPECT_EQ(arranged, ShownOrders());
    // "発注中数量" sorts by units; another header starts ascending and the first loses its mark.
    ClickHeader(grid, 0, 11);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return grid.GetHeaderText(0, 11) == "価格△"; }, 5000));
    ClickHeader(grid, 1, 11);
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return grid.GetHeaderText(1, 11) == "発注中数量△"; }, 5000));
    EXPECT_EQ("価格", grid.GetHeaderText(0, 11));
    // A refresh shows the arranged order and removes the mark.
    form.RefreshOrderList();
    EXPECT_EQ("発注中数量", grid.GetHeaderText(1, 11));
    EXPECT_EQ(arranged, ShownOrders());
}

// A scripted order-list reply of one page with the rows given (JSON objects).
std::string OrderListScript(const std::string& rows) {
    return R"({"replies":{"reference/GetOrderList":[{"status":"OK","body":{"pageSize":"1000",)"
           R"("pageNo":"0","totalCount":"9","orderList":[)" +
           rows + "]}}]}}";
}

std::string OrderRow(const std::string& id, const std::string& composite,
                     const std::string& parent = "", const std::string& oco = "") {
    return R"({"cOrderId":")" + id +
           R"(","version":"1","orderStatusType":"0",)"
           R"("compositeType":")" +
           composite +
           R"(","productId":"SPOT_USD/JPY","currencyPair":"USD/JPY","buySellType":"3",)"
           R"("isCloseOrder":"0","isFifo":"0","orderType":"0","orderPrice":"150.000",)"
           R"("orderAmount":"10000","expirationType":"2","executionAmount":"0",)"
           R"("orderDatetime":"20240308091000","parentOrderId":")" +
           parent + R"(","ocoOrderId":")" + oco + R"(","isChangeable":"1","isCancelable":"1"})";
}

// Guards the list that went empty when one composite order arrived incomplete (an OCO leg
// without its partner, an If-Done first order without its second, an If-Done-OCO first order
// with one leg): the members that arrived show, and so does every other order.
TEST_F(WorkingOrderTest, IncompleteCompositeOrdersShowTheMembersThatArrived) {
    Scr3003Form& form = Open();
    Show();
    Admin("script", OrderListScript(OrderRow("S1", "0") + "," + OrderRow("O1", "3", "", "O9") +
                                    "," + OrderRow("I1", "1") + "," + OrderRow("D1", "5") + "," +
                                    OrderRow("D2", "6", "D1", "D9") + "," + OrderRow("S2", "0")));
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return RowOf("S2") >= 0; }, 10000));
    EXPECT_EQ((std::vector<std::string>{"S1", "O1", "I1", "D1", "D2", "S2"}), ShownOrders());
    EXPECT_EQ(4, SpanOf(RowOf("D1"), 4));  // the If-Done-OCO's two members share their cancel
    // A filter tests the members present: the lone OCO leg passes on its own number.
    form.OrderNoEdit()->setFocus();
    kxtest::MouseClick(form.OrderNoEdit(), form.OrderNoEdit()->rect().center());
    for (const char* key : {"O", "1"})
        kxtest::KeyClick(form.OrderNoEdit(), key[0] == 'O' ? Qt::Key_O : Qt::Key_1,
                         key[0] == 'O' ? Qt::ShiftModifier : Qt::NoModifier, QString(key));
    Admin("script", OrderListScript(OrderRow("S1", "0") + "," + OrderRow("O1", "3", "", "O9")));
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return ShownOrders().size() == 1; }, 10000))
        << form.Filter().cOrderId;
    EXPECT_EQ("O1", ShownOrders()[0]);
}

// The list opens tall enough to read: its header and at least ten grid rows (five orders) in
// view without scrolling.
TEST_F(WorkingOrderTest, OpensWithTenRowsInView) {
    Scr3003Form& form = Open();
    Show();
    CKXGrid& grid = *form.Grid();
    const int lastOfTen = grid.GetHeaderRows() + 9;
    ASSERT_GT(grid.core().rowCount(), lastOfTen);
    int needed = 0;
    for (int row = 0; row <= lastOfTen; ++row)
        needed += grid.core().rowHeight(row);
    EXPECT_LE(needed, grid.viewport()->height());
}

TEST_F(WorkingOrderTest, AnEmptyListHasNoRecords) {
    Scr3003Form& form = Open();
    Show();
    Admin("script", OrderListScript(""));
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form.Groups().empty(); }, 10000));
    EXPECT_EQ(0, form.Grid()->GetDataCount(17));
    EXPECT_EQ(Scr3003Form::kInitialRows, form.Grid()->GetBodyRows());
}

TEST_F(WorkingOrderTest, AnOrderPlacedElsewhereRefreshesTheList) {
    Open();
    const std::size_t before = ShownOrders().size();
    // A limit order placed at the broker as the order entry screen places it: the broker's order
    // notice makes the manager fetch the list again, and its link event refreshes the screen.
    kxl::ErrorInfo error;
    const auto reply = VodavoZeverWnd()->request(
        kxtest::RequestMessage("order/neworder/NewOrderSingle", {{"productId", "SPOT_USD/JPY"},
                                                                 {"buySellType", "3"},
                                                                 {"orderType", "0"},
                                                                 {"orderPrice", "149.500"},
                                                                 {"orderAmount", "10000"},
                                                                 {"expirationType", "2"}}),
        &error, false, false);
    ASSERT_TRUE(reply) << error.toString();
    const std::string id = GetStringValue(reply, "cOrderId", true);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return RowOf(id) >= 0; }, 10000));
    EXPECT_EQ(before + 1, ShownOrders().size());
}

// The counterpart button opens the executed contracts beside the clicked cell: the cell's left
// edge and vertical middle on the screen, also once the list has scrolled.
TEST_F(WorkingOrderTest, TheContractsDialogOpensAtTheClickedCell) {
    Scr3003Form& form = Open();
    Show();
    // A list lower than its rows, so the last ones lie below the view.
    form.resize(form.width(), 200);
    kxtest::PumpUntil([] { return false; }, 100);
    CKXGrid& grid = *form.Grid();
    // Ascending prices put the settling order (152.000) last, below the rows in view.
    ClickHeader(grid, 0, 11);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form.SortCol() == 11; }, 5000));
    const int row = RowOf(kFilledIfdSecond);
    ASSERT_GT(row, 8);
    const int gridBottom = grid.viewport()->mapToGlobal(QPoint(0, grid.viewport()->height())).y();
    const std::optional<QPoint> before = grid.CellScreenPoint(static_cast<uint32_t>(row), 18);
    ASSERT_TRUE(!before || before->y() > gridBottom) << "the order's row is in view already";
    // The scroll bar dragged to its end.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    kxtest::PumpUntil([] { return false; }, 100);
    const std::optional<QPoint> at = grid.CellScreenPoint(static_cast<uint32_t>(row), 18);
    ASSERT_TRUE(at.has_value() && at->y() < gridBottom) << "top row " << grid.topRow();
    QPoint opened(-1, -1);
    std::string screenNo;
    frame_.Then([&](CKXDialogWnd& dialog) {
        opened = dialog.pos();
        screenNo = dialog.GetForm() ? "made" : "";
    });
    kxtest::PumpUntil([] { return false; }, 200);  // painted: the buttons' pictures are placed
    ClickRecordButton(grid, row + 2, 19);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.Opened().empty(); }, 10000));
    EXPECT_EQ("3013", frame_.Opened()[0]);
    EXPECT_EQ("made", screenNo);
    EXPECT_EQ(*at, opened);
}

TEST_F(WorkingOrderTest, TheHistoryButtonOpensTheStateHistoryOfTheOrder) {
    Scr3003Form& form = Open();
    Show();
    std::string caption;
    frame_.Then([&](CKXDialogWnd& dialog) {
        auto* label = kxtest::DialogControl<CKXStatic>(dialog, 15167);
        caption = label ? label->GetWindowText() : "";
    });
    kxtest::PumpUntil([] { return false; }, 200);  // painted: the buttons' pictures are placed
    ClickRecordButton(*form.Grid(), RowOf(kFilledIfdSecond) + 2, 20);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame_.Opened().empty(); }, 10000));
    EXPECT_EQ(std::string("注文受付番号：") + kFilledIfdSecond, caption);
}

TEST_F(WorkingOrderTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Scr3003Form& form = Open();
        form.ChangeTheme(theme);
        form.resize(form.width(), 360);  // room for the first orders
        Show();
        kxtest::PumpUntil([] { return false; }, 300);
        const QImage shot = frame_.grab().toImage();
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/working-orders-theme%2.png").arg(dir).arg(theme));
        // The header band in the theme's header colours; each order's side in its colour (売
        // 182, 買 181) on the rows in view.
        CKXGrid& grid = *form.Grid();
        const int header = grid.GetHeaderRows();
        std::vector<kxtest::GridCellLook> looks = {
            {"header of the order number", 0, workingorder::kColOrderNo + 1, 103, 102}};
        const std::vector<std::string> ids = ShownOrders();
        ASSERT_GE(ids.size(), 4u);
        std::set<int> colours;
        for (std::size_t i = 0; i < 4; ++i) {
            const COrderInfo* order = form.FindOrderById(ids[i]);
            ASSERT_NE(nullptr, order);
            const int colour = order->buySellType == "1" ? 182 : 181;
            colours.insert(colour);
            looks.push_back({"side of " + ids[i], header + static_cast<int>(i) * 2,
                             workingorder::kColSide + 1, -1, colour});
        }
        EXPECT_EQ(2u, colours.size()) << "both sides in view";
        kxtest::ExpectGridCells(shot, frame_, grid, theme, looks);
        Close();
        frame_.hide();
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace workingordertest
