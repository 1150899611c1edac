// The relay-order list against the simulated broker, with the relay list the gateway answers
// scripted: one chain opened from an order list, the filters applied at the manager's refill, the
// child column, FIFO settlements, the dialogs it opens from a row and the pair's double-click.

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3010Form.h"
#include "kxtest/Messages.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/Window.h"

namespace relayorderlisttest {

using namespace relayorders;
// Serves both as the key of the scripted replies and as the path whose requests are counted.
constexpr const char* kRelayPath = "order/neworder/GetRelayOrderList";

// One relay row as the gateway sends it.
struct Relay {
    // The row keeps bare pointers, so the texts must live longer than the row. Literals do; texts
    // built at run time need an owner that stays unchanged.
    const char* id;
    const char* relay;
    const char* composite;
    const char* product;  // product name
    const char* side;
    const char* close;
    const char* fifo;
    // "-" stands for no child, and in the next field for no parent.
    const char* child;
    const char* parent;
};

// Builds one element of the answer's orderList. relayFlg is derived: "0" for an order whose parent
// is "-", otherwise "1". Price, amount and status are the same in all rows. The texts go in
// without escaping, so they must not contain quotes or backslashes.
std::string RowJson(const Relay& r) {
    return std::string(R"({"relayFlg":")") + (std::string(r.parent) == "-" ? "0" : "1") +
           R"(","searchRelayOrderId":")" + r.relay + R"(","cOrderId":")" + r.id +
           R"(","orderStatusType":"0","compositeType":")" + r.composite + R"(","productName":")" +
           r.product + R"(","buySellType":")" + r.side + R"(","isCloseOrder":")" + r.close +
           R"(","isFifo":")" + r.fifo +
           R"(","orderType":"0","orderPrice":"150.5","orderAmount":"10000","trailType":"",)" +
           R"("executionAmount":"0","childOrderId":")" + r.child +
           R"(","parentContractId":"","parentContractIdSubNo":"","parentOrderId":")" + r.parent +
           R"("})";
}

// An If-Done-OCO (relay 100: a first order and two settling legs, one of them FIFO) and an
// If-Done (relay 200).
const std::vector<Relay> kChains = {
    {"100", "100", "5", "米ドル/円", "3", "0", "0", "101", "-"},
    {"101", "100", "6", "米ドル/円", "1", "1", "0", "-", "100"},
    {"102", "100", "7", "米ドル/円", "1", "1", "1", "-", "100"},
    {"200", "200", "1", "ユーロ/円", "1", "0", "0", "201", "-"},
    {"201", "200", "2", "ユーロ/円", "3", "1", "0", "-", "200"},
};

// What the frame was asked to open: the dialog screen and the link block it was handed.
struct OpenedDialog {
    std::string screenNo;
    int32_t mode = 0;
    // Stay -1 when the form found no screen point for the clicked cell.
    int32_t x = -1, y = -1;
    std::string cOrderId = {}, currencyPair = {}, detailKind = {};
};

// Opens the form on the simulated broker and stands in for the frame that would show its dialogs:
// an open-dialog message is recorded in dialogs_ instead. A test usually loads relay orders, opens
// the list, scripts the next answers, acts through mouse and keys, and then compares grid cells or
// recorded dialogs.
class RelayOrderListTest : public kxtest::ScreenOnBrokerTest {
protected:
    void SetUp() override {
        kxtest::ScreenOnBrokerTest::SetUp();
        MasterManager()->LoadUserCurrency();
        binding_ = std::make_unique<platform::ui::MessageWindowBinding>(
            &frame_, [this](platform::Message& m) {
                if (m.message == kOpenDialogMessage) {
                    const auto* info = reinterpret_cast<const KXOpenDialogInfo*>(m.lParam);
                    OpenedDialog shown{info->screenNo, info->mode, info->x, info->y};
                    // The block is copied inside the handler because the form keeps it in the link
                    // store only while its open call runs; after that the pointer is no longer
                    // valid.
                    void* item = nullptr;
                    DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", item);
                    if (const auto* block = static_cast<const CLinkOrderInfo*>(item)) {
                        shown.cOrderId = block->cOrderId;
                        shown.currencyPair = block->currencyPair;
                        shown.detailKind = block->spareText3;
                    }
                    dialogs_.push_back(shown);
                }
                // Messages of other kinds get the same answer and are not recorded.
                return platform::MessageResult(0);
            });
    }
    // The binding goes last, so a message sent to the frame while the base class closes down still
    // finds its handler.
    void TearDown() override {
        kxtest::ScreenOnBrokerTest::TearDown();
        binding_.reset();
    }
    // The next relay-list answers of the gateway, one list of rows per answer.
    void AnswerRelays(const std::vector<std::vector<Relay>>& answers) {
        // Each inner list becomes one complete reply, with totalCount equal to its number of rows,
        // and the replies form an array under the path. An empty inner list is a valid answer with
        // no orders.
        std::string replies;
        for (const auto& rows : answers) {
            std::string list;
            for (const Relay& r : rows)
                list += (list.empty() ? "" : ",") + RowJson(r);
            replies += (replies.empty() ? "" : ",") +
                       std::string(R"({"status":"OK","body":{"pageSize":"1000","pageNo":"0",)") +
                       R"("totalCount":")" + std::to_string(rows.size()) + R"(","orderList":[)" +
                       list + "]}}";
        }
        Script(std::string(R"({"replies":{")") + kRelayPath + R"(":[)" + replies + "]}}");
    }
    // The manager's relay orders as at start-up.
    void LoadRelays(const std::vector<Relay>& rows) {
        // Scripts one answer and makes one request for it. The ASSERT leaves only this helper when
        // it fails, which is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
        AnswerRelays({rows});
        OrderInfoManager()->RequestRelayOrderInfo(false, "0");
        ASSERT_EQ(rows.size(), OrderInfoManager()->RelayOrders().size());
    }
    // Relay orders and link items must be in place before this call, since the form reads them
    // while it opens. The frame is a little larger than the form's 900 by 300 template, so the
    // cells the tests click are in view.
    Scr3010Form& OpenList() {
        Scr3010Form* form = Open<Scr3010Form>();
        frame_.resize(920, 320);
        form->resize(920, 320);
        frame_.show();
        Settle();
        return *form;
    }
    // Valid between OpenList and Close; the cast relies on the open screen being this form.
    Scr3010Form& Form() const { return *static_cast<Scr3010Form*>(form_.get()); }
    std::string Cell(uint32_t row, uint32_t col) const {
        return Form().Grid()->GetCellValue(row, col);
    }
    // The order numbers of the shown records, top down.
    std::vector<std::string> Shown() const {
        std::vector<std::string> ids;
        // Steps by two because a record takes two rows, and stops at the first empty order number,
        // where the filler rows begin.
        for (int r = 0; r + 1 < Form().Grid()->GetBodyRows(); r += 2) {
            const std::string id = Cell(static_cast<uint32_t>(r), kColOrderNo);
            if (id.empty())
                break;
            ids.push_back(id);
        }
        return ids;
    }
    // Searches with the button; the list changes when the manager has read the list again.
    void ClickSearch() {
        // The count is taken before the click, so a refill that comes at once is noticed too. An
        // answer has to be scripted beforehand; without a refill the wait fails after ten seconds.
        const int32_t before = Form().RefillCount();
        kxtest::MouseClick(Form().SearchButton(), Form().SearchButton()->rect().center());
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Form().RefillCount() > before; }, 10000));
    }
    // Chooses an entry by keys, as a user would, from whatever entry is current. For index 2 of
    // three entries: one Down, three Ups, which end at index 0, then two Downs.
    static void Pick(QComboBox* combo, int index) {
        combo->setFocus();
        kxtest::KeyClick(combo, Qt::Key_Down);
        for (int i = combo->count(); i > 0; --i)
            kxtest::KeyClick(combo, Qt::Key_Up);
        for (int i = 0; i < index; ++i)
            kxtest::KeyClick(combo, Qt::Key_Down);
        ASSERT_EQ(index, combo->currentIndex());
    }
    void ClickCell(int bodyRow, int col, Qt::MouseButton button = Qt::LeftButton) {
        CKXGrid& grid = *Form().Grid();
        // cellRect counts the header rows and one leading column, so body row 2 is asked for as
        // the header rows plus 2, and column c as c + 1.
        const platform::grid::Rect r = grid.cellRect(grid.GetHeaderRows() + bodyRow, col + 1);
        kxtest::MouseClick(grid.viewport(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2),
                           button);
    }

    std::unique_ptr<platform::ui::MessageWindowBinding> binding_;
    std::vector<OpenedDialog> dialogs_;
};

TEST_F(RelayOrderListTest, OpenedForOneChainListsItWithoutARequest) {
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    // Counted after loading, so the request made by LoadRelays is not taken for one by the form.
    const size_t asked = Count(kRelayPath);
    // Has to be set before the form opens, because the form reads this link once, in its initial
    // update.
    DataLinkManager()->SetLinkDataItem(mainWindow_.handle(), "LINK_RELAYORDERID", "200", 1, 0);
    Scr3010Form& form = OpenList();
    EXPECT_EQ("200", form.RelayNoEdit()->text().toStdString());
    EXPECT_EQ((std::vector<std::string>{"200", "201"}), Shown());
    EXPECT_EQ(asked, Count(kRelayPath)) << "the manager's relay orders are shown as they are";
    // Two records need four rows, yet the grid keeps its first twenty.
    EXPECT_EQ(Scr3010Form::kInitialRows, form.Grid()->GetBodyRows());
}

// Guards the empty list opened from an If-Done leg: the broker named the leg's own id as its
// relay order number and its parent's id as the relay number of its rows.
TEST_F(RelayOrderListTest, AChainOpenedFromAnyOfItsOrdersListsEveryLegTheBrokerHolds) {
    // (request, body, composite types of the chain's orders)
    const struct {
        // The composite types tell afterwards which request an order came from: 1 and 2 belong to
        // the If-Done, 5, 6 and 7 to the If-Done-OCO, with none in common.
        const char* path;
        kxtest::MessageFields body;
        std::vector<std::string> composites;
    } chains[] = {
        {"order/neworder/NewOrderIfd",
         {{"productId", "SPOT_USD/JPY"},
          {"buySellType1", "3"},
          {"buySellType2", "1"},
          {"orderType1", "0"},
          {"orderType2", "0"},
          {"orderPrice1", "145.000"},
          {"orderPrice2", "155.000"},
          {"orderAmount1", "10000"},
          {"orderAmount2", "10000"},
          {"expirationType1", "2"},
          {"expirationType2", "2"}},
         {"1", "2"}},
        {"order/neworder/NewOrderIfdOco",
         {{"productId", "SPOT_USD/JPY"},
          {"orderAmount1", "10000"},
          {"orderAmount2", "10000"},
          {"buySellType", "3"},
          {"buySellTypeOco", "1"},
          {"orderType", "0"},
          {"orderPrice", "146.000"},
          {"expirationType1", "2"},
          {"orderPriceOco1", "155.000"},
          {"triggerPriceOco2", "145.000"},
          {"expirationType2", "2"}},
         {"5", "6", "7"}},
    };
    // Places both chains through the broker itself, so the relay numbers checked below are the
    // broker's own and not scripted ones.
    for (const auto& chain : chains) {
        kxl::ErrorInfo error;
        const auto reply = VodavoZeverWnd()->request(kxtest::RequestMessage(chain.path, chain.body),
                                                     &error, false, false);
        ASSERT_TRUE(reply) << error.toString();
        ASSERT_EQ("OK", reply->header().getFieldValue("status")->toString()) << chain.path;
    }
    // Both lists are needed: the working orders give the numbers to open with and the composite
    // types, the relay orders are what the form shows.
    OrderInfoManager()->RequestOrderInfo(false, "0");
    OrderInfoManager()->RequestRelayOrderInfo(false, "0");
    // Two orders of the If-Done and three of the If-Done-OCO.
    ASSERT_EQ(5u, OrderInfoManager()->Orders().size());

    for (const auto& order : OrderInfoManager()->Orders()) {
        SCOPED_TRACE(order->cOrderId + " of type " + order->compositeType);
        const auto chain = std::find_if(std::begin(chains), std::end(chains), [&](const auto& c) {
            return std::count(c.composites.begin(), c.composites.end(), order->compositeType);
        });
        ASSERT_NE(std::end(chains), chain);
        // Reported without leaving the loop, so one order lacking its number does not hide the
        // result of the others.
        if (order->cRelayOrderId.empty() || order->cRelayOrderId == "-") {
            ADD_FAILURE() << "no relay order number";
            continue;
        }
        // As the order lists open it: the order's relay order number under LINK_RELAYORDERID.
        DataLinkManager()->SetLinkDataItem(mainWindow_.handle(), "LINK_RELAYORDERID",
                                           order->cRelayOrderId, 1, 0);
        OpenList();
        std::vector<std::string> types;
        // Looks each shown number up among the working orders, so it relies on the two lists
        // naming the same orders.
        for (const std::string& id : Shown())
            types.push_back(OrderInfoManager()->FindOrderInfo(id)->compositeType);
        // Sorted because the test is about which legs are listed, not their order.
        std::sort(types.begin(), types.end());
        EXPECT_EQ(chain->composites, types);
        // The next order needs a newly opened form; one already open would not read the changed
        // link.
        Close();
    }
}

// With two rows per record, the orders 100, 101, 102, 200 and 201 start at rows 0, 2, 4, 6 and 8.
TEST_F(RelayOrderListTest, RowsShowChildrenButtonsAndCodes) {
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    OpenList();
    ASSERT_EQ((std::vector<std::string>{"100", "101", "102", "200", "201"}), Shown());
    // Two children: the "詳細" button; one child: its number as plain text.
    EXPECT_EQ(kDetailText, Cell(0, kColChild));
    EXPECT_EQ("201", Cell(6, kColChild));
    // The settling legs get "表示"; the FIFO one shows "-" as new/settle and never does.
    EXPECT_EQ(kShowText, Cell(2, kColButtonFlag));
    EXPECT_EQ("", Cell(4, kColButtonFlag));
    EXPECT_EQ("-", Cell(4, kColNewSettle));
    EXPECT_EQ("決済", Cell(2, kColNewSettle));
    EXPECT_EQ(kShowText, Cell(8, kColButtonFlag));
    EXPECT_EQ("", Cell(0, kColButtonFlag)) << "a new order has nothing to settle";
    // Texts of the codes.
    EXPECT_EQ("100", Cell(0, kColRelayNo));
    // The gateway sent the product's name, 米ドル/円; the cell shows the pair's code text.
    EXPECT_EQ("USD/JPY", Cell(0, kColPair));
    EXPECT_EQ("買", Cell(0, kColSide));
    EXPECT_EQ("売", Cell(2, kColSide));
    // Sent as 150.5 and shown with three decimals.
    EXPECT_EQ("150.500", Cell(0, kColPrice));
    // Sent as 10000: the column counts in units of ten thousand.
    EXPECT_EQ("1", Cell(0, kColOrderAmount));
}

TEST_F(RelayOrderListTest, TheSideFilterKeepsItsCodeAtTheManagersRefill) {
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    Scr3010Form& form = OpenList();
    // Two answers for two searches. Both hold the full chains, so a shorter list can come only
    // from the form's filter.
    AnswerRelays({kChains, kChains});
    Pick(form.SideCombo(), 1);  // 買
    ASSERT_NO_FATAL_FAILURE(ClickSearch());
    // Parent 100 and leg 201 are the buy orders, from two different chains: the side filter works
    // on single records and does not keep chains together.
    EXPECT_EQ((std::vector<std::string>{"100", "201"}), Shown());
    EXPECT_EQ("3", form.Filter().buySellType);
    Pick(form.SideCombo(), 2);  // 売
    ASSERT_NO_FATAL_FAILURE(ClickSearch());
    EXPECT_EQ((std::vector<std::string>{"101", "102", "200"}), Shown());
    EXPECT_EQ("1", form.Filter().buySellType);
}

// Guards: after a filter the grid kept two rows for every relay record, the matching records on
// top and a long tail of empty rows below them.
TEST_F(RelayOrderListTest, AFilteredListHasTheRowsItShowsAndNoFewerThanItsFirst) {
    std::vector<Relay> many = kChains;
    // The rows below keep c_str() pointers into these strings. That is why the numbers are all
    // stored first and the rows built in a second loop: a growing vector would move its short
    // strings and leave earlier pointers dangling.
    static std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(std::to_string(300 + i));
    for (const std::string& id : ids)
        many.push_back({id.c_str(), id.c_str(), "1", "英ポンド/円", "3", "0", "0", "-", "-"});
    ASSERT_NO_FATAL_FAILURE(LoadRelays(many));
    Scr3010Form& form = OpenList();
    // Five chain orders and twelve single ones make 17 records of two rows, more than the first
    // twenty rows, so the grid has grown before the filter is applied.
    EXPECT_EQ(34, form.Grid()->GetBodyRows()) << "17 records";
    AnswerRelays({many});
    form.RelayNoEdit()->setFocus();
    // Types the number one digit at a time: for '1' the key is Key_0 + 1, with the character as
    // its text.
    for (char c : std::string("100"))
        kxtest::KeyClick(form.RelayNoEdit(), Qt::Key_0 + (c - '0'), Qt::NoModifier,
                         QString(QChar(c)));
    ASSERT_NO_FATAL_FAILURE(ClickSearch());
    EXPECT_EQ((std::vector<std::string>{"100", "101", "102"}), Shown());
    // Three records need six rows, so the grid shrinks from 34 back to its minimum of twenty.
    EXPECT_EQ(Scr3010Form::kInitialRows, form.Grid()->GetBodyRows());
}

TEST_F(RelayOrderListTest, NoRelayOrdersLeaveTheEmptyRows) {
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    // The list opens with five records, so the empty answer has to clear rows that were filled.
    Scr3010Form& form = OpenList();
    AnswerRelays({{}});
    ASSERT_NO_FATAL_FAILURE(ClickSearch());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Scr3010Form::kInitialRows, form.Grid()->GetBodyRows());
}

TEST_F(RelayOrderListTest, TheRelayNumberTakesTenDigitsAtMost) {
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    Scr3010Form& form = OpenList();
    form.RelayNoEdit()->setFocus();
    // The letter and the hyphen are refused one by one, which leaves 1 to 9 and 0 as the first ten
    // digits; the last four characters exceed the limit.
    for (char c : std::string("12a3-45678901234"))
        kxtest::KeyClick(form.RelayNoEdit(), 0, Qt::NoModifier, QString(QChar(c)));
    EXPECT_EQ("1234567890", form.RelayNoEdit()->text().toStdString());
}

TEST_F(RelayOrderListTest, TheDetailButtonOpensTheOrderDetailWithEveryChild) {
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    OpenList();
    // Row 0 is order 100, whose two children give the button rather than a number.
    ClickCell(0, kColChild);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !dialogs_.empty(); }, 5000));
    EXPECT_EQ("3017", dialogs_[0].screenNo);
    EXPECT_EQ(1, dialogs_[0].mode);
    // The children in record order, with a comma after the last one too.
    EXPECT_EQ("101,102,", dialogs_[0].detailKind);
    // A real point shows that the dialog was asked to open at the clicked cell.
    EXPECT_NE(-1, dialogs_[0].x);

    // Row 2 is order 101, a settling leg that is not FIFO.
    ClickCell(2, kColCounterpart);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogs_.size() == 2; }, 5000));
    EXPECT_EQ("3013", dialogs_[1].screenNo);
    EXPECT_EQ("101", dialogs_[1].cOrderId);
    EXPECT_EQ("USD/JPY", dialogs_[1].currencyPair);

    ClickCell(4, kColCounterpart);  // the FIFO leg has no button
    // Gives a wrongly sent open message time to arrive before the dialogs are counted.
    Settle();
    EXPECT_EQ(2u, dialogs_.size());
    // Starts as a non-null value, so the null expected below must have been written by the lookup
    // and shows that the block was taken out of the store again.
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", left);
    EXPECT_EQ(nullptr, left);
}

// Guards: the pair handed to the order screen was left in the link store after the open call.
TEST_F(RelayOrderListTest, DoubleClickingAPairHandsItOverOnlyWhileTheScreenOpens) {
    // The double-click opens nothing unless this setting is on, and the number given here is the
    // screen it opens.
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2001);
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    Scr3010Form& form = OpenList();
    CKXGrid& grid = *form.Grid();
    // Body row 6 is the first row of order 200, the euro chain.
    const platform::grid::Rect cell = grid.cellRect(grid.GetHeaderRows() + 6, kColPair + 1);
    kxtest::MouseDoubleClick(grid.viewport(),
                             QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 5000));
    EXPECT_EQ("2001", opened_[0].screenNo);
    // The base fixture records what the link store held while the screen was being opened; the
    // check below covers the time after.
    EXPECT_TRUE(opened_[0].currencyItem);
    EXPECT_EQ("EUR/JPY", opened_[0].pair);
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left);
    EXPECT_EQ(nullptr, left);
}

}  // namespace relayorderlisttest

namespace relayorderlisttest {

TEST_F(RelayOrderListTest, DrawsInBothThemes) {
    ASSERT_NO_FATAL_FAILURE(LoadRelays(kChains));
    // A new form is opened per theme, after the theme has been set, so it is drawn with that theme
    // from the start.
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        Scr3010Form& form = OpenList();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // The header panel in its theme colour.
        const QPoint panel = form.mapTo(&frame_, QPoint(630 - 20, 6));
        // Colour 18 is the one SetUpControls gives the panel. The point tested, 610, 6, lies on
        // the panel, which spans 3 to 623 across, and just above the search button, which begins
        // at 8.
        const platform::ui::ColorRef back = ThemeManager()->GetColor(18, theme);
        // The colour value keeps red in its lowest byte, then green, then blue, so it is taken
        // apart before the comparison.
        EXPECT_EQ(QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF).name(),
                  shot.pixelColor(panel).name());
        // Saves the picture only when the environment names a directory; the test's result does
        // not depend on it.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/relay-orders-theme%2.png").arg(dir).arg(theme));
        Close();
        frame_.hide();
    }
    // The theme manager is shared by the whole process, so theme 0 is put back for the tests that
    // run after this one.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace relayorderlisttest
