// Live market values in a real Calc with the add-in's extension while the program runs against the
// simulated broker: the program's rate sheet, which reads the program's rate server, and the
// add-in's live functions. The Python UNO drivers are in RSSZentiq/tests/calc.

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AddinCalcDriver.h"
#include "BrokerHistoryFile.h"
#include "KXBizManager/addin/CCommManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXCommonLib/bridge/CVodavoZeverWnd.h"
#include "KXCommonLib/controls/CKXStatic.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/screens/CScreenManager.h"
#include "KXGridEx/grid/CKXGrid.h"
#include "ProgramBrokerFixture.h"
#include "app/KXMainApp.h"
#include "frame/MainFrame.h"
#include "frame/ShellMessages.h"
#include "kxtest/SimBroker.h"
#include "platform/core/MessageWindow.h"
#include "platform/ui/WindowOps.h"
#include "ratesheet/CRateSheet.h"
#include "startup/CInitProgressDialog.h"
#include "toolbar/CMainDlg.h"
#include "tradeagent-api/MappedMessage.h"

namespace {

using AddinCalcEndToEnd = programtest::ProgramBrokerTest;

// The last "<prefix> ..." line the driver printed, without the prefix; empty when none.
std::string LastSaid(addintest::CalcDriver& driver, const std::string& prefix) {
    const std::vector<std::string> said = driver.lines(prefix);
    return said.empty() ? std::string() : said.back().substr(prefix.size());
}

// The rate sheet the program writes (the rate grid's Excel link command) opens in Calc, whose
// extension reads the program's rate server: its cells show the items, and the USD/JPY bid cell
// follows the prices the broker moves, with the pair's decimals.
TEST_F(AddinCalcEndToEnd, RateSheet) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_CALC_DRIVERS)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));

    addintest::CalcDriver driver(KX_RSS_CALC_DRIVERS "/ratesheet_end_to_end.py", KX_RSS_OXT,
                                 KX_RSS_PROCESS, KX_SOFFICE);
    ASSERT_TRUE(driver.started());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.said("open"); }, 240000)) << driver.output();

    // The command as the rate grid gives it; the sheet is handed to Calc instead of the desktop.
    std::vector<std::string> written;
    CRateSheet::SetOpener([&](const std::string& path) {
        written.push_back(path);
        return true;
    });
    struct ResetOpener {
        ~ResetOpener() { CRateSheet::SetOpener({}); }
    } resetOpener;
    platform::SendWindowMessage(program.app.GetMainFrame()->handle(), kDdeLinkRequestMessage, 0, 0);
    ASSERT_EQ(written.size(), 1u);
    std::ofstream(driver.talk().file("sheet.part")) << written[0] << "\n";
    std::filesystem::rename(driver.talk().file("sheet.part"), driver.talk().file("sheet"));

    // Every cell reads its item; the bid shows the program's latest price.
    ASSERT_TRUE(kxtest::PumpUntil(
        [&] {
            const std::string bid = LastSaid(driver, "bid ");
            return driver.ended() || (!bid.empty() && bid != "#N/A");
        },
        120000))
        << driver.output();
    EXPECT_FALSE(driver.lines("cells ").empty()) << driver.output();

    // Prices the broker moves to, each shown in turn with the pair's three decimals (150.100,
    // not 150.1).
    for (const char* price : {"151.234", "149.876", "150.100"}) {
        SCOPED_TRACE(price);
        std::string failure;
        bool shown = false;
        for (int i = 0; i < 60 && !shown && !driver.ended(); ++i) {
            const std::string move =
                std::string(R"({"product": "USD/JPY", "bid": ")") + price + R"("})";
            EXPECT_NE(addintest::AdminServing(*broker_, "price", move, &failure), "") << failure;
            shown = kxtest::PumpUntil([&] { return LastSaid(driver, "bid ") == price; }, 1000);
        }
        ASSERT_TRUE(shown) << driver.output();
    }

    std::ofstream(driver.talk().file("done")) << "done\n";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.ended(); }, 120000)) << driver.output();
    EXPECT_TRUE(driver.passed()) << driver.output();
    std::filesystem::remove(written[0]);
    EndProgram(program);
#endif
}

// A number as a cell shows it ("1,000", "151.222"); NaN for anything else.
double Shown(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c != ',') {
            digits += c;
        }
    }
    char* end = nullptr;
    const double value = std::strtod(digits.c_str(), &end);
    return !digits.empty() && end == digits.c_str() + digits.size() ? value : std::nan("");
}

// An amount as the program shows it ("-1,234 円") or as a cell does; NaN for anything else.
double ShownYen(std::string text) {
    const std::string suffix = " 円";
    if (text.ends_with(suffix)) {
        text.erase(text.size() - suffix.size());
    }
    return Shown(text);
}

// The broker's effective margin of the customer.
double BrokerEffectiveMargin(kxtest::SimBrokerInstall& broker) {
    std::string failure;
    const QJsonObject state =
        QJsonDocument::fromJson(QByteArray::fromStdString(addintest::AdminServing(
                                    broker, "state", R"({"loginId": "zq100001"})", &failure)))
            .object();
    return state.value("margin").toObject().value("effective").toDouble(std::nan(""));
}

// The broker's order numbers of the customer.
std::set<std::string> BrokerOrderIds(kxtest::SimBrokerInstall& broker) {
    std::string failure;
    const QJsonObject state =
        QJsonDocument::fromJson(QByteArray::fromStdString(addintest::AdminServing(
                                    broker, "state", R"({"loginId": "zq100001"})", &failure)))
            .object();
    std::set<std::string> ids;
    for (const QJsonValue& order : state.value("orders").toArray()) {
        ids.insert(order.toObject().value("orderId").toString().toStdString());
    }
    return ids;
}

// The add-in's cells in Calc follow the program: FXMARKETINFO the broker's bid through three
// moves, through 接続 pressed twice (#N/A while disconnected) and, for a pair whose only cell was
// cleared and entered again, through two more; FXMARGININFO the broker's effective margin before a
// fill, after it and after a price move (as the program's toolbar and margin status screen show
// it), FXPRODUCTINFO the product's trade unit; FXHISTORICALRATEDATA writes the broker's daily
// closes, FXORDERHISTORYINFO today's orders with the one the fill placed, and a reversed date range
// is refused with its message while nothing is asked of the broker.
TEST_F(AddinCalcEndToEnd, Market) {
#if !defined(KX_SOFFICE) || !defined(KX_RSS_CALC_DRIVERS)
    GTEST_SKIP() << "no LibreOffice Calc or no Calc extension in this build";
#else
    TestProgram program;
    ASSERT_NO_FATAL_FAILURE(StartProgram(program));

    addintest::CalcDriver driver(KX_RSS_CALC_DRIVERS "/addin_market_end_to_end.py", KX_RSS_OXT,
                                 KX_RSS_PROCESS, KX_SOFFICE);
    ASSERT_TRUE(addintest::OpenWithTheProgramServing(driver));
    const auto shows = [&](const std::string& name, const std::function<bool(double)>& wanted) {
        return kxtest::PumpUntil(
            [&] { return driver.ended() || wanted(Shown(LastSaid(driver, name + " "))); }, 120000);
    };

    // The product's trade unit, as the program's product master holds it.
    const tagMASTER_INFO* usdJpy = MasterManager()->GetCurrencyInfo("USD/JPY");
    ASSERT_NE(usdJpy, nullptr);
    const double unit = usdJpy->tradeUnitValue;
    EXPECT_TRUE(shows("product", [&](double v) { return v == unit; })) << driver.output();

    // The effective margin: the broker's, before any price moves.
    const double margin = BrokerEffectiveMargin(*broker_);
    EXPECT_TRUE(shows("margin", [&](double v) { return v == margin; })) << margin << "\n"
                                                                        << driver.output();

    // The broker moves the pair's bid to price until the driver's cell `name` shows it.
    const auto follows = [&](const char* pair, const char* price, const std::string& name) {
        std::string failure;
        for (int i = 0; i < 60 && !driver.ended(); ++i) {
            const std::string move =
                std::string(R"({"product": ")") + pair + R"(", "bid": ")" + price + R"("})";
            EXPECT_NE(addintest::AdminServing(*broker_, "price", move, &failure), "") << failure;
            if (kxtest::PumpUntil([&] { return LastSaid(driver, name + " ") == price; }, 1000)) {
                return true;
            }
        }
        return false;
    };
    // Three prices the broker moves to, each shown in turn.
    for (const char* price : {"151.111", "151.222", "151.333"}) {
        SCOPED_TRACE(price);
        ASSERT_TRUE(follows("USD/JPY", price, "market")) << driver.output();
    }

    // 接続 pressed twice: while disconnected every live cell shows #N/A, also calculated anew;
    // connected again, the bid follows the prices again.
    std::ofstream(driver.talk().file("reconnect")) << "reconnect\n";
    ASSERT_TRUE(
        kxtest::PumpUntil([&] { return driver.said("reconnected") || driver.ended(); }, 120000))
        << driver.output();
    EXPECT_EQ(LastSaid(driver, "disconnected "), "#N/A #N/A #N/A") << driver.output();
    ASSERT_TRUE(follows("USD/JPY", "151.555", "market")) << driver.output();
    EXPECT_TRUE(shows("product", [&](double v) { return v == unit; })) << driver.output();

    // A pair's only cell cleared and entered again: the new cell follows the prices.
    std::ofstream(driver.talk().file("reuse")) << "reuse\n";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.said("reused") || driver.ended(); }, 120000))
        << driver.output();
    for (const char* price : {"163.214", "163.325"}) {
        SCOPED_TRACE(price);
        ASSERT_TRUE(follows("EUR/JPY", price, "eurjpy")) << driver.output();
    }

    // The program shows the effective margin too: in the toolbar and on the margin status screen.
    CKXMDIChildWnd* marginFrame =
        ScreenManager()->GetHost().createScreen("3007", "", false, nullptr);
    ASSERT_NE(marginFrame, nullptr);
    // The screen's first table; its third row holds the figures, the effective margin third.
    auto* marginTable = dynamic_cast<CKXGrid*>(Control(marginFrame->GetForm(), 8022));
    ASSERT_NE(marginTable, nullptr);
    const auto* toolbarMargin = dynamic_cast<const CKXStatic*>(platform::ui::ChildWindowById(
        program.app.GetMainFrame()->ToolbarForm(), CMainDlg::kIdEffectiveMargin));
    ASSERT_NE(toolbarMargin, nullptr);
    // The three figures ("<add-in> <toolbar> <margin status>", as shown) once all are `wanted`.
    const auto allShow = [&](double wanted, std::string& shown) {
        return kxtest::PumpUntil(
            [&] {
                const std::string figures[] = {LastSaid(driver, "margin "),
                                               toolbarMargin->GetWindowText(),
                                               marginTable->GetCellValue(2, 2)};
                shown = figures[0] + " | " + figures[1] + " | " + figures[2];
                return driver.ended() || std::all_of(std::begin(figures), std::end(figures),
                                                     [&](const std::string& figure) {
                                                         return ShownYen(figure) == wanted;
                                                     });
            },
            120000);
    };

    // A market order of one lot fills at once: every figure follows the broker's.
    const std::set<std::string> ordersBefore = BrokerOrderIds(*broker_);
    const double before = Shown(LastSaid(driver, "margin "));
    kxl::RefCountedPtr<kxl::MappedMessage> order(new kxl::MappedMessage());
    order->header().setMessageTypeId("order/neworder/NewOrderSingle");
    order->header().setMessageKind(kxl::MESSAGE_REQUEST);
    order->setFieldValue("productId", usdJpy->productId);
    order->setFieldValue("buySellType", "1");
    order->setFieldValue("orderType", "2");
    order->setFieldValue("orderAmount", std::to_string(usdJpy->tradeUnitValue));
    kxl::ErrorInfo error;
    ASSERT_TRUE(VodavoZeverWnd()->request(kxl::RefCountedPtr<kxl::VodavoZeverMessage>(order.get()),
                                          &error, false, false))
        << error.toString();
    const double after = BrokerEffectiveMargin(*broker_);
    EXPECT_NE(after, before);
    std::string shown;
    EXPECT_TRUE(allShow(after, shown)) << before << " -> " << after << ": " << shown << "\n"
                                       << driver.output();

    // A price move values the new position anew: the figures follow the broker's to the yen.
    {
        std::string failure;
        EXPECT_NE(addintest::AdminServing(*broker_, "price",
                                          R"({"product": "USD/JPY", "bid": "151.444"})", &failure),
                  "")
            << failure;
    }
    const double moved = BrokerEffectiveMargin(*broker_);
    EXPECT_NE(moved, after);
    EXPECT_TRUE(allShow(moved, shown)) << after << " -> " << moved << ": " << shown << "\n"
                                       << driver.output();

    std::set<std::string> placed = BrokerOrderIds(*broker_);
    for (const std::string& id : ordersBefore) {
        placed.erase(id);
    }
    ASSERT_EQ(placed.size(), 1u);

    // The tables: the daily closes as the broker's history serves them, today's orders with the
    // one placed, and a reversed range refused before anything is asked.
    std::string failure;
    const std::string now =
        kxtest::JsonText(addintest::AdminServing(*broker_, "clock", "{}", &failure), "now")
            .substr(0, 8);
    const QDate today = QDate::fromString(QString::fromStdString(now), "yyyyMMdd");
    ASSERT_TRUE(today.isValid()) << now << failure;
    std::ofstream(driver.talk().file("tables.part"))
        << today.toString("yyyy/MM/dd").toStdString() << " "
        << today.addDays(-1).toString("yyyy/MM/dd").toStdString() << " "
        << today.addDays(-14).toString("yyyy/MM/dd").toStdString() << "\n";
    std::filesystem::rename(driver.talk().file("tables.part"), driver.talk().file("tables"));
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.said("history "); }, 240000))
        << driver.output();
    const std::size_t orderLists = broker_->Requests("reference/GetOrderList").size();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.said("tables-done"); }, 300000))
        << driver.output();

    const brokertest::LastBar day =
        brokertest::ServedLastBar(broker_->port(), app_.file("Data/g-cacert.pem"), "QJ0101_DY.dat");
    std::istringstream bars(LastSaid(driver, "bars "));
    int count = 0;
    std::string close;
    bars >> count >> close;
    EXPECT_EQ(count, day.records - 1) << "every bar, not the marker";
    EXPECT_EQ(Shown(close), Shown(day.close)) << close << " " << day.close;
    EXPECT_NE(LastSaid(driver, "history ").find("\"" + *placed.begin() + "\""), std::string::npos)
        << *placed.begin() << "\n"
        << driver.output();
    // The process's test control prints a box's text on one line.
    std::string refusal = MasterManager()->GetErrorMessage("0016");
    std::replace(refusal.begin(), refusal.end(), '\n', ' ');
    EXPECT_FALSE(refusal.empty());
    EXPECT_EQ(LastSaid(driver, "refused "), refusal);
    EXPECT_EQ(broker_->Requests("reference/GetOrderList").size(), orderLists);
    // FXMARKETINFO2AUTO: a forced tick asks again while its sheet is active ("tick 1 asked 1"),
    // the table written anew over the mark in its first cell; none while another sheet is.
    EXPECT_FALSE(LastSaid(driver, "auto ").empty()) << driver.output();
    const std::string active = LastSaid(driver, "auto-active ");
    EXPECT_EQ(active.rfind("tick 1 asked 1 | ", 0), 0u) << driver.output();
    EXPECT_EQ(LastSaid(driver, "auto-hidden "), "tick 1 asked 0 | x") << driver.output();

    std::ofstream(driver.talk().file("done")) << "done\n";
    ASSERT_TRUE(kxtest::PumpUntil([&] { return driver.ended(); }, 120000)) << driver.output();
    EXPECT_TRUE(driver.passed()) << driver.output();
    if (HasFailure()) {
        ADD_FAILURE() << "the driver said at the end:\n" << driver.output();
    }
    EndProgram(program);
#endif
}

}  // namespace
