// The chart screen's order and position marks and its order actions against the demo customer's
// portfolio at the simulated broker: the lists reach the chart when the managers' completed
// lists fire their link events; a person's right clicks and drags on the shown chart cancel,
// change and settle through the confirm and receipt screens run from their built libraries, and
// the broker's request record and state say what was sent; the valuation follows the push
// channel's price notices.

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWidget>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChartEngineEx/canvas/ChartMessages.h"
#include "ChartEngineEx/marks/ChartMarkRecords.h"
#include "ChartEngineEx/marks/ChartMarks.h"
#include "ChartEngineEx/marks/PaneMarks.h"
#include "ChartEngineEx/panes/CRegionCanvas.h"
#include "ChartUserInstall.h"
#include "KXBizManager/forms/OrderCancelConfirm.h"
#include "KXBizManager/kit/PriceFeed.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/MasterInfo.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/records/CLinkOrderInfo.h"
#include "KXBizManager/records/CLinkRegisterOrderInfo.h"
#include "KXBizManager/records/CPositionData.h"
#include "KXBizManager/submit/OrderSubmit.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "KXCommonLib/messages/KXMessageNumbers.h"
#include "KXCommonLib/prices/CPriceInfo.h"
#include "KXCommonLib/prices/PriceInfoTable.h"
#include "KXCommonLib/theme/CThemeManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "Scr3002/history/ChartBars.h"
#include "Scr3002/orders/ChartOrders.h"
#include "Scr3002Form.h"
#include "kxtest/BrokerSession.h"
#include "kxtest/DialogScreens.h"
#include "kxtest/Messages.h"
#include "kxtest/SimBroker.h"
#include "kxtest/TempDir.h"
#include "kxtest/TestApp.h"
#include "kxtest/WindowInput.h"
#include "platform/core/AppPath.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/MdiGeometry.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowOps.h"

namespace {

// Answers the chart's pop-up menus with scripted command ids, one per menu shown.
class MenuChoices final : public platform::ui::PopupMenuRunner {
public:
    int32_t track(const platform::ui::MenuModel&, platform::ui::Point, QWidget*) override {
        ++shown;
        // The pop-up takes the button's release, as a shown menu does.
        if (release)
            release();
        if (answers.empty())
            return 0;
        const int32_t id = answers.front();
        answers.erase(answers.begin());
        return id;
    }
    std::vector<int32_t> answers;
    std::function<void()> release;
    int shown = 0;
};

// The texts of a confirm screen's table row by row, "label|value|...".
std::vector<std::string> TableRows(CKXGrid& grid) {
    std::vector<std::string> rows;
    const tagGridTableInfo& table = grid.GetGridTableInfo();
    for (uint32_t r = 0; r < table.nRows; ++r) {
        std::string line;
        for (uint32_t c = 0; c < table.nCols; ++c)
            line += (c ? "|" : "") + std::string(table.ppCells[r][c].szText.view());
        rows.push_back(line);
    }
    return rows;
}

// Daily bars around a price (in units of the pair's last decimal place), oldest first as the
// chart service sends them.
std::vector<scr3002::HistoryRecord> BarsAround(int center, int days) {
    std::vector<scr3002::HistoryRecord> page;
    int price = center;
    for (int i = 0; i < days; ++i) {
        const int open = price;
        price += ((i * 7919) % 41 - 20) * 20;
        price += (center - price) / 8;
        const int high = std::max(open, price) + 150;
        const int low = std::min(open, price) - 150;
        const int day = 20260101 + (i / 28) * 100 + i % 28;
        page.push_back({std::to_string(day), "000000", std::to_string(open), std::to_string(high),
                        std::to_string(low), std::to_string(price),
                        std::to_string(1000 + (i * 37) % 900), "0"});
    }
    return page;
}

class ChartOrdersOnBroker : public ::testing::Test {
protected:
    void SetUp() override {
        kxtest::TestApp();
        // The theme manager reads its colours from the install folder on first use.
        platform::SetAppPathForTesting(KX_DIST_DIR);
        ThemeManager();
        broker_ = std::make_unique<kxtest::SimBrokerInstall>(
            app_, chart_user_install::LoggedInInstallFiles());
        ASSERT_EQ("", broker_->error());
        Admin("portfolio", "{}");
        platform::SetAppPathForTesting(app_.path());
        ASSERT_NO_FATAL_FAILURE(
            kxtest::StartBridge({mainWindow_.handle(), &prices_, &reloginText_}));
        ASSERT_NO_FATAL_FAILURE(kxtest::LogIn("zq100001", "Zentiq2024"));
        ASSERT_TRUE(MasterManager()->RequestGetCurrentFrontDate(false));
        ASSERT_TRUE(MasterManager()->RequestGetAllProductList(false));
        // The confirm and receipt screens run from their built libraries.
        ASSERT_TRUE(kxtest::UseBuiltScreens(app_.path()));
        // The install's pictures: the marks' icons among them.
        std::filesystem::create_directory_symlink(std::string(KX_DIST_DIR) + "/Image",
                                                  app_.path() + "/Image");
        form_ = std::make_unique<Scr3002Form>();
        ASSERT_TRUE(form_->CreateForm(&frame_));
        form_->OnInitialUpdate();
        frame_.resize(900, 600);
        frame_.show();
    }
    void TearDown() override {
        if (form_) {
            form_->OnDestroy();
            form_.reset();
        }
        kxtest::EndBrokerSession();
    }
    std::string Admin(const std::string& command, const std::string& json) {
        std::string failure;
        const std::string answer = broker_->Admin(command, json, &failure);
        EXPECT_EQ("", failure) << command;
        return answer;
    }
    // The broker's orders of the demo customer: id -> (pair, status).
    std::map<std::string, std::pair<std::string, std::string>> BrokerOrders() {
        const QJsonObject state =
            QJsonDocument::fromJson(
                QByteArray::fromStdString(Admin("state", R"({"loginId":"zq100001"})")))
                .object();
        std::map<std::string, std::pair<std::string, std::string>> orders;
        for (const QJsonValue& value : state["orders"].toArray()) {
            const QJsonObject o = value.toObject();
            orders[o["orderId"].toString().toStdString()] = {o["product"].toString().toStdString(),
                                                             o["status"].toString().toStdString()};
        }
        return orders;
    }
    // The order marks of the chart window.
    std::vector<const CChartOrderInfo*> OrderMarks() {
        std::vector<const CChartOrderInfo*> marks;
        const CPositionArray* array = form_->Chart().GetChartPositionArray();
        for (std::size_t i = 0; array != nullptr && i < array->size(); ++i) {
            if (array->at(i)->IsOrder())
                marks.push_back(array->at(i)->m_pOrderInfo.get());
        }
        return marks;
    }
    // Loads the order list as the start-up does; its completed list fires the link event.
    void LoadOrders() {
        const std::size_t before = OrderMarks().size();
        OrderInfoManager()->RequestOrderInfo(false, "0");
        kxtest::PumpUntil([&] { return OrderMarks().size() != before; }, 5000);
    }

    kxtest::TempDir app_;
    std::unique_ptr<kxtest::SimBrokerInstall> broker_;
    platform::QtMessagePump pump_;
    // A screen the form asked the main frame to open, with the order link items held then.
    struct Opened {
        std::string screenNo;
        std::map<std::string, std::string> items;
    };
    std::vector<Opened> opened_;
    // False: the screens opened take none of the items (as a screen open already does).
    bool screensTakeItems_ = true;
    platform::MessageWindow mainWindow_{[this](platform::Message& m) {
        if (m.message == kOpenScreenMessage) {
            Opened shown;
            shown.screenNo = reinterpret_cast<const char*>(m.wParam);
            if (!screensTakeItems_) {
                opened_.push_back(shown);
                return platform::MessageResult(0);
            }
            // The blocks the opened screen would take: the order's close conditions and the
            // positions to settle, by contract id.
            void* pointer = nullptr;
            if (DataLinkManager()->GetLinkDataItemPtr("LINK_ORDER_INFO", pointer) && pointer) {
                const auto* block = static_cast<const CLinkOrderInfo*>(pointer);
                shown.items["order"] = block->cOrderId;
                for (const auto& c : block->closeConditions)
                    shown.items["closes"] += c->contractId + ";";
            }
            pointer = nullptr;
            if (DataLinkManager()->GetLinkDataItemPtr("LINK_POSITION_INFO", pointer) && pointer) {
                for (const CPositionData* p :
                     static_cast<const CLinkPositionInfo*>(pointer)->View())
                    shown.items["positions"] += p->cContractId + ";";
            }
            for (const char* key : {"LINK_CURRENCY", "LINK_ORDER_BUYSELL", "LINK_ORDER_NEWSETTLE",
                                    "LINK_ORDER_CONDITION", "LINK_ORDER_PRICE",
                                    "LINK_ORDER_TRIGGER_PRICE", "SCREEN_POS", "OUTBOUND_FLAG"}) {
                std::string value;
                if (DataLinkManager()->GetLinkDataItem(key, value) && !value.empty())
                    shown.items[key] = value;
            }
            opened_.push_back(shown);
        }
        return platform::MessageResult(0);
    }};
    // The demo customer's orders and positions as marks over a chart around their prices, both
    // kinds of line shown, painted so every icon has its place.
    void ShowChart() {
        PositionManager()->RequestPositionInfo(false, "0");
        LoadOrders();
        const std::vector<const CChartOrderInfo*> marks = OrderMarks();
        ASSERT_FALSE(marks.empty());
        int64_t sum = 0;
        int32_t low = INT32_MAX, high = 0;
        const auto take = [&](int32_t scaled) {
            if (scaled <= 0)
                return;
            low = std::min(low, scaled / 100);
            high = std::max(high, scaled / 100);
        };
        for (const CChartOrderInfo* mark : marks) {
            const int32_t price =
                mark->m_strOrderType == "1" ? mark->m_lTriggerPrice : mark->m_lLimitPrice;
            sum += price / 100;
            take(price);
        }
        const CPositionArray* all = form_->Chart().GetChartPositionArray();
        for (std::size_t i = 0; all != nullptr && i < all->size(); ++i)
            for (const auto& r : all->at(i)->m_arrContractInfo)
                take(r->m_lExecPrice);
        const int center = static_cast<int>(sum / static_cast<int64_t>(marks.size()));
        form_->Current().order.m_nDispOption |= 0x1;
        form_->Current().contract.m_nDispOption |= 0x1;
        // Two bars reach past the highest and the lowest mark, so every line is in the pane.
        std::vector<scr3002::HistoryRecord> page = BarsAround(center, 120);
        page[60].high = std::to_string(high + 300);
        page[61].low = std::to_string(low - 300);
        scr3002::BarCollector bars;
        bars.AddPage(page, scr3002::VolumeSource::BarVolume);
        ASSERT_TRUE(form_->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
        form_->SetPositionInfo();
        form_->Chart().PaintNow();
        kxtest::PumpUntil([] { return false; }, 50);
    }
    // The first mark the predicate takes, or null.
    const CPositionInfo* FindMark(const std::function<bool(const CPositionInfo&)>& take) {
        const CPositionArray* all = form_->Chart().GetChartPositionArray();
        for (std::size_t i = 0; all != nullptr && i < all->size(); ++i) {
            if (take(*all->at(i)))
                return all->at(i);
        }
        return nullptr;
    }
    const CPositionInfo* OrderMark(const std::string& method, const std::string& type) {
        return FindMark([&](const CPositionInfo& m) {
            return m.IsOrder() && m.m_pOrderInfo->m_strCompositeType == method &&
                   m.m_pOrderInfo->m_strOrderType == type;
        });
    }
    // A client point on the part of a mark's icon that no later mark covers (the hit test takes
    // the last mark whose icon holds the point).
    QPoint Icon(const CPositionInfo& mark) {
        CRegionCanvas& pane = *form_->Chart().GetRegion(0);
        const platform::ui::Point centre =
            panemarks::DrawingToClient(pane, {mark.m_nIconX, mark.m_nIconY});
        for (int dx : {0, -4, 4, -8, 8, -12, 12, -16, 16, 20, 24, 28}) {
            int hit = -1;
            if (panemarks::CalculateDistanceFromPointToPosition(pane, {centre.x + dx, centre.y}, 0,
                                                                0, 0.0f, hit, 0) == &mark)
                return {centre.x + dx, centre.y};
        }
        ADD_FAILURE() << "the mark's icon is covered by others";
        return {centre.x, centre.y};
    }
    // A right click on the mark's icon, its menu answered with the command.
    void MenuOnMark(const CPositionInfo& mark, int32_t command) {
        MenuChoices menu;
        menu.answers = {command};
        const QPoint at = Icon(mark);
        CCanvas& chart = form_->Chart();
        bool released = false;
        menu.release = [&] {
            released = true;
            kxtest::MouseRelease(&chart, at, Qt::RightButton);
        };
        platform::ui::ScopedPopupMenuRunner useMenu(menu);
        kxtest::MouseMove(&chart, at);
        kxtest::MousePress(&chart, at, Qt::RightButton);
        if (!released)
            kxtest::MouseRelease(&chart, at, Qt::RightButton);
        kxtest::PumpUntil([&] { return menu.shown > 0; }, 2000);
        ASSERT_EQ(1, menu.shown);
    }
    // The mark's icon pressed, moved up or down by dy as a hand moves, and let go.
    std::string DragMark(const CPositionInfo& mark, int dy) {
        const QPoint from = Icon(mark);
        const QPoint to = from + QPoint(0, dy);
        CCanvas& chart = form_->Chart();
        kxtest::MousePress(&chart, from);
        for (int i = 1; i <= 6; ++i)
            kxtest::MouseMove(&chart, from + QPoint(0, dy * i / 6));
        const std::string price = chartmarks::PriceText(
            panemarks::ClientYToPrice(*chart.GetRegion(0), to.y()), chart.m_Properties);
        kxtest::MouseRelease(&chart, to);
        return price;
    }
    // The JSON bodies of the broker's recorded requests of a path.
    std::vector<QJsonObject> Bodies(const std::string& path) {
        std::vector<QJsonObject> bodies;
        for (const std::string& line : broker_->Requests(path))
            bodies.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line))
                                 .object()["body"]
                                 .toObject());
        return bodies;
    }
    // The order ids and versions of the cancel requests, "id/version" each.
    std::vector<std::vector<std::string>> CancelRequests() {
        std::vector<std::vector<std::string>> sent;
        for (const QJsonObject& body : Bodies("order/cancel/CancelOrder")) {
            std::vector<std::string> orders;
            for (const QJsonValue& row : body["orderList"].toArray())
                orders.push_back(row.toObject()["orderId"].toString().toStdString() + "/" +
                                 row.toObject()["version"].toString().toStdString());
            sent.push_back(orders);
        }
        return sent;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& shown : boxes_.shown())
            texts.push_back(shown.request.text);
        return texts;
    }
    const COrderInfo* Order(const std::string& id) {
        return COrderInfoManager::FindOrderInfo(OrderInfoManager()->Orders(), id);
    }

    CPriceInfoTable prices_;
    std::string reloginText_;
    platform::ui::ScriptedMessageBoxRunner boxes_;
    platform::ui::ScopedMessageBoxRunner useBoxes_{boxes_};
    // Runs the confirm and receipt screens the form opens, each by the next scripted step.
    kxtest::DialogScreenFrame frame_;
    std::unique_ptr<Scr3002Form> form_;
};

// Only live limit and stop orders of the chart's pair become marks, with the display texts.
TEST_F(ChartOrdersOnBroker, OrdersOfThePairReachTheChart) {
    LoadOrders();
    const std::vector<const CChartOrderInfo*> marks = OrderMarks();
    ASSERT_FALSE(marks.empty());
    for (const CChartOrderInfo* mark : marks) {
        SCOPED_TRACE(mark->m_strOrderNo);
        EXPECT_TRUE(mark->m_strOrderStatus == "0" || mark->m_strOrderStatus == "1");
        EXPECT_TRUE(mark->m_strOrderType == "0" || mark->m_strOrderType == "1" ||
                    mark->m_strOrderType == "12");
        const COrderInfo* order =
            COrderInfoManager::FindOrderInfo(OrderInfoManager()->Orders(), mark->m_strOrderNo);
        ASSERT_NE(nullptr, order);
        EXPECT_EQ("USD/JPY", order->currencyPair);
        if (order->orderStatusType == "0" && order->trailStatusType == "2") {
            EXPECT_EQ(MasterManager()->GetCodeToStr("トレールステータス", "2"),
                      mark->m_strStatusName);
        }
        EXPECT_NE("", mark->m_strBuySellName);
    }
    // Every live USD/JPY limit or stop order of the manager is there.
    std::set<std::string> shown;
    for (const CChartOrderInfo* mark : marks)
        shown.insert(mark->m_strOrderNo);
    for (const COrderInfo* order : OrderInfoManager()->Orders()) {
        if (order->currencyPair == "USD/JPY" &&
            (order->orderStatusType == "0" || order->orderStatusType == "1") &&
            (order->orderType == "0" || order->orderType == "1" || order->orderType == "12")) {
            EXPECT_EQ(1u, shown.count(order->cOrderId)) << order->cOrderId;
        }
    }
}

// With the confirm screen switched off, the chart window's cancel-all sends one request; the
// broker, which cancels linked legs with their order, then holds no live USD/JPY order, and
// none was named twice.
TEST_F(ChartOrdersOnBroker, CancelAllSendsOneRequestThatCancelsEveryLiveOrderOnce) {
    LoadOrders();
    std::vector<std::string> live;
    for (const CChartOrderInfo* mark : OrderMarks())
        live.push_back(mark->m_strOrderNo);
    ASSERT_FALSE(live.empty());
    form_->Current().order.m_nDispOption |= 0x20 | 0x40;
    boxes_.answerNext(1);
    platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOrderCancelAll, 0, 0);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return broker_->Requests("order/cancel/CancelOrder").size() >= 1; }, 15000));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->PendingCancels() == 0; }, 15000));
    EXPECT_EQ(1u, broker_->Requests("order/cancel/CancelOrder").size());
    const QJsonObject body =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(broker_->Requests("order/cancel/CancelOrder").front()))
            .object()["body"]
            .toObject();
    std::set<std::string> named;
    for (const QJsonValue& row : body["orderList"].toArray())
        EXPECT_TRUE(named.insert(row.toObject()["orderId"].toString().toStdString()).second);
    const auto broker = BrokerOrders();
    for (const std::string& id : live) {
        ASSERT_EQ(1u, broker.count(id)) << id;
        EXPECT_EQ("2", broker.at(id).second) << id;
    }
    EXPECT_TRUE(boxes_.shown().size() == 1u);  // the question only, no error
}

// The demo customer's USD/JPY orders and positions as lines over a chart around their prices, in
// both themes (pictures with KX_RENDER_DIR).
TEST_F(ChartOrdersOnBroker, OrderAndPositionLinesInBothThemes) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    PositionManager()->RequestPositionInfo(false, "0");
    LoadOrders();
    const std::vector<const CChartOrderInfo*> marks = OrderMarks();
    ASSERT_FALSE(marks.empty());
    int64_t sum = 0;
    for (const CChartOrderInfo* mark : marks)
        sum += (mark->m_strOrderType == "1" ? mark->m_lTriggerPrice : mark->m_lLimitPrice) / 100;
    const int center = static_cast<int>(sum / static_cast<int64_t>(marks.size()));
    form_->Current().order.m_nDispOption |= 0x1;
    form_->Current().contract.m_nDispOption |= 0x1 | 0x20;
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        form_->ChangeTheme(theme);
        scr3002::BarCollector bars;
        bars.AddPage(BarsAround(center, 120), scr3002::VolumeSource::BarVolume);
        ASSERT_TRUE(form_->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
        form_->SetPositionInfo();
        EXPECT_EQ(marks.size(), OrderMarks().size());
        const CPositionArray* all = form_->Chart().GetChartPositionArray();
        ASSERT_NE(nullptr, all);
        EXPECT_GT(all->size(), marks.size()) << "no position marks";
        QTest::qWait(50);
        const QImage shot = frame_.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (dir != nullptr)
            shot.save(QString::fromStdString(std::string(dir) + "/scr3002_orders_theme" +
                                             std::to_string(theme) + ".png"));
    }
    ThemeManager()->ChangeTheme(0);
}

using platform::ui::Rect;
using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

// Sends orders as the order form does and keeps the broker's answers.
class OrderSender final : public CVodavoZeverWnd {
public:
    OrderSender() { SetRequesterWindow(window.handle()); }
    platform::WindowHandle GetOwnWindowHandle() const override { return window.handle(); }
    void onReply(const MessagePtr&, const MessagePtr&, void*) override { ++answered; }
    void onTimeout(const MessagePtr&, void*) override { ++answered; }
    void onError(const MessagePtr&, const kxl::ErrorInfo&, void*) override { ++answered; }
    int answered = 0;
    platform::MessageWindow window{[](platform::Message&) { return platform::MessageResult(0); }};
};

// Two one-lot sell limits half a pip apart at the top of the chart, placed at the broker as the
// order form sends them: each quantity ("1枚") reads whole beside its icon, clear of the other's,
// of every icon and of the legend along the pane's top, in both themes (the quantities drew over
// each other and the marks over the legend). Pictures with KX_RENDER_DIR.
TEST_F(ChartOrdersOnBroker, QuantitiesOfOrdersAtNearPricesReadApartAndOffTheLegend) {
    const char* dir = std::getenv("KX_RENDER_DIR");
    Admin("price", R"({"product": "USD/JPY", "bid": "150.000"})");
    OrderSender sender;
    for (const char* price : {"151.200", "151.195"}) {
        CLinkRegisterOrderInfo order;
        order.ClearAll();
        order.currencyPair = "USD/JPY";
        order.compositeType = "0";
        order.orderType = "0";
        order.buySellType = "1";
        order.isCloseOrder = "0";
        order.orderPrice = price;
        order.orderQty = "1";
        order.expirationType = "2";
        ASSERT_TRUE(SubmitNewOrderSingleRequest_Imp(&sender, &order, nullptr, "").sent);
    }
    ASSERT_TRUE(kxtest::PumpUntil([&] { return sender.answered == 2; }, 15000));
    PositionManager()->RequestPositionInfo(false, "0");
    LoadOrders();
    // The two marks of the chart window (made anew by every rebuild of its marks).
    const auto nearMarks = [&] {
        std::vector<const CPositionInfo*> near;
        for (const char* price : {"151.200", "151.195"}) {
            near.push_back(FindMark([&](const CPositionInfo& m) {
                return m.IsOrder() && m.m_pOrderInfo->m_strLimitPriceText == price;
            }));
            EXPECT_NE(nullptr, near.back()) << price;
        }
        return near;
    };
    form_->Current().order.m_nDispOption |= 0x1;
    form_->Current().contract.m_nDispOption |= 0x1;
    // The chart's highest bar reaches the upper order, so both stand just under the legend.
    std::vector<scr3002::HistoryRecord> page = BarsAround(150700, 120);
    for (auto& bar : page) {
        for (std::string* value : {&bar.open, &bar.high, &bar.low, &bar.close})
            *value = std::to_string(std::min(std::stoi(*value), 151150));
    }
    page[118].high = "151200";
    for (int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        ThemeManager()->ChangeTheme(theme);
        form_->ChangeTheme(theme);
        scr3002::BarCollector bars;
        bars.AddPage(page, scr3002::VolumeSource::BarVolume);
        ASSERT_TRUE(form_->BuildChart(bars.Bars(), 101, 3, "USD/JPY"));
        form_->SetPositionInfo();
        const std::vector<const CPositionInfo*> near = nearMarks();
        ASSERT_TRUE(near[0] != nullptr && near[1] != nullptr);
        std::vector<Rect> icons;
        std::vector<std::pair<std::string, Rect>> labels;
        // The marks' own icons (the extra icons keep their corners).
        panemarks::SetIconObserver([&](int32_t number, const Rect& r) {
            if (number < 8)
                icons.push_back(r);
        });
        panemarks::SetLabelObserver(
            [&](const std::string& text, const Rect& r) { labels.emplace_back(text, r); });
        form_->Chart().PaintNow();
        panemarks::SetIconObserver(nullptr);
        panemarks::SetLabelObserver(nullptr);
        const CRegionCanvas& pane = *form_->Chart().GetRegion(0);
        const std::vector<Rect> legend = pane.m_arrTitleBoxes;
        ASSERT_FALSE(legend.empty()) << "the price pane shows its legend";
        // The upper order's quantity in its own place would reach the legend's row.
        int32_t legendBottom = 0;
        for (const Rect& title : legend)
            legendBottom = std::max(legendBottom, title.bottom);
        EXPECT_LT(near[0]->m_nIconY - 15, legendBottom);
        EXPECT_LT(std::abs(near[0]->m_nIconY - near[1]->m_nIconY), 16);
        ASSERT_GE(labels.size(), 2u);
        const auto meet = [](const Rect& a, const Rect& b) {
            return !a.intersectedWith(b).isEmpty();
        };
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const Rect& box = labels[i].second;
            for (const Rect& title : legend)
                EXPECT_FALSE(meet(box, title)) << labels[i].first << " covers the legend";
            for (const Rect& icon : icons)
                EXPECT_FALSE(meet(box, icon)) << labels[i].first << " covers an icon";
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(meet(box, labels[j].second)) << "quantities " << i << " and " << j;
        }
        for (const Rect& icon : icons)
            for (const Rect& title : legend)
                EXPECT_FALSE(meet(icon, title)) << "an icon covers the legend";
        // The picture shows each near order's quantity in the marks' text colour (the ground's
        // inverse) inside its box.
        QTest::qWait(50);
        const QImage shot = form_->Chart().grab().toImage();
        const QRgb ink = [&] {
            const auto ground = pane.m_crMarkBack ^ 0x00FFFFFFu;
            return qRgb(ground & 0xFF, ground >> 8 & 0xFF, ground >> 16 & 0xFF);
        }();
        int nearLabels = 0;
        for (const auto& [text, box] : labels) {
            const auto inside = std::find_if(near.begin(), near.end(), [&](const CPositionInfo* m) {
                return box.bottom > m->m_nIconY - 20 && box.top < m->m_nIconY + 20 &&
                       std::abs(box.left - m->m_nIconX) < 60;
            });
            if (inside == near.end())
                continue;
            ++nearLabels;
            EXPECT_EQ("1枚", text);
            const platform::ui::Point corner = panemarks::DrawingToClient(pane, box.topLeft());
            int inked = 0;
            for (int y = corner.y; y < corner.y + box.height(); ++y)
                for (int x = corner.x; x < corner.x + box.width(); ++x)
                    inked += shot.valid(x, y) && (shot.pixel(x, y) & 0xFFFFFF) == (ink & 0xFFFFFF);
            EXPECT_GT(inked, 4) << "no quantity drawn in its box";
        }
        EXPECT_GE(nearLabels, 2);
        if (dir != nullptr)
            frame_.grab().save(QString::fromStdString(
                std::string(dir) + "/scr3002_near_orders_theme" + std::to_string(theme) + ".png"));
    }
    ThemeManager()->ChangeTheme(0);
}

// The chart window's three new-order messages open the order entry screen with the pair, the
// side, a new order and the condition, and the clicked price under the condition's item.
TEST_F(ChartOrdersOnBroker, NewOrderMessagesOpenOrderEntryWithTheirItems) {
    using Items = std::map<std::string, std::string>;
    struct Case {
        uint32_t message;
        const char* side;
        const char* price;
        Items items;
    };
    const std::vector<Case> cases = {
        {chartmsg::kOrderMarket, "3", nullptr,
         Items{{"LINK_CURRENCY", "USD/JPY"},
               {"LINK_ORDER_BUYSELL", "3"},
               {"LINK_ORDER_NEWSETTLE", "0"},
               {"LINK_ORDER_CONDITION", "2"}}},
        {chartmsg::kOrderLimit, "1", "150.125",
         Items{{"LINK_CURRENCY", "USD/JPY"},
               {"LINK_ORDER_BUYSELL", "1"},
               {"LINK_ORDER_NEWSETTLE", "0"},
               {"LINK_ORDER_CONDITION", "0"},
               {"LINK_ORDER_PRICE", "150.125"}}},
        {chartmsg::kOrderTrigger, "3", "151.000",
         Items{{"LINK_CURRENCY", "USD/JPY"},
               {"LINK_ORDER_BUYSELL", "3"},
               {"LINK_ORDER_NEWSETTLE", "0"},
               {"LINK_ORDER_CONDITION", "1"},
               {"LINK_ORDER_TRIGGER_PRICE", "151.000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        opened_.clear();
        platform::MessageQueue::ui().send(form_->GetSafeHwnd(), c.message,
                                          reinterpret_cast<platform::WParam>(c.side),
                                          reinterpret_cast<platform::LParam>(c.price));
        kxtest::PumpUntil([&] { return !opened_.empty(); }, 2000);
        ASSERT_EQ(1u, opened_.size());
        EXPECT_EQ("2001", opened_[0].screenNo);
        EXPECT_EQ(c.items, opened_[0].items);
    }
}

// A refused cancel-all shows the gateway's error text, ends the request's wait and opens no
// receipt.
TEST_F(ChartOrdersOnBroker, ARefusedCancelShowsItsErrorText) {
    LoadOrders();
    ASSERT_FALSE(OrderMarks().empty());
    Admin("script", R"({"replies": {"order/cancel/CancelOrder": [{"status": "NG",
        "errors": [{"errorLevelType": "2", "errorCode": "OR-0009999",
                    "errorMessage": "取消できませんでした"}]}]}})");
    form_->Current().order.m_nDispOption |= 0x20;
    boxes_.answerNext(1);
    opened_.clear();
    platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOrderCancelAll, 0, 0);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return boxes_.shown().size() >= 2; }, 5000))
        << boxes_.shown().size() << " " << form_->PendingCancels() << " "
        << broker_->Requests("order/cancel/CancelOrder").size();
    EXPECT_EQ(0, form_->PendingCancels());
    EXPECT_NE(std::string::npos, boxes_.shown()[1].request.text.find("取消できませんでした"))
        << boxes_.shown()[1].request.text;
    EXPECT_TRUE(opened_.empty());
}

// The position marks take their values from live prices of the pair: once the push channel's
// price notices arrive, each USD/JPY position's value is (bid - price) x lots x unit / 10^d for
// a buy, at the ask for a sell.
TEST_F(ChartOrdersOnBroker, PositionValuesFollowLivePrices) {
    PositionManager()->RequestPositionInfo(false, "0");
    LoadOrders();
    const CPositionArray* all = form_->Chart().GetChartPositionArray();
    ASSERT_NE(nullptr, all);
    std::vector<CChartContractInfo*> records;
    for (std::size_t i = 0; i < all->size(); ++i) {
        for (const auto& r : all->at(i)->m_arrContractInfo)
            records.push_back(r.get());
    }
    ASSERT_FALSE(records.empty());
    const tagMASTER_INFO* master = MasterManager()->GetCurrencyInfo("USD/JPY");
    ASSERT_NE(nullptr, master);
    const auto expected = [&](const CChartContractInfo& r, const CPriceInfo& p) {
        const std::string& price =
            r.m_strBuySell == "3" ? p.bidStreamingPrice : p.askStreamingPrice;
        const int64_t at = scr3002::IntegerPrice(price, master->priceDecimals).value_or(0);
        const int64_t exec =
            scr3002::IntegerPrice(r.m_strExecPriceText, master->priceDecimals).value_or(0);
        const int64_t diff = r.m_strBuySell == "3" ? at - exec : exec - at;
        int64_t scale = 1;
        for (int i = 0; i < master->priceDecimals; ++i)
            scale *= 10;
        return diff * r.m_nQuantity * master->tradeUnitValue / scale;
    };
    // The broker moves the pair's price; the push channel delivers the notice to the screen's
    // subscription (a notice of the broker's "notify" command never could: it goes to accounts
    // that subscribed its name, "price" is subscribed per product, and it carries an account
    // notice's body). The broker sends prices only to connections whose subscription has
    // reached it, so the price is set again until a notice arrives.
    CPriceInfo notice;
    const auto valued = [&] {
        for (const CChartContractInfo* r : records) {
            if (r->m_llHyokaSoneki != expected(*r, notice))
                return false;
        }
        return true;
    };
    bool arrived = false;
    for (int i = 0; i < 20 && !arrived; ++i) {
        const QJsonObject moved =
            QJsonDocument::fromJson(QByteArray::fromStdString(Admin(
                                        "price", R"({"product": "USD/JPY", "bid": "150.250"})")))
                .object();
        notice.bidStreamingPrice = moved["bid"].toString().toStdString();
        notice.askStreamingPrice = moved["ask"].toString().toStdString();
        ASSERT_EQ("150.250", notice.bidStreamingPrice);
        arrived = kxtest::PumpUntil(valued, 500);
    }
    EXPECT_TRUE(arrived) << "first " << records[0]->m_strBuySell << " "
                         << records[0]->m_strExecPriceText << " x" << records[0]->m_nQuantity
                         << " = " << records[0]->m_llHyokaSoneki << ", expected "
                         << expected(*records[0], notice);
}

// With the confirm screen switched off a cancel from an order's menu sends the order's id and
// version at once; the receipt follows unless it is switched off too. The broker then holds
// the order as cancelled, and no cancel mode is left in the link store.
TEST_F(ChartOrdersOnBroker, ACancelFromTheMenuGoesAtOnceWithTheConfirmSwitchedOff) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    struct Case {
        int32_t flags;
        std::vector<std::string> screens;
    };
    // The plain limit order first, then the trailing stop: both are single orders.
    const std::vector<Case> cases = {{0x20, {"2021"}}, {0x20 | 0x40, {}}};
    std::set<std::string> done;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const CPositionInfo* mark = FindMark([&](const CPositionInfo& m) {
            return m.IsOrder() && m.m_pOrderInfo->m_strCompositeType == "0" &&
                   m.m_pOrderInfo->m_strOrderStatus == "0" &&
                   !done.count(m.m_pOrderInfo->m_strOrderNo);
        });
        ASSERT_NE(nullptr, mark);
        const std::string id = mark->m_pOrderInfo->m_strOrderNo;
        done.insert(id);
        const COrderInfo* order = Order(id);
        ASSERT_NE(nullptr, order);
        const std::string version = order->version;
        form_->Current().order.m_nDispOption =
            (form_->Current().order.m_nDispOption & ~0x60) | c.flags;
        const std::size_t sent = CancelRequests().size();
        const std::vector<std::string> opened = frame_.Opened();
        // What a batch receipt opened over the receipt (a split order answered meanwhile) would
        // read as its cancel mode; the receipt ends as its close box ends it.
        std::string modeWhileOpen = "no receipt";
        if (!c.screens.empty()) {
            frame_.Then([&](CKXDialogWnd&) {
                modeWhileOpen.clear();
                DataLinkManager()->GetLinkDataItem("CANCELORDER_CONFIRM_ACCEPT", modeWhileOpen);
            });
        }
        boxes_.answerNext(1);
        ASSERT_NO_FATAL_FAILURE(MenuOnMark(*mark, 32865));
        ASSERT_TRUE(kxtest::PumpUntil([&] { return CancelRequests().size() > sent; }, 15000));
        ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->PendingCancels() == 0; }, 15000));
        EXPECT_EQ((std::vector<std::string>{id + "/" + version}), CancelRequests().back());
        EXPECT_EQ("2", BrokerOrders().at(id).second);
        kxtest::PumpUntil([] { return false; }, 200);
        std::vector<std::string> now(frame_.Opened().begin() + opened.size(),
                                     frame_.Opened().end());
        EXPECT_EQ(c.screens, now) << "no confirm screen, and the receipt as switched";
        EXPECT_EQ(c.screens.empty() ? "no receipt" : "", modeWhileOpen);
        // The receipt never reads the cancel mode: none is left for the next screen reading it
        // (the batch receipt took it and showed itself as the receipt of a cancel); none stored
        // at all reads as empty too.
        std::string mode;
        DataLinkManager()->GetLinkDataItem("CANCELORDER_CONFIRM_ACCEPT", mode);
        EXPECT_EQ("", mode);
        form_->Chart().PaintNow();
    }
}

// A cancel on a linked leg opens its method's confirm screen with the order the broker cancels
// the group by first (the OCO partner, the If-Done-OCO parent), the leg chosen last; its OK
// sends that order and the broker cancels every leg with it.
TEST_F(ChartOrdersOnBroker, CancellingALinkedLegConfirmsWithItsGroupFirst) {
    struct Case {
        const char* method;
        const char* type;
        const char* confirm;
        const char* receipt;
    };
    const Case cases[] = {{"4", "1", "2024", "2025"}, {"7", "1", "2026", "2027"}};
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        form_->Chart().PaintNow();
        const CPositionInfo* mark = OrderMark(c.method, c.type);
        ASSERT_NE(nullptr, mark);
        const COrderInfo* leg = Order(mark->m_pOrderInfo->m_strOrderNo);
        ASSERT_NE(nullptr, leg);
        std::vector<std::string> ids;  // the group as the confirm screen lists it
        if (std::string(c.method) == "4") {
            ids = {leg->ocoOrderId, leg->cOrderId};
        } else {
            ids = {leg->parentOrderId, leg->ocoOrderId, leg->cOrderId};
        }
        const COrderInfo* head = Order(ids[0]);
        ASSERT_NE(nullptr, head);
        const std::string headVersion = head->version;
        form_->Current().order.m_nDispOption &= ~0x60;
        std::vector<std::string> rows;
        const std::size_t sent = CancelRequests().size();
        frame_.Then([&](CKXDialogWnd& dialog) {
            auto* confirm = dynamic_cast<OrderCancelConfirmForm*>(dialog.GetForm());
            ASSERT_NE(nullptr, confirm);
            rows = TableRows(confirm->MainGrid());
            EXPECT_EQ(sent, CancelRequests().size()) << "nothing sent before the OK";
            QWidget& ok = confirm->OkButton();
            kxtest::MouseClick(&ok, QPoint(ok.width() / 2, ok.height() / 2));
        });
        const std::size_t opened = frame_.Opened().size();
        boxes_.answerNext(1);
        ASSERT_NO_FATAL_FAILURE(MenuOnMark(*mark, 32865));
        ASSERT_GT(frame_.Opened().size(), opened);
        EXPECT_EQ(c.confirm, frame_.Opened()[opened]);
        std::string listed = "注文受付番号";
        for (const std::string& id : ids)
            listed += "|" + id;
        EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), listed))
            << "the rows: " << ::testing::PrintToString(rows);
        ASSERT_TRUE(kxtest::PumpUntil([&] { return frame_.Opened().size() >= opened + 2; }, 15000))
            << CancelRequests().size() - sent << " sent, boxes "
            << ::testing::PrintToString(Boxes());
        EXPECT_EQ(c.receipt, frame_.Opened()[opened + 1]);
        ASSERT_EQ(sent + 1, CancelRequests().size());
        EXPECT_EQ((std::vector<std::string>{ids[0] + "/" + headVersion}), CancelRequests().back());
        const auto broker = BrokerOrders();
        for (const std::string& id : ids)
            EXPECT_EQ("2", broker.at(id).second) << id;
    }
}

// The menu's change opens the order change screen for the order with no price; for a settle
// order the block carries the positions it closes, read from the order's state history. A stop
// order's line dragged to a new price opens it with that price as the trigger price.
TEST_F(ChartOrdersOnBroker, ChangeFromTheMenuAndByDraggingAStopOrder) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    // A working one: a second leg still waiting for its first order holds no position yet.
    const CPositionInfo* settle = FindMark([](const CPositionInfo& m) {
        return m.IsOrder() && m.m_pOrderInfo->m_strNewSettle == "1" &&
               m.m_pOrderInfo->m_strChangeable == "1" && m.m_pOrderInfo->m_strOrderStatus == "0";
    });
    ASSERT_NE(nullptr, settle);
    const std::string settleId = settle->m_pOrderInfo->m_strOrderNo;
    opened_.clear();
    ASSERT_NO_FATAL_FAILURE(MenuOnMark(*settle, 32864));
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ("2007", opened_[0].screenNo);
    EXPECT_EQ(settleId, opened_[0].items["order"]);
    EXPECT_EQ(0u, opened_[0].items.count("LINK_ORDER_PRICE")) << "no price from the menu";
    const std::vector<QJsonObject> history = Bodies("reference/GetOrderStateHistory");
    ASSERT_EQ(1u, history.size());
    EXPECT_EQ(settleId, history[0]["COrderId"].toString().toStdString());
    // The position the settle order holds (nothing left to settle of it).
    const CPositionInfo* held = FindMark([](const CPositionInfo& m) {
        return !m.IsOrder() && !m.m_arrContractInfo.empty() &&
               m.m_arrContractInfo[0]->m_nPossibleQuantity == 0;
    });
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(held->m_arrContractInfo[0]->m_strPositionNo + ";", opened_[0].items["closes"]);

    const CPositionInfo* stop = OrderMark("4", "1");
    ASSERT_NE(nullptr, stop);
    const std::string stopId = stop->m_pOrderInfo->m_strOrderNo;
    opened_.clear();
    const std::string price = DragMark(*stop, -40);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 2000));
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ("2007", opened_[0].screenNo);
    EXPECT_EQ(stopId, opened_[0].items["order"]);
    EXPECT_EQ(price, opened_[0].items["LINK_ORDER_TRIGGER_PRICE"]);
    EXPECT_EQ(0u, opened_[0].items.count("LINK_ORDER_PRICE"));
    EXPECT_EQ(1u, Bodies("reference/GetOrderStateHistory").size()) << "a new order asks nothing";
}

// A position line dragged to a price opens the configured screen with the positions of the
// line, a limit condition and the drop price.
TEST_F(ChartOrdersOnBroker, SettleByDraggingAPositionLine) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    const CPositionInfo* line = FindMark(
        [](const CPositionInfo& m) { return !m.IsOrder() && m.GetPossibleQuantity() > 0; });
    ASSERT_NE(nullptr, line);
    std::string ids;
    for (const auto& r : line->m_arrContractInfo) {
        if (r->m_nPossibleQuantity > 0)
            ids += r->m_strPositionNo + ";";
    }
    opened_.clear();
    const std::string price = DragMark(*line, 30);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 2000));
    ASSERT_EQ(1u, opened_.size());
    EXPECT_EQ(std::to_string(form_->Current().contract.m_nOpenScreen), opened_[0].screenNo);
    EXPECT_EQ("2001", opened_[0].screenNo);
    EXPECT_EQ("0", opened_[0].items["LINK_ORDER_CONDITION"]);
    EXPECT_EQ(price, opened_[0].items["LINK_ORDER_PRICE"]);
    EXPECT_EQ(ids, opened_[0].items["positions"]);
}

// The records the chart screen hands to the screens it opens are withdrawn once the open call
// has returned, whether or not a screen took them: a cancel with the confirm switched off left
// its block for no one, and a settle or change whose screen took nothing (one open already) left
// its positions or its block, and the next screen or test that opened read them after the
// records, or the whole screen, had gone.
TEST_F(ChartOrdersOnBroker, NoHandedOverRecordOutlivesItsAction) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    // What a reader would find under the key now (the read takes it).
    const auto left = [](const char* key) {
        void* pointer = nullptr;
        DataLinkManager()->GetLinkDataItemPtr(key, pointer);
        return pointer;
    };
    for (const char* key : {"LINK_ORDER_INFO", "LINK_POSITION_INFO", "LINK_ALL_ORDER_INFO"})
        left(key);
    screensTakeItems_ = false;
    const CPositionInfo* line = FindMark(
        [](const CPositionInfo& m) { return !m.IsOrder() && m.GetPossibleQuantity() > 0; });
    ASSERT_NE(nullptr, line);
    DragMark(*line, 30);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 2000));
    EXPECT_EQ(nullptr, left("LINK_POSITION_INFO")) << "after the settle";

    const CPositionInfo* stop = OrderMark("4", "1");
    ASSERT_NE(nullptr, stop);
    opened_.clear();
    DragMark(*stop, -40);
    ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 2000));
    EXPECT_EQ("2007", opened_[0].screenNo);
    EXPECT_EQ(nullptr, left("LINK_ORDER_INFO")) << "after the change";

    const CPositionInfo* single = FindMark([](const CPositionInfo& m) {
        return m.IsOrder() && m.m_pOrderInfo->m_strCompositeType == "0" &&
               m.m_pOrderInfo->m_strOrderStatus == "0";
    });
    ASSERT_NE(nullptr, single);
    form_->Current().order.m_nDispOption |= 0x20 | 0x40;
    const std::size_t sent = CancelRequests().size();
    boxes_.answerNext(1);
    ASSERT_NO_FATAL_FAILURE(MenuOnMark(*single, 32865));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return CancelRequests().size() > sent && form_->PendingCancels() == 0; }, 15000));
    EXPECT_EQ(nullptr, left("LINK_ORDER_INFO")) << "after the cancel";
}

// The texts the chart hands to the screen it opens (pair, side, condition, price) do not outlive
// the open call either: a screen that took none of them (one open already, a quick order
// refused, a change screen that reads no limit condition) left them, and the next order entry
// the user opened from the chart showed the earlier action's condition and price.
TEST_F(ChartOrdersOnBroker, TheNextOrderEntryShowsNothingOfAnEarlierAction) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    // The marks are looked up when they are dragged: the chart may have rebuilt them meanwhile.
    const auto drag = [&](const std::function<bool(const CPositionInfo&)>& take, int dy) {
        const CPositionInfo* mark = FindMark(take);
        ASSERT_NE(nullptr, mark);
        DragMark(*mark, dy);
    };
    struct Case {
        const char* action;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"limit order",
         [&] {
             platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOrderLimit,
                                               reinterpret_cast<platform::WParam>("1"),
                                               reinterpret_cast<platform::LParam>("150.125"));
         }},
        {"stop order",
         [&] {
             platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOrderTrigger,
                                               reinterpret_cast<platform::WParam>("3"),
                                               reinterpret_cast<platform::LParam>("151.000"));
         }},
        {"change by dragging a stop order",
         [&] {
             drag(
                 [](const CPositionInfo& m) {
                     return m.IsOrder() && m.m_pOrderInfo->m_strCompositeType == "4" &&
                            m.m_pOrderInfo->m_strOrderType == "1";
                 },
                 -40);
         }},
        {"settle by dragging a position line",
         [&] {
             drag(
                 [](const CPositionInfo& m) { return !m.IsOrder() && m.GetPossibleQuantity() > 0; },
                 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        screensTakeItems_ = false;
        opened_.clear();
        c.run();
        ASSERT_TRUE(kxtest::PumpUntil([&] { return !opened_.empty(); }, 2000));
        // The chart's order screen button: the order entry opens with the chart's pair alone.
        screensTakeItems_ = true;
        opened_.clear();
        platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOpenOrderScreen,
                                          reinterpret_cast<platform::WParam>("2001"), 0);
        ASSERT_EQ(1u, opened_.size());
        EXPECT_EQ("2001", opened_[0].screenNo);
        EXPECT_EQ((std::map<std::string, std::string>{{"LINK_CURRENCY", "USD/JPY"}}),
                  opened_[0].items);
    }
}

// Dragging the price pane gives the chart a scale of the user's: the auto-scale button shows;
// its click hides it and gives the automatic scale back.
TEST_F(ChartOrdersOnBroker, TheAutoScaleButtonOffersTheAutomaticScaleBack) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    QWidget* button = form_->AutoScaleButton();
    ASSERT_NE(nullptr, button);
    EXPECT_FALSE(button->isVisible());
    CCanvas& chart = form_->Chart();
    const platform::ui::Rect pane = chart.GetRegion(0)->GetRegionRect();
    const QPoint from(pane.left + 60, pane.top + 20);
    kxtest::MousePress(&chart, from);
    for (int i = 1; i <= 5; ++i)
        kxtest::MouseMove(&chart, from + QPoint(0, 8 * i));
    kxtest::MouseRelease(&chart, from + QPoint(0, 40));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return button->isVisible(); }, 2000));
    EXPECT_EQ(0, chart.m_Properties.m_nUserYScale[0]);
    kxtest::MouseClick(button, QPoint(10, 10));
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(1, chart.m_Properties.m_nUserYScale[0]);
}

// The latest prices the gateway gives value the positions at once, as a notice would.
TEST_F(ChartOrdersOnBroker, TheLatestPricesValueThePositions) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    Admin("price", R"({"product": "USD/JPY", "bid": "150.400"})");
    // The push channel's notice of that price comes and goes first.
    kxtest::PumpUntil([] { return false; }, 1000);
    const std::size_t asked = broker_->Requests("price/GetLatestPrice").size();
    // A value no price gives, so the reply's is seen.
    std::vector<CChartContractInfo*> records;
    const CPositionArray* all = form_->Chart().GetChartPositionArray();
    for (std::size_t i = 0; i < all->size(); ++i)
        for (const auto& r : all->at(i)->m_arrContractInfo)
            records.push_back(r.get());
    ASSERT_FALSE(records.empty());
    for (CChartContractInfo* r : records)
        r->m_llHyokaSoneki = 777;
    form_->RequestValuationPrices();
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return broker_->Requests("price/GetLatestPrice").size() > asked; }, 5000));
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] {
            return std::none_of(records.begin(), records.end(), [](const CChartContractInfo* r) {
                return r->m_llHyokaSoneki == 777;
            });
        },
        5000));
}

// A position's tip shown under the pointer takes the new value when a price notice revalues the
// position: the tip is drawn again while it stays up.
TEST_F(ChartOrdersOnBroker, AShownPositionTipFollowsTheValuation) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    form_->Current().contract.m_nDispOption |= 0x2;  // position tips
    form_->Chart().m_Properties.m_ContractLineProp.m_nDispOption |= 0x2;
    const CPositionInfo* line = FindMark(
        [](const CPositionInfo& m) { return !m.IsOrder() && m.m_arrContractInfo.size() == 1; });
    ASSERT_NE(nullptr, line);
    const CChartContractInfo* record = line->m_arrContractInfo[0].get();
    QWidget& tip = form_->Chart().ToolTip();
    // The chart's tips show in the active window.
    frame_.activateWindow();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return QApplication::activeWindow() == &frame_; }, 2000));
    kxtest::MouseMove(&form_->Chart(), Icon(*line) + QPoint(0, 1));
    kxtest::MouseMove(&form_->Chart(), Icon(*line));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return tip.isVisible(); }, 3000));
    const QImage before = tip.grab().toImage();
    const int64_t value = record->m_llHyokaSoneki;
    bool moved = false;
    for (int i = 0; i < 20 && !moved; ++i) {
        Admin("price", R"({"product": "USD/JPY", "bid": "151.300"})");
        moved = kxtest::PumpUntil([&] { return record->m_llHyokaSoneki != value; }, 500);
    }
    ASSERT_TRUE(moved);
    kxtest::PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(tip.isVisible());
    EXPECT_NE(before, tip.grab().toImage()) << "the tip still shows the old value";
}

// Each cancel reply belongs to its own request. A single cancel and a cancel-all of the same
// order go out one after the other; the broker takes the first and refuses the second (its
// version of the order is gone). The receipt is that of the request that succeeded, and the
// refused one shows its error: a form-wide "cancel-all pending" flag took the single cancel's
// reply for the cancel-all's, or the other way round.
TEST_F(ChartOrdersOnBroker, EachCancelReplyIsTheReplyOfItsOwnRequest) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    const CPositionInfo* single = OrderMark("0", "0");
    ASSERT_NE(nullptr, single);
    form_->Current().order.m_nDispOption = (form_->Current().order.m_nDispOption & ~0x40) | 0x20;
    boxes_.answerNext(1);
    ASSERT_NO_FATAL_FAILURE(MenuOnMark(*single, 32865));
    boxes_.answerNext(1);
    platform::MessageQueue::ui().send(form_->GetSafeHwnd(), chartmsg::kOrderCancelAll, 0, 0);
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return CancelRequests().size() == 2 && form_->PendingCancels() == 0; }, 15000));
    kxtest::PumpUntil([] { return false; }, 300);
    const bool singleFirst = CancelRequests()[0].size() == 1;
    EXPECT_EQ((std::vector<std::string>{singleFirst ? "2021" : "2033"}), frame_.Opened());
    ASSERT_EQ(3u, boxes_.shown().size()) << "two questions and the refusal";
}

// A cancel reply without a status or an error still ends the request's wait, and shows nothing.
TEST_F(ChartOrdersOnBroker, AReplyWithoutStatusEndsTheWait) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    Admin("script", R"({"replies": {"order/cancel/CancelOrder": [{"status": ""}]}})");
    const CPositionInfo* single = OrderMark("0", "0");
    ASSERT_NE(nullptr, single);
    form_->Current().order.m_nDispOption |= 0x20;
    boxes_.answerNext(1);
    ASSERT_NO_FATAL_FAILURE(MenuOnMark(*single, 32865));
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] { return broker_->Requests("order/cancel/CancelOrder").size() == 1; }, 15000));
    EXPECT_TRUE(kxtest::PumpUntil([&] { return form_->PendingCancels() == 0; }, 15000));
    kxtest::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(1u, boxes_.shown().size()) << "the question only";
    EXPECT_TRUE(frame_.Opened().empty());
}

// Cancelling a settle order frees the positions it held: they are asked for again.
TEST_F(ChartOrdersOnBroker, CancellingASettleOrderAsksForThePositionsAgain) {
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    const CPositionInfo* settle = FindMark([](const CPositionInfo& m) {
        return m.IsOrder() && m.m_pOrderInfo->m_strNewSettle == "1";
    });
    ASSERT_NE(nullptr, settle);
    form_->Current().order.m_nDispOption |= 0x20 | 0x40;
    kxtest::PumpUntil([] { return false; }, 300);
    const std::size_t asked = broker_->Requests("reference/GetOpenContractList").size();
    boxes_.answerNext(1);
    ASSERT_NO_FATAL_FAILURE(MenuOnMark(*settle, 32865));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return form_->PendingCancels() == 0; }, 15000));
    EXPECT_TRUE(kxtest::PumpUntil(
        [&] { return broker_->Requests("reference/GetOpenContractList").size() > asked; }, 5000));
}

// The order change opened from a chart whose frame floats outside the main window opens outside
// too, at the chart frame's right edge and top; inside the main window nothing is published.
TEST_F(ChartOrdersOnBroker, AChangeFromAFloatingChartOpensOutside) {
    QWidget main;
    main.resize(1000, 760);
    auto* client = new platform::ui::MdiClient(&main);
    client->setGeometry(0, 0, 1000, 760);
    main.show();
    auto* frame = new CKXMDIChildWnd(client);
    frame->Create("USD/JPY", 0x40CF0000, platform::ui::Rect{40, 30, 960, 700});
    frame->SetDesktopButton(true);
    frame->show();
    form_->setParent(frame);
    form_->show();
    // The form goes back to the fixture's frame before the MDI frame goes.
    const struct Back {
        Scr3002Form& form;
        QWidget& frame;
        ~Back() { form.setParent(&frame); }
    } back{*form_, frame_};
    ASSERT_NO_FATAL_FAILURE(ShowChart());
    const CPositionInfo* order = FindMark([](const CPositionInfo& m) {
        return m.IsOrder() && m.m_pOrderInfo->m_strChangeable == "1";
    });
    ASSERT_NE(nullptr, order);
    const std::string id = order->m_pOrderInfo->m_strOrderNo;
    for (const bool floating : {false, true}) {
        SCOPED_TRACE(floating);
        if (floating) {
            frame->sendSysCommand(platform::ui::syscmd::kDesktopMode);
            ASSERT_TRUE(frame->isFloating());
            kxtest::PumpUntil([] { return false; }, 100);
            form_->Chart().PaintNow();
        }
        const CPositionInfo* mark = FindMark([&](const CPositionInfo& m) {
            return m.IsOrder() && m.m_pOrderInfo->m_strOrderNo == id;
        });
        ASSERT_NE(nullptr, mark);
        opened_.clear();
        ASSERT_NO_FATAL_FAILURE(MenuOnMark(*mark, 32864));
        ASSERT_EQ(1u, opened_.size());
        EXPECT_EQ("2007", opened_[0].screenNo);
        if (!floating) {
            EXPECT_EQ(0u, opened_[0].items.count("SCREEN_POS"));
            EXPECT_EQ(0u, opened_[0].items.count("OUTBOUND_FLAG"));
            continue;
        }
        const platform::ui::Rect r = platform::ui::WindowRectOnScreen(frame);
        EXPECT_EQ(
            std::to_string(r.right) + "," + std::to_string(r.top) + "," + std::to_string(r.left),
            opened_[0].items["SCREEN_POS"]);
        EXPECT_EQ("1", opened_[0].items["OUTBOUND_FLAG"]);
    }
    frame->sendSysCommand(platform::ui::syscmd::kDesktopMode);
}

}  // namespace
