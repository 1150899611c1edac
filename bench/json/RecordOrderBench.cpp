// Building one large record with its members in ascending, descending and random name order,
// through the JSON message parser and through setFieldValue. Records keep their fields sorted
// by name; the order members arrive in must not change the cost of building one beyond the
// sort itself. Ascending order is the reference: the ratios printed are each order's median
// time over the ascending one on the same path (near 1 is the goal; a ratio that grows with
// the member count means the build is quadratic).
//
// All paths share one malloc configured up front to keep freed memory (see JsonBench.cpp). The
// orders run interleaved round by round after a warm-up round; min, median and max of each and
// the ratios of the medians are printed.

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Rounds.h"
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

void configureAllocator() {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

}  // namespace

int main() {
    configureAllocator();
    std::printf("one record of %d members; ratio = order / ascending\n", kMembers);
    for (int o = 0; o < 3; ++o) {
        if (parseDocument(static_cast<Order>(o)) != kMembers ||
            setFields(static_cast<Order>(o)) != kMembers) {
            std::fprintf(stderr, "a %s build did not keep every member\n", kOrderNames[o]);
            return 1;
        }
    }
    constexpr int kBuilds = 3;  // per order and round
    for (const char* path : {"parse", "setFieldValue"}) {
        const bool parse = path[0] == 'p';
        kxbench::Rounds rounds(std::string(path) + ", time per record", "ms", 1e3);
        for (int o = 0; o < 3; ++o) {
            const auto order = static_cast<Order>(o);
            rounds.add(kOrderNames[o], kxbench::Timed(kBuilds, [parse, order] {
                           parse ? parseDocument(order) : setFields(order);
                       }));
        }
        rounds.run(7);
        rounds.print();
        rounds.printRatio("descending", "ascending");
        rounds.printRatio("random", "ascending");
    }
    return 0;
}
