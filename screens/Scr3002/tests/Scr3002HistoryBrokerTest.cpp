// History loads of the chart screen against the simulated broker's chart files: the agent stack
// made as the program makes it, with the chart service on the broker's history base.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ChartEngineEx/series/CTimeDataCell.h"
#include "ChartScreenOnBroker.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "KXCommonLib/link/CDataLinkManager.h"
#include "platform/ui/MdiClient.h"
#include "platform/ui/WindowOps.h"

namespace {

class ChartHistoryOnBroker : public scr3002test::ChartScreenOnBroker {
protected:
    void SetUp() override { Start(false); }
};

// One-minute charts come in pages "4" to "1"; the bars of page "4", the oldest, end at the
// highest indexes, so the time axis runs oldest to newest without a step back.
TEST_F(ChartHistoryOnBroker, OneMinuteChartJoinsFourPages) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ((std::vector<std::string>{"4", "3", "2", "1"}), form_->SentPages());
    ASSERT_GT(form_->HeldBars(), 480 * 3);
    EXPECT_EQ(form_->HeldBars(), form_->Chart().MainTimeDataCell_GetDataCnt());
    EXPECT_FALSE(form_->FromDate().empty());
    EXPECT_TRUE(form_->PeriodCombo()->isEnabled());
}

TEST_F(ChartHistoryOnBroker, DailyChartIsOnePage) {
    ASSERT_TRUE(Load(101));
    EXPECT_EQ(std::vector<std::string>{""}, form_->SentPages());
    EXPECT_GT(form_->HeldBars(), 0);
    EXPECT_EQ(2, form_->Chart().GetRegionCount());
}

// A last one-minute page without bars: the chart is built from the bars of the pages before it
// and the load ends, with the inputs back.
TEST_F(ChartHistoryOnBroker, EmptyLastMinutePageBuildsFromTheHeldBars) {
    std::string failure;
    ASSERT_NE("", broker_.Admin("chart-history", R"({"code": "", "mode": "empty", "page": "1"})",
                                &failure))
        << failure;
    ASSERT_TRUE(Load(1));
    EXPECT_EQ((std::vector<std::string>{"4", "3", "2", "1"}), form_->SentPages());
    EXPECT_EQ(480 * 3, form_->HeldBars());
    EXPECT_EQ(form_->HeldBars(), form_->Chart().MainTimeDataCell_GetDataCnt());
    EXPECT_TRUE(InputsEnabled());
}

// Every pair the client shows (the broker's list without its dropped pairs) charts from the
// pair list, bids and trade prices alike; ten of them once asked for "/hist/_014.dat" and showed
// the chart service's error. A pair without chart codes is refused before any request, with a
// message that names it.
TEST_F(ChartHistoryOnBroker, EveryListedPairChartsAndAPairWithoutCodesIsRefused) {
    QFile file(QStringLiteral(KX_PEERS_DIR "/broker/data/products.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> pairs;
    for (const QJsonValue& product :
         QJsonDocument::fromJson(file.readAll()).object()["products"].toArray()) {
        if (!product.toObject()["drop"].toBool())
            pairs.push_back(product.toObject()["currencyPair"].toString().toStdString());
    }
    ASSERT_GE(pairs.size(), 17u);
    const auto expectChart = [&](const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WaitLoaded());
        EXPECT_GT(form_->HeldBars(), 0);
        EXPECT_GE(form_->PriceSeries(), 0);
        EXPECT_EQ(std::vector<std::string>{}, Boxes());
    };
    ASSERT_TRUE(Load(101));  // the first pair's chart
    for (const std::string& pair : pairs) {
        form_->OnSelchangeCodeCombo(pair);  // bids
        EXPECT_EQ(pair, form_->Pair());
        expectChart(pair + " 買気配");
        form_->RateCombo()->setCurrentIndex(1);
        form_->OnCbnSelchangeComboRate();
        expectChart(pair + " 約定値");
        form_->RateCombo()->setCurrentIndex(0);
        form_->OnCbnSelchangeComboRate();
        ASSERT_TRUE(WaitLoaded());
    }

    const std::size_t sent = form_->SentPages().size();
    form_->OnSelchangeCodeCombo("EUR/CHF");
    EXPECT_FALSE(form_->IsLoading());
    EXPECT_EQ(sent, form_->SentPages().size());
    EXPECT_TRUE(InputsEnabled());
    EXPECT_EQ(-1, form_->PriceSeries());
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_NE(std::string::npos, Boxes()[0].find("EUR/CHF")) << Boxes()[0];
}

// The chart opened from the rate board: its frame goes where the board left it (the link item
// "SCREEN_POS", right edge and top of the board's frame) and its tab names the pair and the
// period, following the lists. The wheel over the closed period list once stepped 日足 to 週足
// and reloaded; neither the wheel nor the arrow keys change a closed list now.
TEST_F(ChartHistoryOnBroker, OpenedBesideTheBoardWithTheTabNamingPairAndPeriod) {
    QWidget main;
    main.resize(1200, 800);
    auto* client = new platform::ui::MdiClient(&main);
    client->setGeometry(0, 0, 1200, 760);
    CKXTabCtrl tabs(&main);
    main.show();
    auto* frame = new CKXMDIChildWnd(client);
    frame->Create("チャート", 0x40CF0000, platform::ui::Rect{10, 10, 710, 510});
    frame->SetScreenTabCtrl(&tabs);
    tabs.AddTab(frame, "チャート");
    // The form goes before its frame does.
    struct FormFirst {
        Scr3002Form*& form;
        ~FormFirst() {
            delete form;
            form = nullptr;
        }
    } formFirst{form_};
    delete form_;
    form_ = new Scr3002Form;
    ASSERT_TRUE(form_->CreateForm(frame));
    form_->OnInitialUpdate();
    frame->show();
    DataLinkManager()->SetLinkDataItem(platform::WindowHandle{}, "SCREEN_POS", "430,60,120", 1, 0);
    form_->LoadScreenData("", "DATA");
    form_->OnOpenScreenAfter();
    const platform::ui::Rect placed = platform::ui::WindowRectInParent(frame);
    EXPECT_EQ(430, placed.left);
    EXPECT_EQ(60, placed.top);
    EXPECT_EQ("[USD/JPY 日足]チャート", tabs.GetTabLabel(0));
    EXPECT_EQ("[USD/JPY 日足]チャート", frame->title());
    ASSERT_TRUE(WaitLoaded());

    ASSERT_NO_FATAL_FAILURE(PickLine(form_->PeriodCombo(), 1));
    EXPECT_EQ("[USD/JPY 1分足]チャート", tabs.GetTabLabel(0));
    ASSERT_TRUE(WaitLoaded());
    form_->OnSelchangeCodeCombo("EUR/JPY");  // the pair list's handler (the list is empty here)
    EXPECT_EQ("[EUR/JPY 1分足]チャート", tabs.GetTabLabel(0));
    ASSERT_TRUE(WaitLoaded());

    const std::size_t sent = form_->SentPages().size();
    QComboBox* period = form_->PeriodCombo();
    for (int delta : {-120, 120})
        WheelOver(period, delta);
    period->setFocus();
    for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End})
        kxtest::KeyClick(period, key);
    QApplication::processEvents();
    EXPECT_EQ("1分足", period->currentText().trimmed().toStdString());
    EXPECT_EQ(1, form_->Period());
    EXPECT_EQ(sent, form_->SentPages().size());
    EXPECT_FALSE(form_->IsLoading());
}

}  // namespace
