// One price notice on the quick-order rate panel with 1,000 open positions of the pair in its
// position panel, as the UI thread handles it: the notice read and formatted, the four rate
// buttons given their prices, the positions revalued, the valuation row of the grid written,
// and the four buttons repainted in the one pass the event loop makes for their updates. Against
// the reference: the same 64-bit valuation of the same 1,000 positions in a bare loop over integers
// parsed once, plus one repaint of a plain widget covering the same rate area.
//
// Both sides run in one process on the same offscreen window, each warmed up first; every run
// handles the same 1,000 notices. Prints the medians of 7 runs per notice and their ratio.

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CPositionForm.h"
#include "KXBizManager/CMasterManager.h"
#include "KXBizManager/ReplyStatus.h"
#include "KXCommonLib/CThemeManager.h"
#include "MedianMs.h"
#include "QuickOrderMath.h"
#include "QuickRateButton.h"
#include "Scr2006Form.h"
#include "platform/core/AppPath.h"
#include "tradeagent-api/ListDataImpl.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/MappedRecordData.h"

namespace {

constexpr int kNotices = 1000;
constexpr int kPositions = 1000;
constexpr int kRuns = 7;

using MessagePtr = kxl::RefCountedPtr<kxl::VodavoZeverMessage>;

MessagePtr Message(const std::string& type, kxl::MessageKindEnum kind,
                   const std::vector<std::pair<std::string, std::string>>& body) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId(type);
    m->header().setMessageKind(kind);
    for (const auto& [name, value] : body)
        m->setFieldValue(name, value);
    return MessagePtr(m.get());
}

// The product master of USD/JPY as the gateway sends it.
void LoadMaster() {
    kxl::RefCountedPtr<kxl::MappedMessage> reply(new kxl::MappedMessage());
    reply->header().setMessageTypeId("util/GetAllProductList");
    reply->header().setMessageKind(kxl::MESSAGE_REPLY);
    kxl::RefCountedPtr<kxl::ListDataImpl> list(new kxl::ListDataImpl("allProductList"));
    kxl::RefCountedPtr<kxl::MappedRecordData> product(new kxl::MappedRecordData());
    product->setFieldValue("productId", std::string("SPOT_USD/JPY"));
    product->setFieldValue("currencyPair", std::string("USD/JPY"));
    product->setFieldValue("productName", std::string("米ドル/円"));
    product->setFieldValue("tickPrice", std::string("0.001"));
    product->setFieldValue("tradeRuleTradeUnit", std::string("10000"));
    product->setFieldValue("tradeRuleOrderMaxQuantity", std::string("1000000"));
    product->setFieldValue("tradeRulePriceLimit", std::string("10.000"));
    product->setFieldValue("tradeRuleCanProductTradeType", std::string("1"));
    list->addElement(product.get());
    reply->setFieldValue("allProductList", list);
    MasterManager()->onReplyGetAllProductList(MessagePtr(reply.get()));
}

std::vector<MessagePtr> Notices() {
    std::vector<MessagePtr> notices;
    for (int i = 0; i < kNotices; ++i) {
        char bid[16], ask[16];
        const int milli = 120 + (i * 37) % 800;
        std::snprintf(bid, sizeof bid, "150.%03d", milli);
        std::snprintf(ask, sizeof ask, "150.%03d", milli + 3);
        notices.push_back(Message("price", kxl::MESSAGE_NOTICE,
                                  {{"symbolCode", "USD/JPY"},
                                   {"bidPrice", bid},
                                   {"askPrice", ask},
                                   {"bidAmount", "5000000.00"},
                                   {"askAmount", "4000000.00"}}));
    }
    return notices;
}

// The reference's repaint: a plain widget filling the rate area.
class PlainArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 40, 48));
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    platform::SetAppPathForTesting(KX_RESOURCES_DIR);
    ThemeManager()->ChangeTheme(0);
    ThemeManager()->ChangeThemeImage(0);
    LoadMaster();

    QWidget host;
    host.resize(300, 360);
    auto panel = std::make_unique<Scr2006Form>();
    panel->CreateForm(&host);
    panel->OnInitialUpdate();
    panel->OnSelchangeCodeCombo("USD/JPY");
    panel->TogglePositionPanel();
    CPositionForm* positions = panel->GetPositionForm();
    std::vector<int64_t> executions;
    std::vector<int32_t> lots;
    for (int i = 0; i < kPositions; ++i) {
        auto p = std::make_unique<CPositionData>();
        p->cContractId = "C" + std::to_string(i);
        p->cSubNo = "1";
        p->currencyPair = "USD/JPY";
        p->productId = "SPOT_USD/JPY";
        p->buySellType = i % 2 ? "1" : "3";
        p->noSettledAmount = p->possibleOrderAmount = 1 + i % 5;
        char price[16];
        std::snprintf(price, sizeof price, "150.%03d", (i * 7) % 1000);
        p->executionPrice = price;
        executions.push_back(QuickPriceToScaled(price, 3));
        lots.push_back(p->noSettledAmount);
        positions->AppendPosition(p.release());
    }
    positions->DispPositionSum(true);
    host.show();
    QApplication::processEvents();

    const std::vector<MessagePtr> notices = Notices();
    QuickRateButton* buttons[] = {
        panel->RateButton(Scr2006Form::IDC_BID_AMOUNT), panel->RateButton(Scr2006Form::IDC_BID),
        panel->RateButton(Scr2006Form::IDC_ASK_AMOUNT), panel->RateButton(Scr2006Form::IDC_ASK)};
    // The buttons ask for their repaint (update); the UI thread then paints what they cover in
    // one pass, as the event loop does after the notice.
    QRect area;
    for (QuickRateButton* button : buttons)
        area = area.united(button->geometry());
    const double ours = MedianMs(kRuns, [&] {
        for (const MessagePtr& notice : notices) {
            panel->onNoticeMessage(notice);
            panel->repaint(area);
        }
    });

    // The reference: the same valuation on integers parsed once, and one repaint of the area.
    // In a window of its own, opaque, so its repaint draws nothing of the panel.
    QWidget referenceHost;
    referenceHost.resize(host.size());
    PlainArea plain(&referenceHost);
    plain.setAttribute(Qt::WA_OpaquePaintEvent);
    plain.setGeometry(area);
    referenceHost.show();
    QApplication::processEvents();
    std::vector<std::pair<int64_t, int64_t>> quotes;
    for (const MessagePtr& notice : notices) {
        quotes.emplace_back(QuickPriceToScaled(GetStringValue(notice, "bidPrice"), 3),
                            QuickPriceToScaled(GetStringValue(notice, "askPrice"), 3));
    }
    volatile int64_t sink = 0;
    const double reference = MedianMs(kRuns, [&] {
        for (const auto& [bid, ask] : quotes) {
            int64_t buys = 0, sells = 0;
            for (int i = 0; i < kPositions; ++i) {
                if (i % 2)
                    sells += (executions[i] - ask) * lots[i] * 10000 / 1000;
                else
                    buys += (bid - executions[i]) * lots[i] * 10000 / 1000;
            }
            sink = sink + buys + sells;
            plain.repaint();
        }
    });

    std::printf(
        "rate panel: %d price notices with %d positions; per notice ours %.1f us, reference "
        "%.1f us, ratio %.2f\n",
        kNotices, kPositions, ours * 1000.0 / kNotices, reference * 1000.0 / kNotices,
        ours / reference);
    panel->OnDestroy();
    panel.reset();
    return 0;
}
