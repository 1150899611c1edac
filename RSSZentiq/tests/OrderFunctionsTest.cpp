// The order functions in cells of the headless engine, against the program's stand-in: the
// input-complete gate, what reaches the program, the input cell set back, and calls that arrive
// while a body's window is open.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTimer>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BrokerStandIn.h"
#include "RSSZentiq/core/CCommWnd.h"
#include "app/CVOSRSSApp.h"
#include "app/OrderFunctions.h"
#include "app/ProgramChannel.h"
#include "calc/CalcSheetHost.h"
#include "kxtest/TempDir.h"
#include "platform/sheet/HeadlessEngine.h"
#include "platform/ui/MessageBox.h"

namespace order_functions_test {

using namespace rss;
using platform::sheet::Argument;
using platform::sheet::CellRef;
using platform::sheet::CellValue;

// The engine as the add-in process's link to Calc presents it: a call Calc made while a read of
// ours waited is held, and released to the event loop when the read has its answer, before the
// read returns. Only the reads and writes the order bodies use reach the engine.
class HoldingHost final : public platform::sheet::SheetHost {
public:
    explicit HoldingHost(platform::sheet::HeadlessEngine& engine) : engine_(engine) {}
    // Held during the next read.
    mutable std::function<void()> held;

    void deferWrite(platform::sheet::CellWrite write) override {
        engine_.deferWrite(std::move(write));
    }
    std::optional<platform::sheet::CellContents> readCell(const CellRef& cell) const override {
        if (held) {
            // Posted to the host's own object: a call not served by the end of the test is
            // dropped with the host.
            QMetaObject::invokeMethod(&releases_, std::move(held), Qt::QueuedConnection);
            held = nullptr;
        }
        return engine_.readCell(cell);
    }

    // Behind the held call, as the link runs it.
    void afterEarlierCalls(std::function<void()> step) override {
        QMetaObject::invokeMethod(&releases_, std::move(step), Qt::QueuedConnection);
    }

    bool registerFunction(platform::sheet::FunctionSpec, platform::sheet::FunctionBody) override {
        return false;
    }
    bool registerCommand(std::string, std::function<void()>) override { return false; }
    void setCommandBar(std::vector<platform::sheet::CommandButton>) override {}
    void setCommandState(const std::string&, bool) override {}
    std::optional<std::vector<std::vector<CellValue>>> readBlock(const CellRef&, int32_t,
                                                                 int32_t) const override {
        return std::nullopt;
    }
    std::vector<CellRef> findFormulas(std::string_view) const override { return {}; }
    std::optional<CellRef> findCall(std::string_view, const std::vector<Argument>&) const override {
        return std::nullopt;
    }
    size_t reenterFormulas(const std::vector<std::string>&, std::vector<CellRef>*) override {
        return 0;
    }
    std::string activeSheet() const override { return "Sheet1"; }
    std::string activeDocument() const override { return {}; }
    std::vector<std::string> visibleSheets() const override { return {"Sheet1"}; }
    std::optional<std::string> shownSheet(std::string_view) const override { return "Sheet1"; }
    void setCalculationMode(platform::sheet::CalculationMode) override {}
    platform::sheet::CalculationMode calculationMode() const override {
        return platform::sheet::CalculationMode::Automatic;
    }
    void setScreenUpdating(platform::sheet::ScreenUpdating) override {}
    void setEventHandler(std::function<void(const platform::sheet::SheetEvent&)>) override {}
    CellValue listenTopic(const std::string&) override { return CellValue::Empty(); }
    void publishTopic(const std::string&, CellValue) override {}
    void setTopicHandlers(platform::sheet::TopicHandlers) override {}
    std::optional<CellRef> activeCell(std::string_view) const override { return std::nullopt; }
    std::optional<platform::sheet::RangeRef> selection(std::string_view) const override {
        return std::nullopt;
    }
    bool selectRange(const platform::sheet::RangeRef&) override { return false; }
    void watchSelection(std::function<void(const platform::sheet::RangeRef&)>) override {}
    bool writeFormulaNow(const CellRef&, const platform::sheet::FunctionCall&) override {
        return false;
    }
    bool writeFormulasNow(const std::vector<platform::sheet::FormulaEntry>&) override {
        return false;
    }

private:
    platform::sheet::HeadlessEngine& engine_;
    mutable QObject releases_;
};

class OrderFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(process.channel(), nullptr) << process.error();
        std::filesystem::copy_file(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat",
                                   folder.file("DataDictionary.dat"));
        broker = std::make_unique<rsstest::BrokerStandIn>(*process.channel(), KX_RESOURCES_DIR);
        broker->account.loginId = "demo001";
        broker->account.isFifo = "0";
        broker->AddProduct("USD/JPY", 3, "0.001");
        program = std::make_unique<ProgramChannel>(*process.channel());
        app = std::make_unique<CVOSRSSApp>(engine, windows, *program,
                                           CVOSRSSApp::Options{folder.path(), folder.file("RSS")});
        SetOrderBodies(*app, engine, *program, Port());
        ASSERT_TRUE(app->OnAddInOpen());
        ASSERT_TRUE(app->connected()) << program->lastError();
        app->SetOrderEnable();
        ASSERT_TRUE(app->orderEnable());
        broker->received.clear();
    }
    OrderUserPort Port() {
        return {[this](const std::string& text) { shown.push_back("box " + text); },
                [this](const std::string& text) {
                    shown.push_back("ask " + text);
                    return true;
                },
                [this](const std::string& screen, const ScreenLinkItems&) {
                    shown.push_back("window " + screen);
                    if (duringWindow) {
                        const std::function<void()> during = std::move(duringWindow);
                        duringWindow = nullptr;
                        during();
                    }
                    const int answer = answers.empty() ? 2 : answers.front();
                    if (!answers.empty()) {
                        answers.pop_front();
                    }
                    return answer;
                }};
    }
    static CellRef At(const char* a1) {
        CellRef cell = *platform::sheet::ParseA1(a1);
        cell.sheet = "Sheet1";
        return cell;
    }
    void Enter(const char* a1, const std::string& input) {
        const auto entered = engine.enter(At(a1), input);
        ASSERT_TRUE(entered.ok()) << a1 << " " << input;
    }
    std::vector<uint32_t> SentKinds() const {
        std::vector<uint32_t> kinds;
        for (const RssRequest& request : broker->received) {
            kinds.push_back(request.kind());
        }
        return kinds;
    }
    static std::string OneOrder(const std::string& amount, const std::string& useConfirm,
                                const std::string& input) {
        return "=FXONEORDER(\"USD/JPY\",\"買\",\"新規\",\"指値\",\"150.123\",\"\",\"\",\"\","
               "\"当日\",\"\",\"" +
               amount + "\",\"" + useConfirm + "\",\"0\",\"\"," + input + ")";
    }

    // FXONEORDER's call as Calc makes it from A<row+1> with its input cell B<row+1> holding
    // input.
    static platform::sheet::CallContext OneOrderCall(const char* amount, const char* confirm,
                                                     int row, double input,
                                                     const char* inputSheet = "Sheet1") {
        platform::sheet::CallContext context;
        for (const char* text : {"USD/JPY", "買", "新規", "指値", "150.123", "", "", "", "当日", "",
                                 amount, confirm, "0"}) {
            Argument argument;
            argument.kind = Argument::Kind::Text;
            argument.text = text;
            context.arguments.push_back(argument);
        }
        context.arguments.emplace_back();  // CloseCond omitted
        Argument reference;
        reference.kind = Argument::Kind::Reference;
        reference.reference.first = CellRef{inputSheet, 1, row};
        reference.value = CellValue::Number(input);
        context.arguments.push_back(reference);
        context.caller = CellRef{"Sheet1", 0, row};
        return context;
    }

    rsstest::ChannelTestProcess process;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scopedBoxes{boxes};
    kxtest::TempDir folder;
    std::unique_ptr<rsstest::BrokerStandIn> broker;
    std::unique_ptr<ProgramChannel> program;
    platform::sheet::HeadlessEngine engine{"Book1", {"Sheet1"}};
    NoAddinWindows windows;
    std::unique_ptr<CVOSRSSApp> app;
    std::vector<std::string> shown;
    std::deque<int> answers;
    std::function<void()> duringWindow;
};

// Setting the input cell orders once; the cell reads 0 afterwards and a recalculation orders
// nothing more.
TEST_F(OrderFunctionsTest, TheInputCellOrdersOnceAndIsSetBack) {
    Enter("A1", OneOrder("10", "", "B1"));
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("FXONEORDER()"));
    EXPECT_TRUE(broker->received.empty());
    Enter("B1", "=TRUE");
    ASSERT_EQ(SentKinds(), std::vector<uint32_t>{RSS_REQ_NEW_ORDER});
    const auto block = broker->received[0].payloadAs<tagRSS_ORDER_REQUEST>();
    ASSERT_TRUE(block);
    EXPECT_EQ(GetRssText(block->currencyPair), "USD/JPY");
    EXPECT_EQ(GetRssText(block->orderQty), "10");
    EXPECT_EQ(engine.value(At("B1")), CellValue::Number(0));
    engine.calculate();
    EXPECT_EQ(broker->received.size(), 1u);
    EXPECT_TRUE(shown.empty());

    // A refused order: its box, nothing sent, the cell set back all the same.
    Enter("A2", OneOrder("0", "", "B2"));
    Enter("B2", "1");
    EXPECT_EQ(shown, std::vector<std::string>{"box 数量は1～99999の範囲で入力してください。"});
    EXPECT_EQ(broker->received.size(), 1u);
    EXPECT_EQ(engine.value(At("B2")), CellValue::Number(0));

    // The confirmation: 戻る sends nothing, 注文 sends.
    shown.clear();
    answers = {3003, 1};
    Enter("A3", OneOrder("5", "1", "B3"));
    Enter("B3", "=TRUE");
    Enter("B3", "=TRUE");
    EXPECT_EQ(shown, (std::vector<std::string>{"window 2008", "window 2008"}));
    EXPECT_EQ(SentKinds(), (std::vector<uint32_t>{RSS_REQ_NEW_ORDER, RSS_REQ_NEW_ORDER}));
}

// The gate reads the value the reference had when the call was calculated. An omitted reference
// passed and ordered again at every recalculation, with no cell to set back.
TEST_F(OrderFunctionsTest, InputCompleteGate) {
    struct Case {
        Argument argument;
        bool passes;
    };
    const auto reference = [](CellValue value) {
        Argument argument;
        argument.kind = Argument::Kind::Reference;
        argument.reference.first = At("B1");
        argument.value = std::move(value);
        return argument;
    };
    const Case cases[] = {
        {Argument{}, false},
        {reference(CellValue::Number(1)), true},
        {reference(CellValue::Number(-2.5)), true},
        {reference(CellValue::Number(0.5)), false},
        {reference(CellValue::Number(0)), false},
        {reference(CellValue::Text(" 3 ")), true},
        {reference(CellValue::Text("1abc")), false},
        {reference(CellValue::Text("はい")), false},
        {reference(CellValue::Empty()), false},
        {reference(CellValue::Error(platform::sheet::SheetError::NotAvailable)), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(InputCompletePasses(cases[i].argument), cases[i].passes) << i;
    }
}

// Calls that arrive while a body's window is open wait their turn and then run in order; past
// the bound they are refused and their input cells set back.
TEST_F(OrderFunctionsTest, CallsDuringAWindowWaitTheirTurn) {
    OrderBodies bodies(*app, engine, *program, Port());
    const auto call = [](const char* amount, const char* confirm, int row) {
        return OneOrderCall(amount, confirm, row, 1);
    };
    answers = {1};
    duringWindow = [&] {
        for (int row = 1; row <= static_cast<int>(kMaxWaitingOrderCalls) + 1; ++row) {
            EXPECT_EQ(
                bodies.Call("FXONEORDER", call(std::to_string(row % 50 + 1).c_str(), "", row)),
                CellValue::Text("FXONEORDER()"));
        }
        EXPECT_EQ(bodies.waiting(), kMaxWaitingOrderCalls);
        EXPECT_TRUE(broker->received.empty());  // nothing runs while the window is open
        // The running cell and a waiting one calculated again (Calc went on while their input
        // cells still held TRUE): the same orders, not taken twice; nor refused as too many.
        bodies.Call("FXONEORDER", call("7", "1", 0));
        bodies.Call("FXONEORDER", call("2", "", 1));
        EXPECT_EQ(bodies.waiting(), kMaxWaitingOrderCalls);
    };
    bodies.Call("FXONEORDER", call("7", "1", 0));
    EXPECT_EQ(bodies.waiting(), 0u);
    ASSERT_EQ(broker->received.size(), kMaxWaitingOrderCalls + 1);
    const auto amountOf = [&](std::size_t i) {
        return GetRssText(broker->received[i].payloadAs<tagRSS_ORDER_REQUEST>()->orderQty);
    };
    EXPECT_EQ(amountOf(0), "7");
    EXPECT_EQ(amountOf(1), "2");
    EXPECT_EQ(amountOf(kMaxWaitingOrderCalls), std::to_string(kMaxWaitingOrderCalls % 50 + 1));
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[1], "box " + std::string(kOrderCallsBusy));
}

// Guards against one TRUE placing two or three orders: Calc calculated the cell again (a hard
// recalculation, a macro's calculateAll) after its body had run but before the reset of its input
// cell arrived, and each of those calls ordered again.
TEST_F(OrderFunctionsTest, ACellOrdersOncePerChangeOfItsInputToTrue) {
    OrderBodies bodies(*app, engine, *program, Port());
    const auto orders = [&] { return broker->received.size(); };
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    ASSERT_EQ(orders(), 1u);
    // Calculated twice more with the input still TRUE, the reset not yet read back.
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    EXPECT_EQ(orders(), 1u);
    EXPECT_EQ(bodies.awaitingReset(), 1u);

    // Calc calculates the cell with its input set back: the next TRUE is a new order.
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 0));
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    EXPECT_EQ(orders(), 2u);

    // A cell Calc does not calculate again after the reset (out of view): the input cell read
    // back shows the reset, so the user's next TRUE orders.
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    EXPECT_EQ(orders(), 2u);
    const auto deadline = std::chrono::steady_clock::now() + 5 * kResetReadBackEvery;
    while (bodies.awaitingReset() != 0 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(engine.value(At("B1")), CellValue::Number(0));
    ASSERT_EQ(bodies.awaitingReset(), 0u);
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    EXPECT_EQ(orders(), 3u);

    // Another cell orders on its own while the first waits for its reset.
    bodies.Call("FXONEORDER", OneOrderCall("4", "", 1, 1));
    bodies.Call("FXONEORDER", OneOrderCall("4", "", 1, 1));
    EXPECT_EQ(orders(), 4u);

    // An input cell the read-back gets no answer for (Calc busy, its sheet gone) is not taken as
    // set back: Calc calculating the cell again is still the same order.
    bodies.Call("FXONEORDER", OneOrderCall("5", "", 2, 1, "Elsewhere"));
    EXPECT_EQ(orders(), 5u);
    const auto later = std::chrono::steady_clock::now() + 3 * kResetReadBackEvery;
    while (std::chrono::steady_clock::now() < later) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    bodies.Call("FXONEORDER", OneOrderCall("5", "", 2, 1, "Elsewhere"));
    EXPECT_EQ(orders(), 5u);
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
}

// Calc calculates the cell again with its input still TRUE while the read-back's read waits (a
// slow calculateAll), then sets the input back and answers the read with 0. The held call is
// served after that answer: it is the same order, not a second one.
TEST_F(OrderFunctionsTest, ACallHeldWhileTheResetIsReadBackIsTheSameOrder) {
    HoldingHost host(engine);
    OrderBodies bodies(*app, host, *program, Port());
    const auto orders = [&] { return broker->received.size(); };
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    ASSERT_EQ(orders(), 1u);
    ASSERT_EQ(engine.value(At("B1")), CellValue::Number(0));
    bool served = false;
    host.held = [&] {
        bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
        served = true;
    };
    const auto deadline = std::chrono::steady_clock::now() + 5 * kResetReadBackEvery;
    while ((!served || bodies.awaitingReset() != 0) &&
           std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(served);
    EXPECT_EQ(orders(), 1u);
    // The reset was seen: the user's next TRUE orders.
    ASSERT_EQ(bodies.awaitingReset(), 0u);
    bodies.Call("FXONEORDER", OneOrderCall("3", "", 0, 1));
    EXPECT_EQ(orders(), 2u);
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
}

// The same over the real link to Calc, where a message held ahead of the stale call asks Calc
// in turn: while the read-back's read waits, Calc sends a table call (whose body asks Calc for
// its sheets), calculates the order cell again with its input still TRUE, and then answers the
// read with the reset. The table call's question runs the event loop before the stale call is
// served; the stale call is still the same order.
TEST_F(OrderFunctionsTest, ACallHeldBehindOneThatAsksCalcIsTheSameOrder) {
    kxtest::TempDir sockets;
    calc::CalcSheetHost host;
    std::string error;
    ASSERT_TRUE(host.listen(sockets.file("RSSZentiq.sock"), &error)) << error;
    OrderBodies bodies(*app, host, *program, Port());
    using platform::sheet::ArgumentKind;
    std::vector<ArgumentKind> kinds(13, ArgumentKind::Text);
    kinds.push_back(ArgumentKind::Table);
    kinds.push_back(ArgumentKind::Reference);
    ASSERT_TRUE(host.registerFunction(
        {"FXONEORDER", kinds}, [&](const auto& call) { return bodies.Call("FXONEORDER", call); }));
    int asked = 0;
    ASSERT_TRUE(host.registerFunction({"FXPOSITIONINFO", {}}, [&](const auto&) {
        host.activeSheet();
        ++asked;
        return CellValue::Text("FXPOSITIONINFO()");
    }));
    int orderCalls = 0;
    host.setTrace([&](const std::string& line) {
        orderCalls += line.find("\"function\":\"FXONEORDER\"") != std::string::npos ? 1 : 0;
    });

    // FXONEORDER in A1 with its input cell B1, as the extension sends the call.
    const auto orderCall = [](double input) {
        QJsonArray args;
        for (const char* text :
             {"USD/JPY", "買", "新規", "指値", "150.123", "", "", "", "当日", "", "3", "", "0"}) {
            args.append(QJsonObject{{"kind", "text"}, {"value", text}});
        }
        args.append(QJsonObject{{"kind", "missing"}});
        args.append(QJsonObject{{"kind", "reference"},
                                {"sheet", "Sheet1"},
                                {"address", "$B$1"},
                                {"value", QJsonObject{{"kind", "number"}, {"value", input}}}});
        const QJsonObject message{
            {"op", "call"},
            {"function", "FXONEORDER"},
            {"args", args},
            {"document", "5"},
            {"caller", QJsonObject{{"sheet", "Sheet1"}, {"address", "$A$1"}}}};
        return QJsonDocument(message).toJson(QJsonDocument::Compact) + "\n";
    };
    QLocalSocket calc;
    bool burstSent = false;
    QObject::connect(&calc, &QLocalSocket::readyRead, [&] {
        while (calc.canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(calc.readLine()).object();
            const QString op = request.value("op").toString();
            QJsonObject answer{{"reply", request.value("id")}};
            if (op == "read") {
                if (!burstSent) {
                    burstSent = true;
                    calc.write(R"({"op":"call","function":"FXPOSITIONINFO","args":[],)"
                               R"("document":"5"})"
                               "\n");
                    calc.write(orderCall(1));
                }
                answer.insert("found", true);
                answer.insert("value", QJsonObject{{"kind", "number"}, {"value", 0}});
            } else if (op == "sheets") {
                // The user makes another sheet active, and Calc answers a moment later.
                calc.write(R"({"op":"event","name":"SheetActivate","document":"5",)"
                           R"("sheet":"Sheet2"})"
                           "\n");
                calc.flush();
                answer.insert("active", "Sheet1");
                QTimer::singleShot(50, &calc, [&calc, answer] {
                    calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
                    calc.flush();
                });
                continue;
            } else {
                continue;
            }
            calc.write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
            calc.flush();
        }
    });
    calc.connectToServer(QString::fromStdString(sockets.file("RSSZentiq.sock")));
    const auto runUntil = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10 * kResetReadBackEvery;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return host.link().connectionCount() == 1; }));
    const auto orders = [&] { return broker->received.size(); };

    calc.write(orderCall(1));
    calc.flush();
    ASSERT_TRUE(runUntil([&] { return orders() == 1 && bodies.awaitingReset() == 1; }));
    ASSERT_TRUE(runUntil([&] {
        return asked == 1 && orderCalls == 2 && bodies.awaitingReset() == 0;
    })) << "asked "
        << asked << ", order calls " << orderCalls << ", awaiting " << bodies.awaitingReset();
    EXPECT_EQ(orders(), 1u);

    // The reset was seen: the user's next TRUE orders.
    calc.write(orderCall(1));
    calc.flush();
    EXPECT_TRUE(runUntil([&] { return orders() == 2; }));
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
}

// Every order function from its cell: the arguments reach the payload in their places.
TEST_F(OrderFunctionsTest, EachFunctionFromItsCell) {
    COrderInfo& order = broker->AddOrder("1000000001", "USD/JPY");
    order.isChangeable = "1";
    broker->AddPosition("P1", "USD/JPY", "1", 5);
    for (const uint32_t kind : {RSS_REQ_WORKING_ORDERS, RSS_REQ_POSITIONS}) {
        CCommWnd::Request request;
        request.kind = kind;
        ASSERT_TRUE(program->window().SendRequest(request).ok());
    }
    struct Case {
        std::string formula;
        std::deque<int> answers;
        std::vector<uint32_t> sent;
        std::size_t at;  // a payload byte to compare, and its text
        const char* text;
    };
    const Case cases[] = {
        {"FXSTREAMINGORDER(\"USD/JPY\",\"売\",\"新規\",\"3\",\"150.5\",\"0\",\"\",B1)",
         {},
         {RSS_REQ_NEW_ORDER},
         16,
         "150.5"},
        {"FXQUICKORDER(\"USD/JPY\",\"買\",\"決済\",\"2\",\"0\",B1)",
         {},
         {RSS_REQ_QUICK_ORDER},
         320,
         "P1"},
        {"FXIFDONEORDER(\"USD/JPY\",\"買\",\"指値\",\"150\",\"\",\"当日\",\"\",\"売\",\"指値\","
         "\"151\",\"\",\"当日\",\"\",\"1\",\"1\",\"0\",B1)",
         {1},
         {RSS_REQ_NEW_ORDER},
         89,
         "151"},
        {"FXOCOORDER(\"USD/JPY\",\"買\",\"新規\",\"指値\",\"149\",\"トリガ\",\"151\",\"当日\",\"\","
         "\"1\",\"\",\"0\",\"\",B1)",
         {},
         {RSS_REQ_NEW_ORDER},
         89,
         "151"},
        {"FXIFDONEOCOORDER(\"USD/JPY\",\"買\",\"指値\",\"150\",\"\",\"当日\",\"\",\"売\",\"指値\","
         "\"トリガ\",\"152\",\"148\",\"当日\",\"\",\"1\",\"\",\"0\",B1)",
         {},
         {RSS_REQ_NEW_ORDER},
         180,
         "148"},
        {"FXMODIFYORDER(\"価格\",\"1000000001\",\"1\",\"150.2\",\"\",\"\",\"\",\"\",\"0\",B1)",
         {},
         {RSS_REQ_CHANGE_ORDER},
         50,
         "150.2"},
        {"FXCANCELORDER(\"1000000001\",\"1\",\"\",\"0\",B1)",
         {},
         {RSS_REQ_CANCEL_ORDER},
         5,
         "1000000001"},
        {"FXCLOSEALLPOSITION(\"0\",\"1\",\"0\",B1)", {2}, {}, 0, ""},
        {"FXCLOSEALLPOSITION(\"0\",\"\",\"0\",B1)", {}, {RSS_REQ_SETTLE_CANCEL}, 0, "0001"},
    };
    for (const Case& c : cases) {
        broker->received.clear();
        shown.clear();
        answers = c.answers;
        Enter("A1", "=" + c.formula);
        Enter("B1", "=TRUE");
        EXPECT_EQ(SentKinds(), c.sent)
            << c.formula << " shown: " << ::testing::PrintToString(shown);
        if (!c.sent.empty() && !broker->received.empty()) {
            const std::vector<unsigned char>& payload = broker->received[0].payload;
            ASSERT_GT(payload.size(), c.at) << c.formula;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload.data() + c.at)), c.text)
                << c.formula;
        }
        EXPECT_EQ(engine.value(At("B1")), CellValue::Number(0)) << c.formula;
    }
}

// Settle-all and the close designation with their input-complete reference left out: they settled
// everything, or set the designation, at every recalculation.
TEST_F(OrderFunctionsTest, AnOmittedInputReferenceDoesNothing) {
    broker->AddOrder("1000000001", "USD/JPY");
    broker->AddPosition("P1", "USD/JPY", "1", 5);
    for (const uint32_t kind : {RSS_REQ_WORKING_ORDERS, RSS_REQ_POSITIONS}) {
        CCommWnd::Request request;
        request.kind = kind;
        ASSERT_TRUE(program->window().SendRequest(request).ok());
    }
    broker->received.clear();
    Enter("A1", "=FXCLOSEALLPOSITION(\"0\",\"\",\"0\",)");
    Enter("A2", "=FXSETOPENCLOSEINFO(\"不可(オートネッティング)\",)");
    engine.calculate();
    engine.calculate();
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("FXCLOSEALLPOSITION()"));
    EXPECT_TRUE(broker->received.empty());
    EXPECT_TRUE(shown.empty());
}

// The designation read (its cells kept once each in the cell list) and set.
TEST_F(OrderFunctionsTest, CloseDesignationReadAndSet) {
    Enter("A1", "=FXGETOPENCLOSEINFO()");
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("可能(建玉指定決済)"));
    engine.calculate();
    Enter("A3", "=FXGETOPENCLOSEINFO()");
    std::vector<std::string> kept;
    for (const auto& task : program->tasks().Cells()) {
        kept.push_back(task->functionName + " " + std::to_string(task->kind) + " " +
                       task->sheetRef + " " + task->callerAddress);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"FXGETOPENCLOSEINFO 32 []Sheet1 $A$1",
                                              "FXGETOPENCLOSEINFO 32 []Sheet1 $A$3"}));
    Enter("A2", "=FXSETOPENCLOSEINFO(\"不可(オートネッティング)\",B2)");
    Enter("B2", "=TRUE");
    const std::vector<uint32_t> kinds = SentKinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), uint32_t{RSS_REQ_CLOSE_DESIGNATION});
    EXPECT_EQ(engine.value(At("B2")), CellValue::Number(0));
}

}  // namespace order_functions_test
