// Decoding a gateway list reply of 10,000 rows of 25 columns (about 2 MB): the form decoding of
// the body and the parse into a reply message, as the agent does for every reply.
//
//   bench-wire --write-bodies=DIR   writes the two reply bodies (repeating.txt, distinct.txt) for
//                                   the Python reference and exits
//   bench-wire [benchmark flags]    runs the benchmarks
//
// "repeating" holds values as real lists do (pairs, sides, status codes, prices that repeat), so
// the value cache shares most of them; in "distinct" every value is different, so the cache
// cannot share anything and every value is a new object.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/MappedMessage.h"
#include "tradeagent-api/StringUtil.h"
#include "wire/MessageConverter.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 25;

const char* const kPairs[] = {"USD/JPY", "EUR/JPY", "GBP/JPY", "AUD/JPY", "NZD/JPY",
                              "CAD/JPY", "CHF/JPY", "ZAR/JPY", "EUR/USD", "GBP/USD"};

std::string cellValue(bool distinct, int row, int column) {
    char text[48];
    if (distinct) {
        std::snprintf(text, sizeof text, "v%02d-%07d", column, row);
        return text;
    }
    switch (column % 5) {
        case 0:
            std::snprintf(text, sizeof text, "%ld", 20261214000L + row);  // ids: all different
            break;
        case 1:
            return kPairs[(row + column) % 10];
        case 2:
            std::snprintf(text, sizeof text, "%d", (row + column) % 3);  // codes
            break;
        case 3:
            std::snprintf(text, sizeof text, "%d.%03d", 100 + row % 60, (row * 7 + column) % 1000);
            break;
        default:
            std::snprintf(text, sizeof text, "2026121%d %02d:%02d", row % 10, row % 24, column);
            break;
    }
    return text;
}

// The form-encoded reply body, prefix included.
std::string replyBody(bool distinct) {
    std::string text =
        "status\tOK\tpageSize\t10000\ttotalCount\t10000\tpageNo\t0\titeratorBase\torderList,";
    text += std::to_string(kColumns) + "," + std::to_string(kRows);
    for (int c = 0; c < kColumns; ++c) {
        text += "\tcolumn" + std::to_string(c);
    }
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            text += '\t';
            text += cellValue(distinct, r, c);
        }
    }
    return "responseParameter=" + kxl::StringUtil::urlEncode(text.data(), text.size());
}

kxl::MessageConverter& converter() {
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

void decodeReply(benchmark::State& state, bool distinct) {
    const std::string body = replyBody(distinct);
    const std::size_t prefix = std::strlen("responseParameter=");
    kxl::MessageConverter& conv = converter();
    for (auto _ : state) {
        kxl::ErrorInfo error;
        const std::string text =
            kxl::StringUtil::urlDecode(body.data() + prefix, body.size() - prefix, &error);
        auto reply = conv.parseCommonGwRawMessage("reference/GetOrderList", text.data(),
                                                  static_cast<unsigned>(text.size()), &error);
        if (!reply) {
            state.SkipWithError(error.getErrorMessage().c_str());
            break;
        }
        benchmark::DoNotOptimize(reply.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(body.size()));
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

void BM_DecodeReply_Repeating(benchmark::State& state) {
    decodeReply(state, false);
}
void BM_DecodeReply_Distinct(benchmark::State& state) {
    decodeReply(state, true);
}

BENCHMARK(BM_DecodeReply_Repeating)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_DecodeReply_Distinct)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* flag = "--write-bodies=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
            const std::string dir = argv[i] + std::strlen(flag);
            std::ofstream(dir + "/repeating.txt", std::ios::binary) << replyBody(false);
            std::ofstream(dir + "/distinct.txt", std::ios::binary) << replyBody(true);
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
