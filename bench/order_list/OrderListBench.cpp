// One 1,000-order page of "reference/GetOrderList": the order manager reading the reply into its
// records (BM_ManagerParse: fields to texts, prices formatted with the pair's decimals, amounts
// to lots, repeated ids dropped) against the gateway agent decoding the same reply body into a
// reply message (BM_AgentDecode: form decoding and parse), in one run, interleaved round by round
// after a warm-up round; min, median and max of each and the ratio of the medians are printed.
//
// Goal: the manager adds at most as much time as the decoding takes (ratio <= 1).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "GbenchRounds.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/orders/COrderInfoManager.h"
#include "Rounds.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringUtil.h"
#include "wire/MessageConverter.h"

namespace {

constexpr int kRows = 1000;

const char* const kPairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY",
                              "CAD/JPY", "CHF/JPY", "ZAR/JPY", "EUR/USD", "GBP/USD"};

// The fields of an order row, as the gateway sends them.
const char* const kColumns[] = {"cOrderId",
                                "version",
                                "orderStatusType",
                                "compositeType",
                                "productId",
                                "currencyPair",
                                "buySellType",
                                "isCloseOrder",
                                "isFifo",
                                "orderType",
                                "orderPrice",
                                "orderAmount",
                                "trailStatusType",
                                "trailType",
                                "trailStartPrice",
                                "trailDistance",
                                "isTrailStarted",
                                "triggerPrice",
                                "expirationDatetime",
                                "expirationType",
                                "executionAmount",
                                "orderDatetime",
                                "parentOrderId",
                                "ocoOrderId",
                                "specialExecutionOrderType",
                                "cRelayOrderId",
                                "isChangeable",
                                "isCancelable"};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];

std::string Cell(int row, int column) {
    const std::string name = kColumns[column];
    const char* pair = kPairs[row % 10];
    const bool yen = std::strstr(pair, "JPY") != nullptr;
    char text[48];
    if (name == "cOrderId" || name == "parentOrderId" || name == "ocoOrderId" ||
        name == "cRelayOrderId") {
        std::snprintf(text, sizeof text, "%ld", 202612140000000L + row);
        return text;
    }
    if (name == "currencyPair")
        return pair;
    if (name == "productId")
        return std::string("SPOT_") + pair;
    if (name == "orderPrice" || name == "trailStartPrice" || name == "triggerPrice") {
        if (yen)
            std::snprintf(text, sizeof text, "%d.%03d", 100 + row % 60, (row * 7) % 1000);
        else
            std::snprintf(text, sizeof text, "1.%05d", (row * 13) % 100000);
        return text;
    }
    if (name == "trailDistance")
        return yen ? "0.500" : "0.00500";
    if (name == "orderAmount" || name == "executionAmount") {
        std::snprintf(text, sizeof text, "%d", (1 + row % 50) * 10000);
        return text;
    }
    if (name == "expirationDatetime" || name == "orderDatetime") {
        std::snprintf(text, sizeof text, "202612%02d%02d%02d00", 1 + row % 28, row % 24, row % 60);
        return text;
    }
    std::snprintf(text, sizeof text, "%d", (row + column) % 3);
    return text;
}

// The form-encoded reply body, prefix included.
std::string ReplyBody() {
    std::string text =
        "status\tOK\tpageSize\t1000\ttotalCount\t1000\tpageNo\t0\titeratorBase\t"
        "orderList,";
    text += std::to_string(kColumnCount) + "," + std::to_string(kRows);
    for (const char* column : kColumns)
        text += std::string("\t") + column;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumnCount; ++c)
            text += "\t" + Cell(r, c);
    return "responseParameter=" + kxl::StringUtil::urlEncode(text.data(), text.size());
}

// The product master the manager formats prices and lots with.
class BenchMaster final : public IMasterDataLookup {
public:
    BenchMaster() {
        for (const char* pair : kPairs) {
            tagMASTER_INFO& info = records_.emplace_back();
            info.currencyPair = pair;
            info.productId = std::string("SPOT_") + pair;
            info.priceDecimals = std::strstr(pair, "JPY") ? 3 : 5;
            info.tradeUnitValue = 10000;
            info.tradeRuleTradeUnit = "10000";
            byPair_[pair] = &info;
        }
        SetMasterDataLookup(this);
    }
    ~BenchMaster() override { SetMasterDataLookup(nullptr); }
    const tagMASTER_INFO* FindCurrencyInfo(const std::string& pair) const override {
        auto it = byPair_.find(pair);
        return it == byPair_.end() ? nullptr : it->second;
    }
    const tagMASTER_INFO* FindProductInfo(const std::string&) const override { return nullptr; }
    std::string CodeToStr(const std::string&, const std::string&) const override { return "-"; }
    const MasterInfoList& UserCurrencyList() const override { return user_; }

private:
    std::deque<tagMASTER_INFO> records_;
    std::map<std::string, tagMASTER_INFO*> byPair_;
    MasterInfoList user_;
};

kxl::MessageConverter& Converter() {
    static kxl::MessageConverter instance;
    static const bool loaded = [] {
        kxl::ErrorInfo error;
        const std::string path = std::string(KX_RESOURCES_DIR) + "/Data/gwmessagedef.txt";
        if (!instance.loadMessageDef(path.c_str(), &error)) {
            std::fprintf(stderr, "%s\n", error.getErrorMessage().c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)loaded;
    return instance;
}

const std::string& Body() {
    static const std::string body = ReplyBody();
    return body;
}

kxl::RefCountedPtr<kxl::VodavoZeverMessage> Decode() {
    const std::string& body = Body();
    const std::size_t prefix = std::strlen("responseParameter=");
    kxl::ErrorInfo error;
    const std::string text =
        kxl::StringUtil::urlDecode(body.data() + prefix, body.size() - prefix, &error);
    return Converter().parseCommonGwRawMessage("reference/GetOrderList", text.data(),
                                               static_cast<unsigned>(text.size()), &error);
}

void BM_AgentDecode(benchmark::State& state) {
    for (auto _ : state) {
        auto reply = Decode();
        benchmark::DoNotOptimize(reply.get());
    }
}

void BM_ManagerParse(benchmark::State& state) {
    const auto reply = Decode();
    COrderInfoManager* manager = OrderInfoManager();
    for (auto _ : state) {
        // Page "0": the previous records are freed first, as a fresh series does.
        benchmark::DoNotOptimize(manager->onReplyOrderInfo(reply));
    }
}

BENCHMARK(BM_AgentDecode)->MinTime(0.2);
BENCHMARK(BM_ManagerParse)->MinTime(0.2);

// The manager must read every row of the decoded page, with the pair's decimals and lots.
bool Check() {
    const auto reply = Decode();
    if (!reply) {
        std::fprintf(stderr, "the reply body does not decode\n");
        return false;
    }
    COrderInfoManager* manager = OrderInfoManager();
    manager->onReplyOrderInfo(reply);
    const auto& orders = manager->Orders();
    if (orders.size() != static_cast<std::size_t>(kRows) || orders[1]->orderPrice != "101.007" ||
        orders[1]->orderAmount != "2" || orders[8]->orderPrice != "1.00104") {
        std::fprintf(stderr, "unexpected records: %zu %s %s\n", orders.size(),
                     orders.empty() ? "" : orders[1]->orderPrice.c_str(),
                     orders.empty() ? "" : orders[1]->orderAmount.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchMaster master;
    if (!Check()) {
        std::fflush(stderr);
        std::_Exit(1);
    }
    kxbench::Rounds rounds("1,000-order page", "us", 1e6);
    rounds.add("manager reading", kxbench::Gbench("BM_ManagerParse"));
    rounds.add("agent decoding", kxbench::Gbench("BM_AgentDecode"));
    rounds.run(7);
    rounds.print();
    const double ratio = rounds.printRatio("manager reading", "agent decoding");
    std::printf("  goal: at most 1 -> %s\n", ratio <= 1 ? "met" : "NOT met");
    DestroyOrderInfoManager();
    benchmark::Shutdown();
    // The agent's decoder is linked in from its objects beside the agent library the managers
    // load, so both hold the agent's constant objects; the exit skips static destructors, which
    // would free those twice.
    std::fflush(stdout);
    std::_Exit(0);
}
