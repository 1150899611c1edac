// Parsing a 2.5 MB reply-shaped JSON document (a list of 10,000 records of 25 fields) into a
// message with JsonMessageParser, against RapidJSON's DOM parse and simdjson's DOM parse of the
// same bytes, in one run.
//
// Each measured iteration builds the whole result and lets it go again (the message is
// released, the RapidJSON document destroyed, simdjson's parser reused as its design intends),
// so every side pays for its own allocations. All sides share one malloc configured up front
// to keep freed memory instead of returning it to the system: fresh pages are expensive on
// these machines, and no side should pay for first touches the others avoid. Each side is
// warmed up before the measured repetitions; the medians and their ratios are printed.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <simdjson.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "ReplyDocument.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/SimpleObjectCache.h"

namespace {

constexpr std::size_t kRecords = 10000;

const std::string& document() {
    static const std::string text = bench::makeReplyDocument(kRecords);
    return text;
}

const simdjson::padded_string& paddedDocument() {
    static const simdjson::padded_string text(document());
    return text;
}

// Ours: the parser and its cache live as long as the agent does; only the message is new.
struct Ours {
    kxl::SimpleObjectCache cache{kxl::SimpleObjectCache::defaultRawDataConverter()};
    kxl::JsonMessageParser parser{&cache};

    int32_t parse() {
        const std::string& text = document();
        auto message = parser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
        if (!message)
            return -1;
        return message->getFieldValue("list")->asList().getCount();
    }
};

Ours& ours() {
    static Ours instance;
    return instance;
}

int32_t parseRapidJson() {
    const std::string& text = document();
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError())
        return -1;
    return static_cast<int32_t>(d["list"].Size());
}

simdjson::dom::parser& simdParser() {
    static simdjson::dom::parser parser;
    return parser;
}

int32_t parseSimdjson() {
    simdjson::dom::element root;
    if (simdParser().parse(paddedDocument()).get(root))
        return -1;
    simdjson::dom::array list;
    if (root["list"].get(list))
        return -1;
    return static_cast<int32_t>(list.size());
}

void BM_JsonMessageParser(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ours().parse());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_RapidJsonDom(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parseRapidJson());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void BM_SimdjsonDom(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parseSimdjson());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

BENCHMARK(BM_JsonMessageParser)->Unit(benchmark::kMillisecond)->Repetitions(9)->Iterations(20);
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond)->Repetitions(9)->Iterations(20);
BENCHMARK(BM_SimdjsonDom)->Unit(benchmark::kMillisecond)->Repetitions(9)->Iterations(20);

// One allocator setting for every side: keep freed memory in the process (no trimming, no
// per-allocation mmap), so that after the warm-up no side touches fresh pages.
void configureAllocator() {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

void warmUp() {
    const int32_t expected = static_cast<int32_t>(kRecords);
    for (int i = 0; i < 5; ++i) {
        if (ours().parse() != expected || parseRapidJson() != expected ||
            parseSimdjson() != expected) {
            std::fprintf(stderr, "a parser failed on the reply document\n");
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    configureAllocator();
    benchmark::Initialize(&argc, argv);
    std::printf("document: %zu bytes, %zu records of 25 fields\n", document().size(), kRecords);
    warmUp();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double mine = reporter.medians["BM_JsonMessageParser"];
    const double rapid = reporter.medians["BM_RapidJsonDom"];
    const double simd = reporter.medians["BM_SimdjsonDom"];
    if (mine > 0 && rapid > 0 && simd > 0) {
        const double mb = static_cast<double>(document().size()) / 1e6;
        std::printf(
            "JsonMessageParser %.2f ms (%.0f MB/s), RapidJSON DOM %.2f ms (%.0f MB/s), "
            "simdjson DOM %.2f ms (%.0f MB/s)\n",
            mine, mb / (mine / 1000), rapid, mb / (rapid / 1000), simd, mb / (simd / 1000));
        std::printf("ratio RapidJSON (RapidJSON time / ours, above 1 = ours faster): %.3f\n",
                    rapid / mine);
        std::printf("ratio simdjson (simdjson time / ours, above 1 = ours faster): %.3f\n",
                    simd / mine);
    }
    benchmark::Shutdown();
    return 0;
}
