// The application object in the headless engine: the open step's registrations and toolbar, the
// saved toolbar settings, the five commands, connecting and the sheet and workbook events.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/AddinWindows.h"
#include "app/CVOSRSSApp.h"
#include "app/FunctionTable.h"
#include "app/LiveFeed.h"
#include "calc/CalcSheetHost.h"
#include "kxtest/QtLoop.h"
#include "kxtest/TempDir.h"
#include "platform/sheet/HeadlessEngine.h"
#include "platform/ui/MessageBox.h"

namespace rss {
namespace {

using platform::sheet::CellRef;
using platform::sheet::CellValue;
using platform::sheet::CellWrite;
using platform::sheet::HeadlessEngine;
using platform::sheet::ScreenUpdating;
using platform::sheet::SheetError;

CellRef At(const char* address, const char* sheet = "Sheet1") {
    CellRef cell = *platform::sheet::ParseA1(address);
    cell.sheet = sheet;
    return cell;
}

// The program's channel as the application object sees it: whether the program is there, and
// what was asked of it.
class ScriptedChannel final : public AddinChannel {
public:
    bool programRunning = false;
    bool open = false;
    std::vector<std::string> calls;

    bool OpenChannel() override {
        calls.push_back("open");
        open = programRunning;
        return open;
    }
    void CloseChannel() override {
        calls.push_back("close");
        open = false;
    }
    bool IsRequestAreaOpen() const override { return open; }
    void SendConnectRequests() override { calls.push_back("connect requests"); }
    void InvalidateMargin() override { calls.push_back("margin"); }
    void RefreshLists() override { calls.push_back("lists"); }
    void DropRequestTasks() override { calls.push_back("drop requests"); }
    void DropCellTasks(const std::string& document) override {
        calls.push_back("drop cells of " + document);
    }
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AddinAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat",
                                   folder.file("DataDictionary.dat"));
    }

    void open() {
        app = std::make_unique<CVOSRSSApp>(engine, windows, channel,
                                           CVOSRSSApp::Options{folder.path(), settingsFolder});
        for (const char* name : {"FXORDERINFO", "FXORDERINFODETAIL", "FXMARKETINFO2"}) {
            app->setFunctionBody(name, [this, name](const platform::sheet::CallContext& call) {
                calls[name] += 1;
                screenOffDuringCall =
                    screenOffDuringCall || engine.screenUpdating() == ScreenUpdating::Off;
                refreshingDuringCall = refreshingDuringCall || app->refreshing();
                inWorkbookEventDuringCall = inWorkbookEventDuringCall || app->inWorkbookEvent();
                (void)call;
                return CellValue::Text(CallText(name));
            });
        }
        ASSERT_TRUE(app->OnAddInOpen());
    }

    bool press(const std::string& command) {
        const auto& bar = engine.commandBar();
        for (size_t i = 0; i < bar.size(); ++i) {
            if (bar[i].command == command) {
                return engine.pressButton(i + 1);
            }
        }
        return false;
    }

    kxtest::QtLoop loop;
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scopedBoxes{boxes};
    kxtest::TempDir folder;  // the add-in's folder: its data dictionary
    std::string settingsFolder = folder.file("RSS");
    HeadlessEngine engine{"Book1", {"Sheet1", "Sheet2"}};
    ScriptedAddinWindows windows;
    ScriptedChannel channel;
    std::unique_ptr<CVOSRSSApp> app;
    std::map<std::string, int> calls;
    bool screenOffDuringCall = false;
    bool refreshingDuringCall = false;
    bool inWorkbookEventDuringCall = false;
};

// Without the program the add-in opens as 未接続, with the 25 functions of the table and its five
// buttons; the four preset and slippage functions are not there (#NAME?).
TEST_F(AddinAppTest, OpensWithoutTheProgramAsNotConnected) {
    open();
    EXPECT_FALSE(app->connected());
    EXPECT_EQ(engine.commandState("ConnectionStatus"), false);
    EXPECT_EQ(engine.commandState("SetOrderEnable"), false);
    EXPECT_EQ(engine.commandState("MessageShowOnOff"), true);
    std::vector<std::string> bar;
    for (const auto& button : engine.commandBar()) {
        bar.push_back(button.command + " " + button.caption);
    }
    EXPECT_EQ(bar, (std::vector<std::string>{
                       "FunctionInput 関数入力", "SetOrderEnable 注文できません。", "Refresh 更新",
                       "ConnectionStatus 未接続", "MessageShowOnOff メッセージ表示"}));
    int declared = 0;
    for (const TableFunction& function : AddinRegistrationTable().functions) {
        if (function.selfCheck) {
            continue;
        }
        // A function the engine knows answers through its body; an unknown one is #NAME?, and so
        // is a rate function, which Calc answers itself.
        ASSERT_TRUE(engine.enter(At("A1"), "=" + function.name + "()"));
        const CellValue shown = engine.value(At("A1"));
        const bool registered = function.declared && function.kind != TableFunction::Kind::Rate;
        EXPECT_EQ(shown == CellValue::Error(SheetError::Name), !registered) << function.name;
        declared += registered ? 1 : 0;
    }
    EXPECT_EQ(declared, 25);
    ASSERT_TRUE(engine.enter(At("A1"), "=FXQUICKORDER()"));
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("FXQUICKORDER()"));  // no body yet
    ASSERT_TRUE(engine.enter(At("A1"), "=FXMARKETINFO()"));
    EXPECT_EQ(engine.value(At("A1")), CellValue::Error(SheetError::NotAvailable));

    press("FunctionInput");
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"FunctionInput"}));
    // The data dictionary was read from the add-in's folder: its product, price and margin items
    // first, then the tables'.
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_GT(app->dictionary().size(), 37u);
    EXPECT_EQ(app->dictionary()[9].name, "買気配");
}

// Without its data dictionary the add-in says so once and goes on with none.
TEST_F(AddinAppTest, AMissingDataDictionaryIsShownAndTheOpenGoesOn) {
    std::filesystem::remove(folder.file("DataDictionary.dat"));
    open();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].request.text, "DataDictionary.dat ファイルオープンエラー");
    EXPECT_TRUE(app->dictionary().empty());
    ASSERT_TRUE(engine.enter(At("A1"), "=FXQUICKORDER()"));
    EXPECT_EQ(engine.value(At("A1")), CellValue::Text("FXQUICKORDER()"));
}

// Live values: a cell's topic is connected in the table while a cell listens; prices published in
// a burst reach the cell at most once per 200 ms, the last one last; when the last cell of a
// symbol stops listening, the symbol's subscription is let go.
TEST_F(AddinAppTest, LiveValuesReachTheirCellsAtMostEvery200Ms) {
    open();
    std::vector<std::string> released;
    LiveFeed feed(engine, app->topics(), [&](const std::string& key) { released.push_back(key); });
    std::vector<std::pair<CellValue, std::chrono::steady_clock::time_point>> shown;
    engine.registerFunction(
        {"LIVEBID", {platform::sheet::ArgumentKind::Text}, platform::sheet::Volatility::Stable},
        [&](const platform::sheet::CallContext& call) {
            const CellValue value = engine.listenTopic(MakeTopicKey(call.arguments[0].text, 9));
            shown.emplace_back(value, std::chrono::steady_clock::now());
            return value;
        });
    EXPECT_FALSE(feed.publish("USD/JPY", 9, 27, "150.1"));  // no cell listens yet
    ASSERT_TRUE(engine.enter(At("B1"), "=LIVEBID(\"USD/JPY\")"));
    ASSERT_TRUE(engine.enter(At("B2"), "=LIVEBID(\"EUR/JPY\")"));
    EXPECT_EQ(engine.value(At("B1")), CellValue::Error(SheetError::NotAvailable));
    RtdTopic topic;
    ASSERT_TRUE(app->topics().FindTopic("USD/JPY", 9, &topic));

    shown.clear();
    const auto before = std::chrono::steady_clock::now();
    for (const char* price : {"150.25", "150.5", "150.75"}) {
        EXPECT_TRUE(feed.publish("USD/JPY", 9, 27, price));
    }
    // The first at once (a number: the item's type is 2), the last after the interval.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, CellValue::Number(150.25));
    ASSERT_TRUE(loop.runUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown[1].first, CellValue::Number(150.75));
    EXPECT_GE(shown[1].second - before, LiveFeed::kMinInterval);
    EXPECT_FALSE(feed.waiting());  // 150.5 is never shown
    EXPECT_EQ(engine.value(At("B1")), CellValue::Number(150.75));
    EXPECT_TRUE(feed.publish("USD/JPY", 9, 27, "-"));  // waits for its interval
    ASSERT_TRUE(loop.runUntil([&] { return engine.value(At("B1")) == CellValue::Text("-"); }));

    ASSERT_TRUE(engine.enter(At("B1"), ""));
    EXPECT_FALSE(app->topics().FindTopic("USD/JPY", 9, &topic));
    EXPECT_EQ(released, (std::vector<std::string>{"USD/JPY"}));
    EXPECT_FALSE(feed.publish("USD/JPY", 9, 27, "151"));
}

// Two topics first shown a few milliseconds apart: their next values, published at once, come
// due that far apart, and reach the cells as one update (the later one's time), so from then on
// they go on together.
TEST_F(AddinAppTest, ValuesDueWithinTheGatherWindowReachTheCellsAsOneUpdate) {
    open();
    // A window wide enough for a loaded machine; the feed's own is a few milliseconds.
    LiveFeed feed(engine, app->topics(), {}, std::chrono::seconds(1));
    int pairCalls = 0;
    engine.registerFunction({"BOTHBIDS", {}, platform::sheet::Volatility::Stable},
                            [&](const platform::sheet::CallContext&) {
                                ++pairCalls;
                                const CellValue a = engine.listenTopic("USD/JPY/9");
                                const CellValue b = engine.listenTopic("EUR/JPY/9");
                                return a.kind == CellValue::Kind::Number &&
                                               b.kind == CellValue::Kind::Number
                                           ? CellValue::Number(a.number + b.number)
                                           : CellValue::Error(SheetError::NotAvailable);
                            });
    ASSERT_TRUE(engine.enter(At("C1"), "=BOTHBIDS()"));
    ASSERT_TRUE(feed.publish("USD/JPY", 9, 27, "150"));  // each shown at once
    const auto first = std::chrono::steady_clock::now();
    // The scenario: the second topic's first value comes at least 5 ms after the first's (waits
    // on the clock, not on work to finish).
    while (std::chrono::steady_clock::now() - first < std::chrono::milliseconds(5)) {
    }
    ASSERT_TRUE(feed.publish("EUR/JPY", 9, 27, "160"));
    EXPECT_EQ(engine.value(At("C1")), CellValue::Number(310));
    pairCalls = 0;
    EXPECT_TRUE(feed.publish("USD/JPY", 9, 27, "151"));  // both wait for their intervals
    EXPECT_TRUE(feed.publish("EUR/JPY", 9, 27, "161"));
    EXPECT_EQ(pairCalls, 0);
    ASSERT_TRUE(loop.runUntil([&] { return !feed.waiting(); }));
    EXPECT_EQ(engine.value(At("C1")), CellValue::Number(312));
    EXPECT_EQ(pairCalls, 1) << "one update for both";
}

// The flags come from ToolbarEnv.ini and go back to it at every change, in a folder made for
// this user alone when it is missing (without it nothing was ever saved).
TEST_F(AddinAppTest, ToolbarFlagsAreReadAndSavedAtEveryChange) {
    open();
    const std::string file = settingsFolder + "/ToolbarEnv.ini";
    EXPECT_FALSE(std::filesystem::exists(settingsFolder));
    ASSERT_TRUE(press("SetOrderEnable"));
    EXPECT_TRUE(app->orderEnable());
    EXPECT_EQ(engine.commandState("SetOrderEnable"), true);
    EXPECT_EQ(app->settingsError(), "");
    struct stat info {};
    ASSERT_EQ(::stat(settingsFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFile(file), "[TOOLBAR]\r\nORDERENABLE=1\r\nMESSAGESHOW=1\r\n");
    ASSERT_TRUE(press("MessageShowOnOff"));
    EXPECT_EQ(engine.commandState("MessageShowOnOff"), false);
    EXPECT_EQ(ReadFile(file), "[TOOLBAR]\r\nORDERENABLE=1\r\nMESSAGESHOW=0\r\n");
    // Twice in a row leaves the flag as it was, and the file with it.
    ASSERT_TRUE(press("SetOrderEnable"));
    ASSERT_TRUE(press("SetOrderEnable"));
    EXPECT_TRUE(app->orderEnable());
    EXPECT_EQ(ReadFile(file), "[TOOLBAR]\r\nORDERENABLE=1\r\nMESSAGESHOW=0\r\n");

    // The next process opens with what was saved; a value that is not a number reads as 0.
    struct Case {
        const char* file;
        bool orderEnable;
        bool messageShow;
    };
    const Case cases[] = {
        {"[TOOLBAR]\nORDERENABLE=1\nMESSAGESHOW=0\n", true, false},
        {"[TOOLBAR]\nORDERENABLE=yes\nMESSAGESHOW=x\n", false, false},
        {"[TOOLBAR]\nORDERENABLE=2\n", true, true},
        {"", false, true},
    };
    for (const Case& c : cases) {
        std::ofstream(file) << c.file;
        HeadlessEngine next;
        ScriptedChannel nextChannel;
        CVOSRSSApp reopened(next, windows, nextChannel, {folder.path(), settingsFolder});
        ASSERT_TRUE(reopened.OnAddInOpen());
        EXPECT_EQ(reopened.orderEnable(), c.orderEnable) << c.file;
        EXPECT_EQ(reopened.messageShow(), c.messageShow) << c.file;
        EXPECT_EQ(next.commandState("SetOrderEnable"), c.orderEnable) << c.file;
        EXPECT_EQ(next.commandBar()[1].caption,
                  c.orderEnable ? "注文できます。" : "注文できません。");
        EXPECT_EQ(next.commandBar()[4].caption,
                  c.messageShow ? "メッセージ表示" : "メッセージ非表示");
    }
}

// A settings folder that cannot be made (a file stands in its place) leaves the flag switched for
// this session and says why nothing was saved.
TEST_F(AddinAppTest, AFailedSaveIsReported) {
    std::ofstream(settingsFolder) << "not a folder";
    open();
    ASSERT_TRUE(press("SetOrderEnable"));
    EXPECT_TRUE(app->orderEnable());
    EXPECT_NE(app->settingsError(), "");
}

// Refresh enters again, once each, the formulas of the active sheet that call one of the
// fourteen functions, with the screen not updated; other sheets and other functions stay.
TEST_F(AddinAppTest, RefreshReentersEachMatchingFormulaOnceWithTheScreenOff) {
    open();
    for (const char* cell : {"A1", "A2", "A3"}) {
        ASSERT_TRUE(engine.enter(At(cell), "=FXORDERINFO(\"USD/JPY\", B1)"));
    }
    ASSERT_TRUE(engine.enter(At("A4"), "=FXORDERINFODETAIL(\"1\", \"\", \"x\", B2)"));
    ASSERT_TRUE(engine.enter(At("A1", "Sheet2"), "=FXORDERINFO(\"EUR/JPY\", B1)"));
    ASSERT_TRUE(engine.enter(At("A5"), "=FXQUICKORDER(\"USD/JPY\")"));
    calls.clear();
    ASSERT_TRUE(press("Refresh"));
    EXPECT_EQ(calls, (std::map<std::string, int>{{"FXORDERINFO", 3}, {"FXORDERINFODETAIL", 1}}));
    EXPECT_TRUE(screenOffDuringCall);
    EXPECT_TRUE(refreshingDuringCall);
    EXPECT_FALSE(app->refreshing());
    EXPECT_EQ(engine.screenUpdating(), ScreenUpdating::On);
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"open", "lists", "margin"}));
}

// The host's walk: a text with its parenthesis never finds a longer name, and a cell of an array
// formula is not entered again.
TEST_F(AddinAppTest, ReenteringMatchesWholeNamesAndSkipsArrayFormulas) {
    open();
    ASSERT_TRUE(engine.enter(At("A1"), "=FXMARKETINFO2(\"USD/JPY\", 45000, 45001, \"x\", B1)"));
    engine.deferWrite(CellWrite::ArrayFormula(At("A2"), "=FXORDERINFO(\"USD/JPY\", B2)"));
    calls.clear();
    EXPECT_EQ(engine.reenterFormulas({"FXMARKETINFO("}), 0u);
    EXPECT_EQ(engine.reenterFormulas({"FXORDERINFO("}), 0u);
    std::vector<CellRef> entered;
    EXPECT_EQ(engine.reenterFormulas({"fxmarketinfo2("}, &entered), 1u);
    EXPECT_EQ(entered, (std::vector<CellRef>{At("A1")}));
    EXPECT_EQ(calls, (std::map<std::string, int>{{"FXMARKETINFO2", 1}}));
}

// Connecting opens the channel and sends the start-up requests; disconnecting closes it and
// drops the awaited replies; the program's closing notice disconnects.
TEST_F(AddinAppTest, ConnectsAndDisconnectsOnTheConnectionButton) {
    open();
    ASSERT_TRUE(press("ConnectionStatus"));  // the program is not running
    EXPECT_FALSE(app->connected());
    EXPECT_EQ(engine.commandState("ConnectionStatus"), false);
    channel.programRunning = true;
    channel.calls.clear();
    ASSERT_TRUE(press("ConnectionStatus"));
    EXPECT_TRUE(app->connected());
    EXPECT_EQ(engine.commandState("ConnectionStatus"), true);
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"open", "connect requests"}));
    channel.calls.clear();
    app->OnBrokerClosed();
    EXPECT_FALSE(app->connected());
    EXPECT_EQ(engine.commandState("ConnectionStatus"), false);
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"close", "drop requests"}));
    channel.calls.clear();
    app->OnBrokerClosed();  // already disconnected: nothing
    EXPECT_TRUE(channel.calls.empty());
}

// With the program there at the open the add-in connects at once.
// Opened while the program runs, the add-in is connected, and Calc's toolbar is told so as the
// user sees it: each state button's state with the caption of that state (its text and tool
// tip), and again after a click.
TEST_F(AddinAppTest, OpensConnectedWhenTheProgramRuns) {
    channel.programRunning = true;
    calc::CalcSheetHost host;
    std::string error;
    ASSERT_TRUE(host.listen(folder.file("RSSZentiq.sock"), &error)) << error;
    QLocalSocket calc;
    calc.connectToServer(QString::fromStdString(folder.file("RSSZentiq.sock")));
    ASSERT_TRUE(loop.runUntil([&] { return host.link().connectionCount() > 0; }));
    app = std::make_unique<CVOSRSSApp>(host, windows, channel,
                                       CVOSRSSApp::Options{folder.path(), settingsFolder});
    ASSERT_TRUE(app->OnAddInOpen());
    EXPECT_TRUE(app->connected());
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"open", "connect requests"}));

    // What Calc was told last of each state button: "checked caption".
    std::map<std::string, std::string> shown;
    auto readStates = [&](size_t count) {
        return loop.runUntil([&] {
            while (calc.canReadLine()) {
                const QJsonObject state = QJsonDocument::fromJson(calc.readLine()).object();
                if (state.value("op") == "state") {
                    shown[state.value("command").toString().toStdString()] =
                        (state.value("checked").toBool() ? "checked " : "unchecked ") +
                        state.value("caption").toString().toStdString();
                    --count;
                }
            }
            return count == 0;
        });
    };
    ASSERT_TRUE(readStates(3));
    EXPECT_EQ(shown, (std::map<std::string, std::string>{
                         {"ConnectionStatus", "checked 接続"},
                         {"MessageShowOnOff", "checked メッセージ表示"},
                         {"SetOrderEnable", "unchecked 注文できません。"}}));
    calc.write(R"({"op":"command","name":"SetOrderEnable"})"
               "\n");
    calc.flush();
    ASSERT_TRUE(readStates(3));
    EXPECT_EQ(shown["SetOrderEnable"], "checked 注文できます。");
    EXPECT_EQ(shown["ConnectionStatus"], "checked 接続");
}

// Sheet activation drops the awaited replies and refreshes; a workbook's load refreshes inside
// the workbook event; a closing workbook's cell tasks go; nothing of it while disconnected.
TEST_F(AddinAppTest, SheetAndWorkbookEventsRefreshWhileConnected) {
    open();
    ASSERT_TRUE(engine.enter(At("A1", "Sheet2"), "=FXORDERINFO(\"USD/JPY\", B1)"));
    calls.clear();
    channel.calls.clear();
    engine.activateSheet("Sheet2");
    engine.openWorkbook();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(channel.calls.empty());

    channel.programRunning = true;
    ASSERT_TRUE(press("ConnectionStatus"));
    channel.calls.clear();
    engine.activateSheet("Sheet1");
    engine.activateSheet("Sheet2");
    EXPECT_EQ(calls, (std::map<std::string, int>{{"FXORDERINFO", 1}}));
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"drop requests", "lists", "margin",
                                                       "drop requests", "lists", "margin"}));
    EXPECT_FALSE(inWorkbookEventDuringCall);
    engine.openWorkbook();
    EXPECT_EQ(calls, (std::map<std::string, int>{{"FXORDERINFO", 2}}));
    EXPECT_TRUE(inWorkbookEventDuringCall);
    EXPECT_FALSE(app->inWorkbookEvent());
    channel.calls.clear();
    engine.closeWorkbook();
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"drop cells of Book1"}));
}

// Two workbooks: Refresh enters the formulas of the active workbook's active sheet only, and a
// closing workbook's cell tasks are dropped by its name.
TEST_F(AddinAppTest, TwoWorkbooksRefreshAndCloseApart) {
    ASSERT_TRUE(engine.addWorkbook("Book2", {"Sheet1"}));
    open();
    CellRef second = At("A1");
    second.document = "Book2";
    ASSERT_TRUE(engine.enter(second, "=FXORDERINFO(\"EUR/JPY\", B1)"));
    ASSERT_TRUE(engine.enter(At("A1"), "=FXORDERINFODETAIL(\"1\", \"\", \"x\", B2)"));
    channel.programRunning = true;
    ASSERT_TRUE(press("ConnectionStatus"));
    calls.clear();
    channel.calls.clear();
    engine.activateSheet("Sheet1", "Book2");
    EXPECT_EQ(calls, (std::map<std::string, int>{{"FXORDERINFO", 1}}));
    engine.activateSheet("Sheet1");
    EXPECT_EQ(calls, (std::map<std::string, int>{{"FXORDERINFO", 1}, {"FXORDERINFODETAIL", 1}}));
    channel.calls.clear();
    engine.closeWorkbook("Book2");
    EXPECT_EQ(channel.calls, (std::vector<std::string>{"drop cells of Book2"}));
}

TEST(FunctionTableTest, PlaceholdersAnswerAsTheAddinsPlaceholders) {
    EXPECT_EQ(PlaceholderResult("FXGETPRESETINFO"), CellValue::Error(SheetError::NotAvailable));
    EXPECT_EQ(PlaceholderResult("fxgetslippageinfo"), CellValue::Error(SheetError::NotAvailable));
    EXPECT_EQ(PlaceholderResult("FXSETPRESETINFO"), CellValue::Text("FXSETPRESETINFO()"));
    EXPECT_EQ(PlaceholderResult("fxsetslippageinfo"), CellValue::Text("FXSETSLIPPAGEINFO()"));
}

// The compiled-in table is the extension's: every function with the argument kinds the host
// converts to, live functions volatile.
TEST(FunctionTableTest, TheCompiledTableDeclaresTheHostsKinds) {
    const RegistrationTable& table = AddinRegistrationTable();
    ASSERT_EQ(table.commands.size(), 5u);
    const TableFunction* order = FindTableFunction(table, "fxoneorder");
    ASSERT_NE(order, nullptr);
    using platform::sheet::ArgumentKind;
    const platform::sheet::FunctionSpec spec = ToFunctionSpec(*order);
    ASSERT_EQ(spec.arguments.size(), 15u);
    EXPECT_EQ(spec.arguments[0], ArgumentKind::Text);
    EXPECT_EQ(spec.arguments[13], ArgumentKind::Table);
    EXPECT_EQ(spec.arguments[14], ArgumentKind::Reference);
    const TableFunction* history = FindTableFunction(table, "FXORDERHISTORYINFO");
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(ToFunctionSpec(*history).arguments[4], ArgumentKind::Date);
    EXPECT_EQ(ToFunctionSpec(*FindTableFunction(table, "FXMARKETINFO")).volatility,
              platform::sheet::Volatility::Stable);
    std::string error;
    EXPECT_FALSE(ReadRegistrationTable(R"({"functions":[{"name":"X","kind":"odd"}]})", &error));
    EXPECT_NE(error.find("odd"), std::string::npos);
}

}  // namespace
}  // namespace rss
