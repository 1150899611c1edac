// Two measurements of the position manager, each against its reference in one run:
//
// 1. A position-list reply page of 1,000 records: the manager's parse of the decoded reply into
//    its records (positions and per-pair summaries, CPositionManager::onReplyPositionInfo)
//    against the gateway agent's decoding of the same reply body alone (URL decoding and the
//    parse into a reply message). Goal: the manager adds at most as much time as the decoding.
// 2. 10,000 positions put in settlement order (oldest first): the neighbour-swapping passes
//    against std::stable_sort on the same key. The manager keeps the faster one; both give the
//    same order (checked before measuring).
//
// Each pair runs interleaved round by round after a warm-up round; prints min, median and max of
// each side and the two ratios of the medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "GbenchRounds.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXBizManager/positions/CPositionManager.h"
#include "KXBizManager/positions/PositionSettlement.h"
#include "Rounds.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringUtil.h"
#include "wire/MessageConverter.h"

namespace {

constexpr int kRecords = 1000;
constexpr int kSortPositions = 10000;

const char* const kPairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY",
                              "CAD/JPY", "CHF/JPY", "ZAR/JPY", "EUR/USD", "GBP/USD"};

class BenchMasterData final : public IMasterDataLookup {
public:
    BenchMasterData() {
        for (const char* pair : kPairs) {
            tagMASTER_INFO& info = byPair[pair];
            info.currencyPair = pair;
            info.productId = std::string("SPOT_") + pair;
            info.priceDecimals = std::strstr(pair, "JPY") ? 3 : 5;
            info.tradeUnitValue = 10000;
            info.tradeRuleTradeUnit = "10000";
        }
    }
    const tagMASTER_INFO* FindCurrencyInfo(const std::string& pair) const override {
        const auto it = byPair.find(pair);
        return it == byPair.end() ? nullptr : &it->second;
    }
    const tagMASTER_INFO* FindProductInfo(const std::string&) const override { return nullptr; }
    std::string CodeToStr(const std::string&, const std::string&) const override { return "-"; }
    const MasterInfoList& UserCurrencyList() const override { return user; }

    std::map<std::string, tagMASTER_INFO> byPair;
    MasterInfoList user;
};

const char* const kColumns[] = {"cContractId",
                                "cSubNo",
                                "version",
                                "productId",
                                "currencyPair",
                                "productName",
                                "buySellType",
                                "executionDateTime",
                                "noSettledAmount",
                                "possibleOrderAmount",
                                "executionPrice",
                                "conversionPriceToBaseCurrency",
                                "conversionPriceDecimalToBaseCurrency",
                                "baseSpotPl",
                                "baseSwapInterest",
                                "cOrderId"};

// The form-encoded reply body of one page, as the gateway sends it.
std::string ReplyBody() {
    constexpr int columns = static_cast<int>(std::size(kColumns));
    std::string text =
        "status\tOK\tpageSize\t1000\ttotalCount\t1000\tpageNo\t0\titeratorBase\t"
        "openContractList,";
    text += std::to_string(columns) + "," + std::to_string(kRecords);
    for (const char* column : kColumns)
        text += std::string("\t") + column;
    char cell[64];
    for (int r = 0; r < kRecords; ++r) {
        const char* pair = kPairs[r % 10];
        const bool yen = std::strstr(pair, "JPY") != nullptr;
        const std::string cells[] = {"C" + std::to_string(202612140000000 + r),
                                     "1",
                                     std::to_string(1 + r % 3),
                                     std::string("SPOT_") + pair,
                                     pair,
                                     pair,
                                     r % 2 ? "3" : "1",
                                     (std::snprintf(cell, sizeof cell, "202612%02d%02d%02d%02d",
                                                    1 + r % 14, r % 24, r % 60, (r * 7) % 60),
                                      cell),
                                     std::to_string((1 + r % 50) * 10000),
                                     std::to_string((1 + r % 50) * 10000),
                                     (std::snprintf(cell, sizeof cell, yen ? "%d.%03d" : "1.%05d",
                                                    yen ? 100 + r % 60 : r, (r * 7) % 1000),
                                      cell),
                                     yen ? "1" : "150.1235",
                                     yen ? "0" : "4",
                                     std::to_string((r % 2 ? 1 : -1) * (r * 37 % 100000)),
                                     std::to_string(r % 500),
                                     "O" + std::to_string(202612140000000 + r)};
        for (const std::string& value : cells) {
            text += '\t';
            text += value;
        }
    }
    return "responseParameter=" + kxl::StringUtil::urlEncode(text.data(), text.size());
}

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

kxl::RefCountedPtr<kxl::VodavoZeverMessage> Decode(const std::string& body) {
    const std::size_t prefix = std::strlen("responseParameter=");
    kxl::ErrorInfo error;
    const std::string text =
        kxl::StringUtil::urlDecode(body.data() + prefix, body.size() - prefix, &error);
    auto reply = Converter().parseCommonGwRawMessage(kPathGetOpenContractList, text.data(),
                                                     static_cast<unsigned>(text.size()), &error);
    return kxl::RefCountedPtr<kxl::VodavoZeverMessage>(reply.get());
}

void BM_DecodeReplyBody(benchmark::State& state) {
    const std::string& body = Body();
    for (auto _ : state) {
        auto reply = Decode(body);
        benchmark::DoNotOptimize(reply.get());
    }
}

void BM_ParseIntoRecords(benchmark::State& state) {
    const auto reply = Decode(Body());
    PositionSet records;
    for (auto _ : state) {
        // Page "0": every run first frees the previous run's records, as the manager does.
        benchmark::DoNotOptimize(CPositionManager::onReplyPositionInfo(reply, "0", records));
    }
}

struct SortInput {
    std::vector<CPositionData> records;
    std::vector<CPositionData*> shuffled;
};

const SortInput& Positions() {
    static const SortInput input = [] {
        SortInput in;
        in.records.resize(kSortPositions);
        std::mt19937 random(2026);
        char text[32];
        for (int i = 0; i < kSortPositions; ++i) {
            CPositionData& p = in.records[i];
            // Several positions share a second, so the contract id decides among them.
            const unsigned second = random() % 4000;
            std::snprintf(text, sizeof text, "2026/12/%02u %02u:%02u:%02u", 1 + second / 400,
                          9 + second / 3600 % 10, second / 60 % 60, second % 60);
            p.executionDateTime = text;
            p.cContractId = "C" + std::to_string(100000 + random() % 50000);
            in.shuffled.push_back(&p);
        }
        return in;
    }();
    return input;
}

void BM_SettlementOrderByPasses(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<CPositionData*> list = Positions().shuffled;
        SortForSettlementByPasses(list);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_SettlementOrderStableSort(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<CPositionData*> list = Positions().shuffled;
        SortForSettlement(list);
        benchmark::DoNotOptimize(list.data());
    }
}

BENCHMARK(BM_DecodeReplyBody)->MinTime(0.2);
BENCHMARK(BM_ParseIntoRecords)->MinTime(0.2);
BENCHMARK(BM_SettlementOrderByPasses)->Iterations(1);
BENCHMARK(BM_SettlementOrderStableSort)->MinTime(0.2);

// The reply decodes into 1,000 records and both sorts give one order.
bool Check() {
    const auto reply = Decode(Body());
    if (!reply) {
        std::fprintf(stderr, "the reply body does not decode\n");
        return false;
    }
    PositionSet records;
    CPositionManager::onReplyPositionInfo(reply, "0", records);
    const bool parsed =
        records.positions.size() == kRecords && records.sums.size() == std::size(kPairs) &&
        records.positions[1]->noSettledAmount == 2 && records.positions[8]->quoteCurrency == "USD";
    if (!parsed) {
        std::fprintf(stderr, "the page did not parse into its records\n");
        return false;
    }
    std::vector<CPositionData*> passes = Positions().shuffled;
    std::vector<CPositionData*> stable = Positions().shuffled;
    SortForSettlementByPasses(passes);
    SortForSettlement(stable);
    if (passes != stable) {
        std::fprintf(stderr, "the two sorts disagree\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    BenchMasterData master;
    SetMasterDataLookup(&master);
    benchmark::Initialize(&argc, argv);
    if (!Check())
        return 1;
    kxbench::Rounds page("1,000-record position page", "us", 1e6);
    page.add("parse into records", kxbench::Gbench("BM_ParseIntoRecords"));
    page.add("decode alone", kxbench::Gbench("BM_DecodeReplyBody"));
    page.run(7);
    page.print();
    const double ratio = page.printRatio("parse into records", "decode alone");
    std::printf("  goal: at most 1 -> %s\n", ratio <= 1 ? "met" : "NOT met");
    kxbench::Rounds sort("10,000 positions in settlement order", "ms", 1e3);
    sort.add("swapping passes", kxbench::Gbench("BM_SettlementOrderByPasses"));
    sort.add("stable sort", kxbench::Gbench("BM_SettlementOrderStableSort"));
    sort.run(5);
    sort.print();
    sort.printRatio("swapping passes", "stable sort");
    benchmark::Shutdown();
    SetMasterDataLookup(nullptr);
    // The gateway agent's objects are linked twice (its internals for the decoder, and the
    // shared library under the managers), so its globals would be destroyed twice at exit.
    std::fflush(stdout);
    std::_Exit(0);
}
