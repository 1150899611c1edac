// Price notices in the spreadsheet add-in process: 30 pairs x 20 notices with 2,000 open
// positions and 100 live cells (30 pairs' bid, ask and mid-side cells and 10 margin cells).
//
// Ours: the process as it runs, wired as its main() wires it (channel window, reply handling, the
// live function bodies, the topic table and the live feed over the headless engine), connected
// to the program's stand-in on the add-in channel, which answered its lists (the 2,000 positions
// among them), its latest prices and its margin record. Per notice the program's record (built
// by the program's BuildRssPriceRecord from the decoded notice) is written into the real-time area
// and the process handles RSS_NOTICE_PRICE: the price cache, the positions' valuation, the margin
// record's adjustment and the publishing to the cells, coalesced to one value per cell every
// 200 ms; the values still waiting after the last notice are handed to the cells too, within the
// timing.
// Reference: the program's own valuation of the same positions (CalcHyokaSonekiKIN over each
// pair's summary, as the open-position list values them) at the same notices' mid prices.
//
// Both sides take the same 600 notices, each run of both sides in turn, timed by the thread's
// CPU time; prints the medians per notice over 9 runs and their ratio. The two valuations are
// compared pair by pair after every run (the process's yen valuations of its position rows
// against the program's summary totals); a difference fails the run (exit status 1).

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrokerStandIn.h"
#include "KXBizManager/addin/AddinNotices.h"
#include "KXBizManager/kit/PriceTick.h"
#include "KXBizManager/positions/PositionValuation.h"
#include "RSSZentiq/core/ReplyHandling.h"
#include "app/AddinWindows.h"
#include "app/CVOSRSSApp.h"
#include "app/LiveFeed.h"
#include "app/LiveFunctions.h"
#include "app/ProgramChannel.h"
#include "app/ReplyOutput.h"
#include "kxtest/CpuTime.h"
#include "kxtest/FakeMasterData.h"
#include "kxtest/TempDir.h"
#include "platform/core/QtMessagePump.h"
#include "platform/sheet/HeadlessEngine.h"
#include "platform/ui/MessageBox.h"
#include "tradeagent-api/MappedMessage.h"

using namespace std::chrono_literals;

namespace {

constexpr int kPairs = 30;
constexpr int kNoticesPerPair = 20;
constexpr int kPositions = 2000;
constexpr int kRuns = 9;
constexpr int32_t kDecimals = 3;
constexpr int32_t kTradeUnit = 10000;

const char* const kCurrencies[kPairs] = {"USD", "EUR", "GBP", "AUD", "NZD", "CAD", "CHF", "ZAR",
                                         "TRY", "MXN", "HKD", "PLN", "SEK", "NOK", "SGD", "CNH",
                                         "DKK", "HUF", "CZK", "ILS", "THB", "TWD", "BRL", "SAR",
                                         "AED", "IDR", "PHP", "MYR", "RON", "ISK"};

std::string Pair(int i) {
    return std::string(kCurrencies[i]) + "/JPY";
}

std::string Price(int pair, int step, int offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%d.%03d", 100 + pair, (step * 37 + pair * 11) % 900 + offset);
    return text;
}

// A price notice as the push channel delivers it, decoded as the program decodes it.
PriceTick Tick(int pair, int step) {
    kxl::RefCountedPtr<kxl::MappedMessage> m(new kxl::MappedMessage());
    m->header().setMessageTypeId("price");
    m->header().setMessageKind(kxl::MESSAGE_NOTICE);
    m->setFieldValue("symbolCode", Pair(pair));
    m->setFieldValue("bidPrice", Price(pair, step, 0));
    m->setFieldValue("askPrice", Price(pair, step, 3));
    m->setFieldValue("bidAmount", std::string("1000000"));
    m->setFieldValue("askAmount", std::string("2000000"));
    return *DecodePriceNotice(*m);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return platform::RunEventLoopUntil(done, limit);
}

}  // namespace

int main() {
    std::setlocale(LC_NUMERIC, "C");
    rsstest::ChannelTestProcess process;  // the Qt application, the pump, a private IPC folder
    if (process.channel() == nullptr) {
        std::fprintf(stderr, "no IPC channel: %s\n", process.error().c_str());
        return 1;
    }

    // The program: its products, the 2,000 positions (buys and sells, 1 to 9 lots, spread over
    // the pairs) and the same positions in its own summaries for the reference.
    kxtest::FakeMasterData master;
    rsstest::BrokerStandIn broker(*process.channel(), KX_RESOURCES_DIR);
    broker.account.loginId = "demo001";
    std::map<std::string, std::unique_ptr<CPositionSumData>> sums;
    std::vector<std::unique_ptr<CPositionData>> reference;
    for (int i = 0; i < kPairs; ++i) {
        master.Add(Pair(i), kDecimals, kTradeUnit);
        broker.AddProduct(Pair(i), kDecimals, "0.001").tradeUnitValue = kTradeUnit;
        sums[Pair(i)] = std::make_unique<CPositionSumData>();
        sums[Pair(i)]->currencyPair = Pair(i);
    }
    for (int i = 0; i < kPositions; ++i) {
        const int pair = i % kPairs;
        const bool buy = (i / kPairs) % 2 == 0;
        char price[24];
        std::snprintf(price, sizeof price, "%d.%03d", 100 + pair, (i * 53) % 900);
        CPositionData& row = broker.AddPosition("C" + std::to_string(100000 + i), Pair(pair),
                                                buy ? "3" : "1", 1 + i % 9);
        row.executionPrice = price;
        reference.push_back(std::make_unique<CPositionData>(row));
        CPositionSumData& sum = *sums[Pair(pair)];
        (buy ? sum.buyPositions : sum.sellPositions).push_back(reference.back().get());
    }

    // The process, wired as its main() wires it.
    platform::ui::ScriptedMessageBoxRunner boxes;
    platform::ui::ScopedMessageBoxRunner scopedBoxes(boxes);
    kxtest::TempDir folder;
    std::filesystem::copy_file(std::string(KX_RESOURCES_DIR) + "/RSS/DataDictionary.dat",
                               folder.file("DataDictionary.dat"));
    platform::sheet::HeadlessEngine engine("Book1", {"Sheet1"});
    rss::ScriptedAddinWindows windows;
    rss::ProgramChannel channel(*process.channel());
    rss::CVOSRSSApp app(engine, windows, channel,
                        rss::CVOSRSSApp::Options{folder.path(), folder.file("RSS")});
    rss::LiveFeed feed(engine, app.topics());
    rss::ReplyOutput output(engine, feed, app.topics(),
                            rss::ReplyOutput::Commands{{}, [&app] { app.Refresh(); }});
    channel.attachReplies(
        app.dictionary(), output,
        {[] { return true; }, [](const std::string&) {},
         [](const std::string&, const rss::ScreenLinkItems&) { return 0; }, [] {}});
    rss::SetLiveBodies(app, engine, channel);
    if (!app.OnAddInOpen() || !app.connected() ||
        !Pump([&] { return channel.window().Positions().size() == kPositions; }, 30s)) {
        std::fprintf(stderr, "the process did not connect or hold the positions (%zu)\n",
                     channel.window().Positions().size());
        return 1;
    }

    // The 100 live cells: each pair's bid, ask and bid amount, and ten margin items.
    int row = 0;
    const auto enter = [&](const std::string& formula) {
        return engine.enter({"Sheet1", 0, row++}, formula).ok();
    };
    for (int i = 0; i < kPairs; ++i) {
        for (const char* item : {"買気配", "売気配", "買気配数量"}) {
            if (!enter("=FXMARKETINFO(\"" + Pair(i) + "\", \"" + item + "\")")) {
                std::fprintf(stderr, "a live cell was refused\n");
                return 1;
            }
        }
    }
    for (const char* item :
         {"純資産比率", "有効証拠金", "受入証拠金", "発注可能額", "拘束証拠金", "出金可能額",
          "出金依頼額", "前日追加証拠金", "ロスカット率", "評価損益"}) {
        enter(std::string("=FXMARGININFO(\"") + item + "\")");
    }
    // The program answers what the cells asked, as it writes its answers: a pair's latest price
    // (27), every pair's (99), the margin record (26).
    std::map<std::string, RssRealPriceRecord> latest;
    for (int i = 0; i < kPairs; ++i) {
        BuildRssPriceRecord(Tick(i, 0), latest[Pair(i)]);
    }
    RssMarginRecord margin{};
    PutRssText(margin.effectiveMargin, "10000000");
    PutRssText(margin.receivedMargin, "10000000");
    // One answer at a time, as the program gives them: the reply area holds one.
    std::set<uint32_t> answered;
    const auto answerPending = [&] {
        for (const auto& pending : channel.window().Pending()) {
            if (answered.count(pending->sequence()) != 0) {
                return false;  // not taken yet
            }
        }
        for (const auto& pending : channel.window().Pending()) {
            const RssRequest* asked = nullptr;
            for (const RssRequest& request : broker.received) {
                asked = request.sequence() == pending->sequence() ? &request : asked;
            }
            if (asked == nullptr) {
                continue;
            }
            unsigned char* reply = static_cast<unsigned char*>(broker.reply().data());
            std::memset(reply, 0, broker.reply().size());
            std::memcpy(reply, "OK", 2);
            if (asked->kind() == RSS_REQ_LATEST_PRICE) {
                const auto pair = asked->payloadAs<RssPairCodeRequest>();
                const RssRealPriceRecord& record = latest[GetRssText(pair->currencyPair)];
                std::memcpy(reply + KX_RSS_REPLY_DATA_OFFSET, &record, sizeof record);
            } else if (asked->kind() == RSS_REQ_ALL_LATEST_PRICES) {
                char count[5];
                std::snprintf(count, sizeof count, "%04d", kPairs);
                std::memcpy(reply + KX_RSS_REPLY_DATA_OFFSET, count, 4);
                int i = 0;
                for (const auto& [pair, record] : latest) {
                    std::memcpy(reply + KX_RSS_REPLY_ROWS_OFFSET + i++ * sizeof record, &record,
                                sizeof record);
                }
            } else if (asked->kind() == RSS_REQ_MARGIN_STATUS) {
                // The record, then each pair's code and its unsettled profit as the program
                // lists them.
                margin.productCount = kPairs;
                std::memcpy(reply + KX_RSS_REPLY_DATA_OFFSET, &margin, sizeof margin);
                for (int i = 0; i < kPairs; ++i) {
                    const std::string code = Pair(i);
                    std::memcpy(reply + KX_RSS_MARGIN_LISTS_OFFSET + i * KX_RSS_MARGIN_PAIR_WIDTH,
                                code.data(), code.size());
                    std::memcpy(reply + KX_RSS_MARGIN_LISTS_OFFSET +
                                    kPairs * KX_RSS_MARGIN_PAIR_WIDTH + i * KX_RSS_MARGIN_PL_WIDTH,
                                "0", 1);
                }
            } else {
                continue;
            }
            answered.insert(pending->sequence());
            broker.DeliverReply(channel.window().Handle(), pending->sequence());
            return true;
        }
        return false;
    };
    Pump(
        [&] {
            answerPending();
            return channel.window().Pending().empty() && channel.replies()->Margin().valid() &&
                   !feed.waiting();
        },
        20s);
    if (!channel.replies()->Margin().valid()) {
        std::fprintf(stderr, "the margin record was not taken\n");
        return 1;
    }

    // The notices, pair by pair in turn, as the program writes them into the real-time area.
    std::vector<PriceTick> ticks;
    std::vector<RssRealPriceRecord> records;
    for (int step = 1; step <= kNoticesPerPair; ++step) {
        for (int i = 0; i < kPairs; ++i) {
            ticks.push_back(Tick(i, step));
            records.emplace_back();
            BuildRssPriceRecord(ticks.back(), records.back());
        }
    }
    platform::SharedMemory& real = broker.real();
    rss::ReplyHandling& handling = *channel.replies();

    const auto ours = [&] {
        const auto start = kxtest::ThreadCpuTime();
        for (const RssRealPriceRecord& record : records) {
            std::memcpy(real.data(), &record, sizeof record);
            handling.OnNotice(RSS_NOTICE_PRICE, 1);
        }
        // The last values are handed to the cells by the feed's timer, an event of this thread:
        // the wait for it must not cost CPU time of its own (no polling).
        platform::RunEventLoopUntilOwnEvent([&] { return !feed.waiting(); }, 10s);
        return std::chrono::duration<double, std::micro>(kxtest::ThreadCpuTime() - start).count();
    };
    const auto floor = [&] {
        const auto start = kxtest::ThreadCpuTime();
        for (const PriceTick& tick : ticks) {
            CalcHyokaSonekiKIN(sums[tick.pair].get(), tick.pair, tick.bid.text, tick.ask.text,
                               tick.mid);
        }
        return std::chrono::duration<double, std::micro>(kxtest::ThreadCpuTime() - start).count();
    };
    // The process's yen valuation of its rows against the program's, pair by pair.
    const auto compare = [&] {
        std::map<std::string, int64_t> valued;
        for (const _tag_PositionInfo& row : channel.window().Positions()) {
            const std::string pair(row.currencyPair,
                                   strnlen(row.currencyPair, sizeof row.currencyPair));
            valued[pair] += std::strtoll(
                std::string(row.valuation, strnlen(row.valuation, sizeof row.valuation)).c_str(),
                nullptr, 10);
        }
        int differences = 0;
        int64_t total = 0;
        for (const auto& [pair, sum] : sums) {
            total += sum->totalSpotPl;
            if (valued[pair] != sum->totalSpotPl) {
                std::fprintf(stderr, "%s: the process values %lld, the program %lld\n",
                             pair.c_str(), static_cast<long long>(valued[pair]),
                             static_cast<long long>(sum->totalSpotPl));
                ++differences;
            }
        }
        // The margin record's per-product profits add up to the same total.
        if (channel.replies()->Margin().ProductTotal() != total) {
            std::fprintf(stderr, "margin: the process's products total %lld, the program's %lld\n",
                         static_cast<long long>(channel.replies()->Margin().ProductTotal()),
                         static_cast<long long>(total));
            ++differences;
        }
        return differences;
    };

    ours();  // warm-up, both sides
    floor();
    std::vector<double> ourTimes, floorTimes;
    for (int run = 0; run < kRuns; ++run) {
        ourTimes.push_back(ours() / records.size());
        floorTimes.push_back(floor() / ticks.size());
        if (compare() != 0) {
            return 1;
        }
    }
    const double ourMedian = Median(ourTimes);
    const double floorMedian = Median(floorTimes);
    std::printf("add-in live prices: %d pairs x %d notices, %d positions, %d live cells\n", kPairs,
                kNoticesPerPair, kPositions, row);
    std::printf("  process, per notice (cache, valuation, margin, publishing): %8.2f us\n",
                ourMedian);
    std::printf("  program's valuation of the same positions, per notice:      %8.2f us\n",
                floorMedian);
    std::printf("  ratio %.2f (goal <= 2); valuations equal for all %d pairs and the margin\n",
                ourMedian / floorMedian, kPairs);
    return 0;
}
