// The order inquiry list against the simulated broker: the request its controls make, the pages
// of a long result, the new/settle filter and FIFO orders, market prices, the order groups, the
// buttons and what they open, a refused date range and searches that overlap.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QJsonArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "InquiryOrderRows.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/reply/ReplyStatus.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3005Form.h"
#include "kxtest/BridgeTimeout.h"
#include "kxtest/Messages.h"
#include "kxtest/ScreenOnBroker.h"
#include "kxtest/WindowInput.h"
#include "platform/ui/Window.h"
#include "varenda-tradeagent/CommonGwVodavoZever.h"

namespace orderinquirytest {

using namespace inquiryorders;
// Serves both as the key under which replies are scripted and as the path whose requests are
// counted, so a script and its count always concern the same call.
constexpr const char* kOrderListPath = "reference/GetOrderList";

// What the form had lent out at the moment it asked for a dialog. The values are copied because
// the order block is gone from the link store once the call is over.
struct OpenedDialog {
    std::string screenNo;
    int32_t mode = 0;
    // These stay empty when no order block was in the link store at that moment.
    std::string cOrderId = {}, currencyPair = {}, orderAmount = {};
};

// One order row as the gateway sends it; fields not given are those of a working USD/JPY buy.
std::string OrderJson(const std::vector<std::pair<std::string, std::string>>& fields) {
    // Every field has a default here, and the caller's values are written over them below. A new
    // field must be added to this table before a test can set it.
    std::vector<std::pair<std::string, std::string>> all = {{"cOrderId", ""},
                                                            {"orderStatusType", "0"},
                                                            {"cancelReasonType", ""},
                                                            {"compositeType", "0"},
                                                            {"productId", "SPOT_USD/JPY"},
                                                            {"currencyPair", "USD/JPY"},
                                                            {"buySellType", "3"},
                                                            {"isCloseOrder", "0"},
                                                            {"isFifo", "0"},
                                                            {"orderType", "0"},
                                                            {"orderPrice", "150.5"},
                                                            {"orderAmount", "10000"},
                                                            {"trailStatusType", "0"},
                                                            {"trailType", ""},
                                                            {"trailStartPrice", "0"},
                                                            {"trailDistance", "0"},
                                                            {"triggerPrice", "0"},
                                                            {"expirationType", "2"},
                                                            {"expirationDatetime", ""},
                                                            {"executionPrice", "0"},
                                                            {"executionAmount", "0"},
                                                            {"orderDatetime", "20261215093000"},
                                                            {"parentOrderId", "-"},
                                                            {"ocoOrderId", "-"},
                                                            {"specialExecutionOrderType", "0"},
                                                            {"cRelayOrderId", "-"}};
    for (const auto& [name, value] : fields) {
        for (auto& field : all) {
            // A name that matches no default is dropped without a message, so a misspelt field
            // leaves the default in the row.
            if (field.first == name)
                field.second = value;
        }
    }
    std::string json;
    // Joins the pairs as "name":"value" with commas between them, every value as a string. Nothing
    // is escaped, so a value must not hold a quote or a backslash.
    for (const auto& [name, value] : all)
        json += (json.empty() ? "" : ",") + ("\"" + name + "\":\"" + value + "\"");
    return "{" + json + "}";
}

// Opens the form on the simulated broker and records the dialogs it asks its frame for. Tests
// script or add their orders first, then open the form, since it searches as it opens.
class OrderInquiryTest : public kxtest::ScreenOnBrokerTest {
protected:
    // The base class sets up first, and the user's currencies are loaded before any form opens.
    // The binding then listens on the frame for the form's open-dialog message.
    void SetUp() override {
        kxtest::ScreenOnBrokerTest::SetUp();
        MasterManager()->LoadUserCurrency();
        binding_ = std::make_unique<platform::ui::MessageWindowBinding>(
            &frame_, [this](platform::Message& m) {
                if (m.message == kOpenDialogMessage) {
                    // The message carries only a pointer, so what the test needs is copied inside
                    // the handler.
                    const auto* info = reinterpret_cast<const KXOpenDialogInfo*>(m.lParam);
                    OpenedDialog shown{info->screenNo, info->mode};
                    void* item = nullptr;
                    // Read here and not later in the test: the order block can be seen only while
                    // the form's call is still running.
                    DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", item);
                    if (const auto* block = static_cast<const CLinkOrderInfo*>(item)) {
                        shown.cOrderId = block->cOrderId;
                        shown.currencyPair = block->currencyPair;
                        shown.orderAmount = block->orderAmount;
                    }
                    dialogs_.push_back(shown);
                }
                return platform::MessageResult(0);
            });
    }
    // The base tears down while the binding still listens. The binding's handler captures this
    // fixture and is attached to the frame, so it is released before either goes.
    void TearDown() override {
        kxtest::ScreenOnBrokerTest::TearDown();
        binding_.reset();
    }
    // The fill count rises only when a search's result is shown, so on return the opening search
    // is complete, all its pages included. The check is an EXPECT because ASSERT cannot be used in
    // a function that returns a value; after a timeout the test goes on.
    Scr3005Form& OpenAndWait() {
        Scr3005Form* form = Open<Scr3005Form>();
        frame_.resize(1140, 500);
        form->resize(1140, 500);
        frame_.show();
        EXPECT_TRUE(kxtest::PumpUntil([&] { return form->FillCount() > 0; }, 15000));
        return *form;
    }
    // Valid only while a form is open, and only for this form type, as the cast is unchecked.
    Scr3005Form& Form() const { return *static_cast<Scr3005Form*>(form_.get()); }
    // Creates the orders at the broker itself, so paging is the broker's own. A failure ends only
    // this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void AddOrders(int count) {
        std::string failure;
        broker_->Admin(
            "bulk",
            R"({"loginId": "tr01", "kind": "orders", "count": )" + std::to_string(count) + "}",
            &failure);
        ASSERT_EQ("", failure);
    }
    // Scripts a single page 0 whose total equals the number of orders given. With fewer than 1000
    // orders that page is the whole result, and the search ends after one request.
    void Answer(const std::vector<std::string>& orders) {
        std::string list;
        for (const std::string& order : orders)
            list += (list.empty() ? "" : ",") + order;
        Script(std::string(R"({"replies":{")") + kOrderListPath +
               R"(":[{"status":"OK","body":{"pageSize":"1000","pageNo":"0","totalCount":")" +
               std::to_string(orders.size()) + R"(","orderList":[)" + list + "]}}]}}");
    }
    // Chooses an entry by keyboard, as a user would. Unlike setCurrentIndex(), key presses also
    // make the combo emit activated(). With 4 entries and index 2 it sends one Down, four Ups to
    // reach the top, then two Downs.
    static void Pick(QComboBox* combo, int index) {
        combo->setFocus();
        kxtest::KeyClick(combo, Qt::Key_Down);
        // As many Ups as there are entries reach the first one from any position; the surplus ones
        // have no effect there.
        for (int i = combo->count(); i > 0; --i)
            kxtest::KeyClick(combo, Qt::Key_Up);
        for (int i = 0; i < index; ++i)
            kxtest::KeyClick(combo, Qt::Key_Down);
        ASSERT_EQ(index, combo->currentIndex());
    }
    // For searches that are expected to fill the list. The count is read before the click so that
    // even an immediate fill is noticed. A refused search would run into the timeout here.
    void ClickSearch() {
        const int32_t before = Form().FillCount();
        kxtest::MouseClick(Form().SearchButton(), Form().SearchButton()->rect().center());
        ASSERT_TRUE(kxtest::PumpUntil([&] { return Form().FillCount() > before; }, 15000));
    }
    // The row is a body row, and each order takes two of them: the order at index n has rows 2n
    // and 2n + 1, so the third order is at rows 4 and 5.
    std::string Cell(uint32_t row, uint32_t col) const {
        return Form().Grid()->GetCellValue(row, col);
    }
    // The ids in display order; twice an id's index is its order's first body row.
    std::vector<std::string> Shown() const {
        std::vector<std::string> ids;
        for (const COrderInfo* order : Form().Displayed())
            ids.push_back(order->cOrderId);
        return ids;
    }
    // cellRect() counts the header rows and one leading column as well, hence both offsets. The
    // click goes to the middle of the cell, on the viewport, which is the widget that receives the
    // grid's mouse events.
    void ClickCell(int bodyRow, int col) {
        CKXGrid& grid = *Form().Grid();
        const platform::grid::Rect r = grid.cellRect(grid.GetHeaderRows() + bodyRow, col + 1);
        kxtest::MouseClick(grid.viewport(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    static std::string StateSent(const QJsonObject& body) {
        const QJsonArray states = body["orderStatusTypeList"].toArray();
        if (states.isEmpty())
            return "<none>";
        const QJsonValue first = states.first();
        return (first.isObject() ? first.toObject()["orderStatusType"].toString()
                                 : first.toString())
            .toStdString();
    }

    std::unique_ptr<platform::ui::MessageWindowBinding> binding_;
    // In order of arrival; tests index into it and also check that it has not grown.
    std::vector<OpenedDialog> dialogs_;
};

TEST_F(OrderInquiryTest, TheEmptyStateAsksForEveryStateAndChosenFiltersAreSent) {
    Scr3005Form& form = OpenAndWait();
    std::vector<QJsonObject> sent = Bodies(kOrderListPath);
    // Opening must send exactly one request, so setting up the controls may not start a search of
    // its own.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("99", StateSent(sent[0]));
    EXPECT_EQ(FrontDate(), sent[0]["fromOrderYmdDate"].toString().toStdString());
    EXPECT_EQ(FrontDate(), sent[0]["toOrderYmdDate"].toString().toStdString());
    EXPECT_TRUE(sent[0]["productId"].toString().isEmpty());
    EXPECT_TRUE(sent[0]["buySellType"].toString().isEmpty());

    Pick(form.StateCombo(), 2);  // 有効
    Pick(form.SideCombo(), 2);   // 売
    const int usd = form.PairCombo()->findData(QString("USD/JPY"));
    // findData() gives -1 for a pair that is not in the list, and 0 is the combo's first entry;
    // neither would test a chosen pair.
    ASSERT_GT(usd, 0);
    Pick(form.PairCombo(), usd);
    ASSERT_NO_FATAL_FAILURE(ClickSearch());
    // Bodies() returns the requests from the start of the test, so the opening search is still at
    // index 0 and the button's at 1.
    sent = Bodies(kOrderListPath);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("0", StateSent(sent[1]));
    EXPECT_EQ("1", sent[1]["buySellType"].toString().toStdString());
    EXPECT_EQ("SPOT_USD/JPY", sent[1]["productId"].toString().toStdString());
}

TEST_F(OrderInquiryTest, TwoThousandFiveHundredOrdersComeInThreePages) {
    ASSERT_NO_FATAL_FAILURE(AddOrders(2500));
    Scr3005Form& form = OpenAndWait();
    const std::vector<QJsonObject> sent = Bodies(kOrderListPath);
    // The list is filled only after the last page, so by now every request has gone. Page numbers
    // start at 0: the three requests carry "0", "1" and "2".
    ASSERT_EQ(3u, sent.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::to_string(i),
                  sent[static_cast<size_t>(i)]["pageNo"].toString().toStdString());
        EXPECT_EQ("99", StateSent(sent[static_cast<size_t>(i)])) << "the next pages ask the same";
    }
    EXPECT_EQ(2500u, form.Displayed().size());
    // Two grid rows for each of the 2500 orders.
    EXPECT_EQ(5000, form.Grid()->GetBodyRows());
}

TEST_F(OrderInquiryTest, FifoOrdersStayThroughTheNewSettleFilter) {
    // Orders 1 and 2 are both settling orders and differ only in the FIFO flag, so that flag alone
    // decides which one the filter keeps.
    Answer({OrderJson({{"cOrderId", "1"}, {"isCloseOrder", "1"}, {"isFifo", "1"}}),
            OrderJson({{"cOrderId", "2"}, {"isCloseOrder", "1"}}),
            OrderJson({{"cOrderId", "4"}, {"isCloseOrder", "0"}})});
    OpenAndWait();
    EXPECT_EQ((std::vector<std::string>{"1", "2", "4"}), Shown());
    EXPECT_EQ("-", Cell(0, kColNewSettle)) << "a FIFO order settles by rule";
    // Order 4 is third, so its rows are 4 and 5. The price "150.5" is shown with the three
    // decimals of USD/JPY.
    EXPECT_EQ("150.500", Cell(4, kColPrice));
    // The amount of 10000 is shown as 1, so one trading unit is 10000 here.
    EXPECT_EQ("1", Cell(5, kColPrice)) << "ordered trading units";

    // "新規": the settling order goes, the FIFO one stays.
    Answer({OrderJson({{"cOrderId", "1"}, {"isCloseOrder", "1"}, {"isFifo", "1"}}),
            OrderJson({{"cOrderId", "2"}, {"isCloseOrder", "1"}}),
            OrderJson({{"cOrderId", "4"}, {"isCloseOrder", "0"}})});
    Pick(Form().NewSettleCombo(), 2);
    ASSERT_NO_FATAL_FAILURE(ClickSearch());
    // The server sent all three orders again; the form itself dropped order 2.
    EXPECT_EQ((std::vector<std::string>{"1", "4"}), Shown());
}

// Guards: a market order showed "0.000" as its price. The broker sends a market order as
// orderType "2" (成行 in the code table) with orderPrice "0", a stop order as "1" (逆指値) with
// only its trigger price. Orders placed at the broker as the order entry screen places them.
TEST_F(OrderInquiryTest, OrdersWithoutAPriceOfTheirOwnShowADash) {
    struct Case {
        const char* name;
        kxtest::MessageFields fields;
        std::string price, trigger;
        bool executed;
    };
    const Case cases[] = {
        {"limit",
         {{"orderType", "0"}, {"orderPrice", "145.000"}, {"expirationType", "2"}},
         "145.000",
         "-",
         false},
        {"stop",
         {{"orderType", "1"}, {"triggerPrice", "155.000"}, {"expirationType", "2"}},
         "-",
         "155.000",
         false},
        {"market", {{"orderType", "2"}}, "-", "-", true},
    };
    std::vector<std::string> ids;
    for (const Case& c : cases) {
        // The case's fields are appended and do not replace these, so the two lists must not share
        // a name.
        kxtest::MessageFields fields = {
            {"productId", "SPOT_USD/JPY"}, {"buySellType", "3"}, {"orderAmount", "10000"}};
        fields.insert(fields.end(), c.fields.begin(), c.fields.end());
        kxl::ErrorInfo error;
        const auto reply = VodavoZeverWnd()->request(
            kxtest::RequestMessage("order/neworder/NewOrderSingle", fields), &error, false, false);
        // No reply at all is told apart from a reply that refuses the order: the latter has no
        // cOrderId, and its status and error text are printed by the assertion further down.
        ASSERT_TRUE(reply) << c.name << ": " << error.toString();
        ids.push_back(GetStringValue(reply, "cOrderId", true));
        std::string status, code, text;
        GetMessageStatusAndErrorInfoAndClientMessageId(reply, status, code, text, "");
        ASSERT_FALSE(ids.back().empty()) << c.name << ": " << status << " " << code << " " << text;
    }
    // The form opens only after the orders are placed, so that its opening search already finds
    // them.
    OpenAndWait();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::vector<std::string> shown = Shown();
        // The test does not rely on the order in which the broker lists them. Each order is found
        // by its id, and index 1, for example, gives row 2.
        const auto at = std::find(shown.begin(), shown.end(), ids[i]);
        ASSERT_NE(shown.end(), at);
        const auto row = static_cast<uint32_t>((at - shown.begin()) * 2);
        EXPECT_EQ(c.price, Cell(row, kColPrice));
        EXPECT_EQ(c.trigger, Cell(row, kColTrigger));
        EXPECT_EQ("1", Cell(row + 1, kColPrice)) << "ordered trading units";
        // An order without an execution shows "-" in this column. Only the market order is
        // expected to have been executed by the time the list is read.
        EXPECT_EQ(c.executed, Cell(row, kColExecution) != "-") << Cell(row, kColExecution);
    }
}

// Guards: a reply without a page number, or with "0" on every page, made the list ask for page 1
// for ever (a request every 0.6 s until closed) and add each reply's rows again; a search that
// got no reply showed the error table's text instead of the list's. The broker's own 1,500
// orders, its replies edited as such a peer sends them, then a reply too late for the agent.
TEST_F(OrderInquiryTest, APagingThatMakesNoProgressOrNoReplyEndsWithTheListsText) {
    ASSERT_NO_FATAL_FAILURE(AddOrders(1500));
    struct Case {
        const char* entry;  // the gateway script's entry for every order-list request
        std::size_t requests;
        std::size_t shown;
        std::vector<std::string> boxes;
    };
    const std::string noLatest = "最新の情報を取得できませんでした。";
    // Without a page number the search still gets through both pages and shows all 1500 orders.
    // With "0" on every page it stops after the second reply, shows nothing and reports it. The
    // last case gets no reply in time, so no second page is asked for.
    const Case cases[] = {
        {R"({"simulate": true, "edit": {"pageNo": null}})", 2, 1500, {}},
        {R"({"simulate": true, "edit": {"pageNo": "0"}})", 2, 0, {noLatest}},
        {R"({"simulate": true, "delay_ms": 4000})", 1, 0, {noLatest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Picks out the late reply by its single request. Its delay of 4 seconds is longer than
        // the 2.4 the agent then waits. The case stands last, so the shortened time does not touch
        // the others.
        if (c.requests == 1) {
            // The agent gives up on a request after 60 units: 2.4 seconds at 40 ms a unit.
            ASSERT_TRUE(kxtest::SetBridgeTimeoutUnit(std::chrono::milliseconds(40)));
        }
        Script(std::string(R"({"replies":{")") + kOrderListPath + R"(":[)" + c.entry + "]}}");
        // Requests and message boxes add up over the cases, so each case is measured from its own
        // starting counts.
        const std::size_t before = Count(kOrderListPath);
        const std::size_t boxesBefore = Boxes().size();
        Scr3005Form* form = Open<Scr3005Form>();
        frame_.show();
        // A search ends either with a filled list or with a message box, and the cases cover both,
        // so either one ends the wait.
        ASSERT_TRUE(kxtest::PumpUntil(
            [&] { return form->FillCount() > 0 || Boxes().size() > boxesBefore; }, 15000))
            << "requests: " << Count(kOrderListPath) - before;
        Settle(1500);  // room for a request that should not go
        EXPECT_EQ(c.requests, Count(kOrderListPath) - before);
        EXPECT_EQ(c.shown, form->Displayed().size()) << "no page's rows twice";
        // Kept in one variable because both iterators below must come from the same vector.
        const std::vector<std::string> boxes = Boxes();
        EXPECT_EQ(c.boxes,
                  std::vector<std::string>(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                                           boxes.end()));
        Close();
        frame_.hide();
    }
}

TEST_F(OrderInquiryTest, CompositeOrdersStandTogetherAndEachOnce) {
    Answer({OrderJson({{"cOrderId", "16"},
                       {"compositeType", "6"},
                       {"parentOrderId", "15"},
                       {"isCloseOrder", "1"},
                       {"buySellType", "1"}}),
            OrderJson({{"cOrderId", "10"}}),
            OrderJson({{"cOrderId", "15"}, {"compositeType", "5"}, {"cRelayOrderId", "15"}}),
            OrderJson({{"cOrderId", "21"}, {"compositeType", "4"}, {"ocoOrderId", "20"}}),
            OrderJson({{"cOrderId", "20"}, {"compositeType", "3"}, {"ocoOrderId", "21"}})});
    // They arrive as 16, 10, 15, 21, 20. Order 16 names 15 as its parent, so both stand where 16
    // came, with 15 first; 20 heads its OCO pair although it came after 21.
    OpenAndWait();
    // The If-Done-OCO's first order with the one leg that came, each once; the OCO head first.
    EXPECT_EQ((std::vector<std::string>{"15", "16", "10", "20", "21"}), Shown());
    EXPECT_EQ("IFDOCO", Cell(0, kColMethod));
    // Row 6 is the first row of the fourth order shown.
    EXPECT_EQ("20", Cell(6, kColOrderNo));
    // Buttons: the history always; the relay orders for the working first order; the
    // counterpart contracts not for a working second-stage order.
    EXPECT_EQ(kShowText, Cell(0, kColHistory));
    EXPECT_EQ(kShowText, Cell(0, kColRelay));
    EXPECT_EQ("15", Cell(0, kColRelayId));
    // Row 4 is order 10, a plain order whose relay id is "-", so it gets no relay button.
    EXPECT_EQ("", Cell(4, kColRelay));
    // Row 2 is order 16: it is a settling order, but still working and in the second stage.
    EXPECT_EQ("", Cell(2, kColCounterpartFlag));
}

TEST_F(OrderInquiryTest, ButtonsOpenTheirScreensWithTheOrder) {
    // Order 30 is an executed settling order and has contracts to show. Orders 31 and 32 form a
    // relay pair under the number 31, and 31 is a new order.
    Answer({OrderJson({{"cOrderId", "30"},
                       {"isCloseOrder", "1"},
                       {"orderStatusType", "3"},
                       {"executionAmount", "20000"}}),
            OrderJson({{"cOrderId", "31"}, {"compositeType", "1"}, {"cRelayOrderId", "31"}}),
            OrderJson({{"cOrderId", "32"},
                       {"compositeType", "2"},
                       {"parentOrderId", "31"},
                       {"cRelayOrderId", "31"}})});
    OpenAndWait();
    ASSERT_EQ(kShowText, Cell(0, kColCounterpartFlag));
    ClickCell(0, kColCounterpart);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogs_.size() == 1; }, 5000));
    EXPECT_EQ("3013", dialogs_[0].screenNo);
    EXPECT_EQ(1, dialogs_[0].mode);
    EXPECT_EQ("30", dialogs_[0].cOrderId);
    EXPECT_EQ("USD/JPY", dialogs_[0].currencyPair);
    // The order block carries the amount in trading units, 10000 / 10000 = 1, and not the executed
    // 20000.
    EXPECT_EQ("1", dialogs_[0].orderAmount);

    ClickCell(2, kColHistory);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return dialogs_.size() == 2; }, 5000));
    EXPECT_EQ("3016", dialogs_[1].screenNo);
    EXPECT_EQ(3, dialogs_[1].mode);
    EXPECT_EQ("31", dialogs_[1].cOrderId);

    ClickCell(2, kColRelay);
    // The relay list shows up among the opened screens, not through the dialog message that the
    // two buttons before it use.
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 5000));
    EXPECT_EQ("3010", opened_[0].screenNo);
    EXPECT_EQ("31", opened_[0].relayOrderId);
    // A relay list that was open already does not read the number; it is withdrawn after the
    // call all the same, so a relay list opened later from the menu is not filtered by it.
    openedScreensTakeRelayOrderId_ = false;
    ClickCell(2, kColRelay);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return opened_.size() == 2; }, 5000));
    // Starts with a text that the store would not return, so the empty string below must come from
    // the read itself.
    std::string relay = "none read";
    DataLinkManager()->GetLinkDataItem("LINK_RELAYORDERID", relay);
    EXPECT_EQ("", relay);

    ClickCell(2, kColCounterpart);  // a new order: no contracts to show
    Settle();
    // Nothing is expected to happen, so there is no event to wait for: the time to settle passes
    // first, then the count must be unchanged.
    EXPECT_EQ(2u, dialogs_.size());
    // Starts as a non-null marker, so the check passes only if the read itself sets it to null.
    // The pointer is never followed.
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", left);
    EXPECT_EQ(nullptr, left);
}

TEST_F(OrderInquiryTest, AFromDateAfterToIsRefusedWithoutARequest) {
    Scr3005Form& form = OpenAndWait();
    form.FromPicker()->setFocus();
    // Both pickers open on the same date, so one step up is enough to put the from date after the
    // to date.
    kxtest::KeyClick(form.FromPicker(), Qt::Key_Up);
    const size_t before = Count(kOrderListPath);
    // Clicked directly, since ClickSearch() waits for a fill that a refused search never makes.
    kxtest::MouseClick(form.SearchButton(), form.SearchButton()->rect().center());
    Settle();
    EXPECT_EQ(before, Count(kOrderListPath));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(MasterManager()->GetErrorMessage("0016"), Boxes()[0]);
}

// Guards: a search started while an older one was still paging got the older one's pages mixed
// into its list.
TEST_F(OrderInquiryTest, ANewSearchDropsTheOlderOneStillPaging) {
    // Enough orders for several pages, so the opening search still has pages to ask for when the
    // next one starts.
    ASSERT_NO_FATAL_FAILURE(AddOrders(2500));
    Scr3005Form* form = Open<Scr3005Form>();
    frame_.show();
    // Waits only until the first request is out. OpenAndWait() would let the older search finish,
    // and nothing would overlap.
    ASSERT_TRUE(WaitForRequests(kOrderListPath, 1));
    Pick(form->StateCombo(), 3);  // 取消済: the broker has none
    kxtest::MouseClick(form->SearchButton(), form->SearchButton()->rect().center());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form->FillCount() > 0; }, 15000));
    // Gives late pages of the older search time to arrive; without this the checks could pass
    // before they do any harm.
    Settle(1500);
    // A count of 2 would mean that both searches reached the grid. The empty list below shows that
    // the one fill came from the newer search, as the older one has 2500 orders.
    EXPECT_EQ(1, form->FillCount()) << "the older search never filled the list";
    EXPECT_TRUE(form->Displayed().empty());
}

// Guards: the pair handed to the order screen was left in the link store after the open call.
TEST_F(OrderInquiryTest, DoubleClickingAPairHandsItOverOnlyWhileTheScreenOpens) {
    // Sets the user's double-click setting to screen 2001, the number expected at the opening
    // below.
    LoginInfoManager()->SetCurrencyDblClickOrderScreen(true, 2001);
    // The product id keeps its USD/JPY default, so the EUR/JPY expected below can only come from
    // the currencyPair field.
    Answer({OrderJson({{"cOrderId", "40"}, {"currencyPair", "EUR/JPY"}})});
    Scr3005Form& form = OpenAndWait();
    CKXGrid& grid = *form.Grid();
    const platform::grid::Rect cell = grid.cellRect(grid.GetHeaderRows(), kColPair + 1);
    kxtest::MouseDoubleClick(grid.viewport(),
                             QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 5000));
    EXPECT_EQ("2001", opened_[0].screenNo);
    // Recorded while the screen was being opened; the read further down then shows that the item
    // is gone again.
    EXPECT_TRUE(opened_[0].currencyItem);
    EXPECT_EQ("EUR/JPY", opened_[0].pair);
    void* left = reinterpret_cast<void*>(1);
    DataLinkManager()->GetLinkDataItemPtr("LINK_CURRENCY_INFO", left);
    EXPECT_EQ(nullptr, left);
}

}  // namespace orderinquirytest

namespace orderinquirytest {

TEST_F(OrderInquiryTest, DrawsInBothThemes) {
    for (const int32_t theme : {0, 1}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        // Both theme and images are changed before the form is opened, so it is built and drawn in
        // that theme from the start.
        ThemeManager()->ChangeTheme(theme);
        ThemeManager()->ChangeThemeImage(theme);
        // The rows cover a composite group with settling legs, stop orders, an executed order and
        // a pair other than USD/JPY, so that the picture shows varied cells.
        Answer({OrderJson({{"cOrderId", "15"}, {"compositeType", "5"}, {"cRelayOrderId", "15"}}),
                OrderJson({{"cOrderId", "16"},
                           {"compositeType", "6"},
                           {"parentOrderId", "15"},
                           {"isCloseOrder", "1"},
                           {"buySellType", "1"},
                           {"orderType", "1"}}),
                OrderJson({{"cOrderId", "17"},
                           {"compositeType", "7"},
                           {"parentOrderId", "15"},
                           {"isCloseOrder", "1"},
                           {"buySellType", "1"},
                           {"triggerPrice", "149.5"},
                           {"orderType", "1"}}),
                OrderJson({{"cOrderId", "30"},
                           {"isCloseOrder", "1"},
                           {"orderStatusType", "3"},
                           {"executionAmount", "20000"},
                           {"executionPrice", "150.25"},
                           {"currencyPair", "EUR/USD"},
                           {"orderPrice", "1.1"}})});
        Scr3005Form& form = OpenAndWait();
        Settle(200);
        const QImage shot = frame_.grab().toImage();
        // The point is given in the form's coordinates and mapped to the frame, because the
        // picture is taken of the frame.
        const QPoint strip = form.mapTo(&frame_, QPoint(960, 6));
        const platform::ui::ColorRef back = ThemeManager()->GetColor(18, theme);
        // The colour value holds red in its lowest byte, then green, then blue: 0x302010 is red
        // 0x10, green 0x20 and blue 0x30.
        EXPECT_EQ(QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF).name(),
                  shot.pixelColor(strip).name());
        // The pictures are saved only when this variable names a directory; the colour check above
        // runs either way.
        if (const char* dir = std::getenv("KX_RENDER_DIR"))
            shot.save(QString("%1/order-inquiry-theme%2.png").arg(dir).arg(theme));
        Close();
        frame_.hide();
    }
    // The theme belongs to the manager and not to the form, so it is set back to 0 for whatever
    // runs afterwards.
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
}

}  // namespace orderinquirytest
