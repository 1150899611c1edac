// Building one large record with its members in ascending, descending and random name order,
// through the JSON message parser and through setFieldValue. Records keep their fields sorted
// by name; the order members arrive in must not change the cost of building one beyond the
// sort itself. Ascending order is the reference: the ratios printed are each order's median
// time over the ascending one on the same path (near 1 is the goal; a ratio that grows with
// the member count means the build is quadratic).
//
// All paths share one malloc configured up front to keep freed memory (see JsonBench.cpp), and
// every benchmark runs a warm-up iteration before its measured repetitions; medians are
// printed.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "MedianReporter.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"

namespace {

constexpr int kMembers = 40000;

enum Order { kAscending = 0, kDescending = 1, kRandom = 2 };
constexpr std::array<const char*, 3> kOrderNames = {"ascending", "descending", "random"};

// Member names of one width, so byte order is numeric order.
std::string memberName(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "m%05d", i);
    return buf;
}

// The member names in each order.
const std::vector<std::string>& names(Order order) {
    static const std::array<std::vector<std::string>, 3> lists = [] {
        std::vector<int> ascending(kMembers);
        std::iota(ascending.begin(), ascending.end(), 0);
        std::vector<int> descending(ascending.rbegin(), ascending.rend());
        std::vector<int> random = ascending;
        std::shuffle(random.begin(), random.end(), std::mt19937(20261214));
        std::array<std::vector<std::string>, 3> out;
        const std::vector<int>* orders[] = {&ascending, &descending, &random};
        for (int o = 0; o < 3; ++o) {
            for (int i : *orders[o]) {
                out[o].push_back(memberName(i));
            }
        }
        return out;
    }();
    return lists[order];
}

// {"m39999":1,"m39998":2,...}: one object with the members in the given order.
const std::string& document(Order order) {
    static const std::array<std::string, 3> texts = [] {
        std::array<std::string, 3> out;
        for (int o = 0; o < 3; ++o) {
            std::string& text = out[o];
            text = "{";
            int value = 0;
            for (const std::string& name : names(static_cast<Order>(o))) {
                if (text.size() > 1) {
                    text += ',';
                }
                text += '"' + name + "\":" + std::to_string(++value % 100);
            }
            text += '}';
        }
        return out;
    }();
    return texts[order];
}

struct Parser {
    kxl::SimpleObjectCache cache{kxl::SimpleObjectCache::defaultRawDataConverter()};
    kxl::JsonMessageParser parser{&cache};
};

Parser& parser() {
    static Parser instance;
    return instance;
}

// The parser reuses the name order it found for the previous object when the next one has
// the same names in the same order; a one-member object parsed first makes every measured
// parse sort its members.
int32_t parseDocument(Order order) {
    static const char kOther[] = "{\"other\":1}";
    parser().parser.parseJsonMessage(kOther, sizeof kOther - 1, 0, nullptr);
    const std::string& text = document(order);
    auto message = parser().parser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
    return message ? message->getFieldCount() : -1;
}

int32_t setFields(Order order) {
    static const kxl::RefCountedPtr<kxl::FieldValue> value(new kxl::StringData("v"));
    kxl::MappedRecordData record;
    for (const std::string& name : names(order)) {
        record.setFieldValue(name, value.get());
    }
    return record.getFieldCount();
}

void BM_Parse(benchmark::State& state) {
    const auto order = static_cast<Order>(state.range(0));
    if (parseDocument(order) != kMembers) {
        state.SkipWithError("the parser did not build every member");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseDocument(order));
    }
    state.SetLabel(kOrderNames[order]);
}

void BM_SetFieldValue(benchmark::State& state) {
    const auto order = static_cast<Order>(state.range(0));
    if (setFields(order) != kMembers) {
        state.SkipWithError("setFieldValue did not keep every member");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(setFields(order));
    }
    state.SetLabel(kOrderNames[order]);
}

BENCHMARK(BM_Parse)
    ->DenseRange(kAscending, kRandom)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(3);
BENCHMARK(BM_SetFieldValue)
    ->DenseRange(kAscending, kRandom)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(3);

void configureAllocator() {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

}  // namespace

int main(int argc, char** argv) {
    configureAllocator();
    benchmark::Initialize(&argc, argv);
    std::printf("one record of %d members; medians in ms, ratio = order / ascending\n", kMembers);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* function : {"BM_Parse", "BM_SetFieldValue"}) {
        const double ascending = reporter.medians[std::string(function) + "/0"];
        for (int o = 0; o < 3; ++o) {
            const double time = reporter.medians[std::string(function) + "/" + std::to_string(o)];
            if (time > 0 && ascending > 0) {
                std::printf("%-17s %-10s %9.2f ms  ratio %.2f\n", function, kOrderNames[o], time,
                            time / ascending);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
