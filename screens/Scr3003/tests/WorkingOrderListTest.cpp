// The working-order list on the demo customer's portfolio at the simulated broker: the groups of
// composite orders and their joined buttons, the filter row, the header sort, the refreshes, and
// the detail dialogs it opens.

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <cstdlib>

#include "KXCommonLib/controls/CKXButton.h"
#include "WorkingOrderFixture.h"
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
        if (order->compositeType == "0")
            EXPECT_EQ("1", order->buySellType) << id;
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
        if (o.orderPrice.empty())
            EXPECT_EQ("-", Cell(RowOf(id), 11)) << id;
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

TEST_F(WorkingOrderTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Scr3003Form& form = Open();
        form.ChangeTheme(theme);
        Show();
        kxtest::PumpUntil([] { return false; }, 300);
        const QImage shot = frame_.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/working-orders-theme%2.png").arg(dir).arg(theme));
        Close();
        frame_.hide();
    }
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace
}  // namespace workingordertest
