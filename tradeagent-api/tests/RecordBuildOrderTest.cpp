// Records built with their fields in any name order: the content always equals that of a
// plain ordered map fed the same operations, and a large record costs about the same to build
// whatever the order of its names.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "kxtest/CpuTime.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/ListData.h"
#include "tradeagent-api/MappedRecordData.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringData.h"

namespace kxl {
namespace {

using Model = std::map<std::string, std::string>;  // byte order, as records keep names

// "name=value;" for every field, in the record's order.
std::string contentOf(const RecordData& record) {
    std::string out;
    for (const RecordData::Field& f : record.getAllFields()) {
        out += *f.name + "=" + (f.value ? f.value->asString() : "<null>") + ";";
    }
    return out;
}

std::string contentOf(const Model& model) {
    std::string out;
    for (const auto& [name, value] : model) {
        out += name + "=" + value + ";";
    }
    return out;
}

// The last operations of a log, one a line.
std::string lastLines(const std::string& log) {
    constexpr std::size_t kKeep = 1500;
    return "\n... " + (log.size() > kKeep ? log.substr(log.size() - kKeep) : log);
}

// Random operations on a record and on the model, with the record read back in every way
// after each read operation. Names come from a small pool, so sets repeat names (in and out of
// order) and removes hit; runs of sets without a read in between are common. One pool mixes
// names of every kind; in the other the names share their beginning and differ in a few
// digits, as the members of one reply do.
TEST(RecordBuildOrder, RecordAgreesWithAnOrderedMapUnderRandomOperations) {
    std::vector<std::string> mixed;
    for (const char* stem : {"a", "b", "ab", "B", "z", "日本", "m", "", "settlementPrice",
                             "settlementPrice_", "settleme"}) {
        for (int i = 0; i < 6; ++i) {
            mixed.push_back(std::string(stem) + (i ? std::to_string(i * 7) : ""));
        }
    }
    // Names that differ only past their eighth byte or by a zero byte, and bytes above 0x7F.
    mixed.push_back(std::string("settleme\0", 9));
    mixed.push_back(std::string("ab\0c", 4));
    mixed.push_back("\xff\xfe");
    std::vector<std::string> numbered = {"px"};
    for (int i = 0; i < 60; ++i) {
        numbered.push_back("px" + std::to_string(i * 13 % 1000));
    }
    for (const auto& pool : {mixed, numbered}) {
        for (const unsigned seed : {1u, 2u, 3u, 20261214u}) {
            std::mt19937 rng(seed);
            auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
            MappedRecordData record;
            Model model;
            std::string log;  // the operations so far, for the failure message
            for (int step = 0; step < 4000; ++step) {
                const std::string& name = pool[pick(pool.size())];
                const std::size_t op = pick(100);
                if (op < 55) {
                    const std::string value = std::to_string(step);
                    record.setFieldValue(name, value);
                    model[name] = value;
                    log += "set " + name + "=" + value + "\n";
                    continue;
                }
                if (op < 65) {
                    record.removeField(name);
                    model.erase(name);
                    log += "remove " + name + "\n";
                    continue;
                }
                if (op < 67) {
                    record.removeAllFields();
                    model.clear();
                    log += "clear\n";
                    continue;
                }
                if (op < 70) {
                    // A copy taken between reads holds the same fields and lives on its own.
                    MappedRecordData copy(record);
                    copy.setFieldValue("copy-only", "x");
                    Model expected = model;
                    expected["copy-only"] = "x";
                    ASSERT_EQ(contentOf(copy), contentOf(expected))
                        << pool[1] << " seed " << seed << lastLines(log);
                    log += "copy\n";
                    continue;
                }
                const auto found = model.find(name);
                const RefCountedPtr<FieldValue> value = record.getFieldValue(name);
                ASSERT_EQ(value ? value->asString() : "<none>",
                          found == model.end() ? "<none>" : found->second)
                    << pool[1] << " seed " << seed << " get " << name << lastLines(log);
                ASSERT_EQ(record.hasField(name), found != model.end());
                ASSERT_EQ(record.getFieldCount(), static_cast<int32_t>(model.size()));
                ASSERT_EQ(contentOf(record), contentOf(model))
                    << pool[1] << " seed " << seed << lastLines(log);
                log += "read " + name + "\n";
            }
        }
    }
}

// Many names set out of order before one read, in batches of each size the sort treats its own
// way: a few names, just past that many, and many; names whose first eight bytes differ only in a
// few bits, and names whose first eight bytes differ from their first bit to their last. Every
// name is set twice, so the later value must win however the batch was sorted.
TEST(RecordBuildOrder, BatchesOfEverySizeSortedBeforeOneRead) {
    std::vector<std::string> narrow;
    std::vector<std::string> wide;
    for (int i = 0; i < 80; ++i) {
        narrow.push_back("px" + std::to_string(i * 13 % 1000));
        // First byte 0x01 to 0xFF, eighth byte '0' or '1', and names that end early.
        std::string name(1, static_cast<char>(1 + i * 127 % 255));
        name += i % 3 ? "aaaaaa" : "";
        name += static_cast<char>('0' + i % 2);
        wide.push_back(name + (i % 5 ? "" : "tail"));
    }
    for (const auto* pool : {&narrow, &wide}) {
        for (const std::size_t count : {2u, 5u, 31u, 32u, 33u, 34u, 80u}) {
            for (const unsigned seed : {1u, 2u}) {
                std::vector<std::string> names(pool->begin(), pool->begin() + count);
                names.insert(names.end(), pool->begin(), pool->begin() + count);
                std::shuffle(names.begin(), names.end(), std::mt19937(seed));
                MappedRecordData record;
                Model model;
                for (std::size_t i = 0; i < names.size(); ++i) {
                    record.setFieldValue(names[i], std::to_string(i));
                    model[names[i]] = std::to_string(i);
                }
                EXPECT_EQ(contentOf(record), contentOf(model))
                    << (pool == &narrow ? "narrow" : "wide") << " names, " << count
                    << " of them, seed " << seed;
            }
        }
    }
}

// Names of one width, so byte order is numeric order.
std::string memberName(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "m%05d", i);
    return buf;
}

enum class Order { Ascending, Descending, Random };

std::vector<int> indices(int count, Order order) {
    std::vector<int> out(static_cast<std::size_t>(count));
    std::iota(out.begin(), out.end(), 0);
    if (order == Order::Descending) {
        std::reverse(out.begin(), out.end());
    } else if (order == Order::Random) {
        std::shuffle(out.begin(), out.end(), std::mt19937(7));
    }
    return out;
}

class RecordBuildOrderParser : public ::testing::Test {
protected:
    RefCountedPtr<MappedMessage> parse(const std::string& text) {
        return parser.parseJsonMessage(text.data(), text.size(), 0, nullptr);
    }

    SimpleObjectCache cache{SimpleObjectCache::defaultRawDataConverter()};
    JsonMessageParser parser{&cache};
};

// Objects large enough to be sorted rather than placed one by one (and one of thousands of
// members, sorted with the widest digits), with repeated names: every record holds the last
// value of each name, in name order. The same object twice in a row takes the order found for
// the first.
TEST_F(RecordBuildOrderParser, LargeObjectsKeepTheLastOfEachNameInAnyOrder) {
    for (const auto& [members, names, seed] :
         {std::tuple{300, 120, 1u}, {300, 120, 2u}, {300, 120, 3u}, {12000, 5000, 4u}}) {
        std::mt19937 rng(seed);
        std::string object = "{";
        Model model;
        for (int i = 0; i < members; ++i) {
            const std::string name = memberName(static_cast<int>(rng() % names));
            object += (i ? "," : "") + ("\"" + name + "\":\"" + std::to_string(i) + "\"");
            model[name] = std::to_string(i);
        }
        object += "}";
        const std::string text =
            "{\"rows\":[" + object + "," + object + "],\"top\":" + object + "}";
        auto message = parse(text);
        ASSERT_TRUE(message) << "seed " << seed;
        const ListData& rows = message->getFieldValue("rows")->asList();
        ASSERT_EQ(rows.getCount(), 2);
        for (int32_t row = 0; row < 2; ++row) {
            EXPECT_EQ(contentOf(rows.getElement(row)->asRecord()), contentOf(model))
                << "seed " << seed << " row " << row;
        }
        EXPECT_EQ(contentOf(message->getFieldValue("top")->asRecord()), contentOf(model))
            << "seed " << seed;
    }
}

// Building a record of 30,000 fields took seconds with its names in descending or random order
// (each new name shifted every stored field), against a millisecond in ascending order; now it
// is a sort. Each order must build within 100 times the ascending cost or 100 ms, whichever is
// more: far above what a sort costs (a few times the ascending cost, also in a sanitizer build)
// and far below the old cost. The cost is the test thread's processor time, which a busy machine
// does not inflate as it does wall time; the three orders take turns, and the best of three
// rounds counts. A set loop gives up as soon as it is over its bound.
TEST_F(RecordBuildOrderParser, LargeRecordsBuildInAnyOrderWithinTheBoundOfAscendingOrder) {
    using Ms = std::chrono::duration<double, std::milli>;
    constexpr int kFields = 30000;
    constexpr int kRounds = 3;
    constexpr Ms kNoBound = std::chrono::minutes(1);
    const RefCountedPtr<FieldValue> value(new StringData("v"));
    const char* const orderNames[] = {"ascending", "descending", "random"};
    const Order orders[] = {Order::Ascending, Order::Descending, Order::Random};

    // Through setFieldValue; false when the run was given up (giveUp is in processor time).
    auto setAll = [&](const std::vector<std::string>& names, std::chrono::nanoseconds giveUp) {
        MappedRecordData record;
        int set = 0;
        for (const std::string& name : names) {
            record.setFieldValue(name, value.get());
            if (++set % 500 == 0 && kxtest::ThreadCpuTime() > giveUp) {
                return false;
            }
        }
        EXPECT_EQ(record.getFieldCount(), kFields);
        return true;
    };
    // Through the parser, one object.
    auto parseAll = [&](const std::string& text, std::chrono::nanoseconds) {
        auto message = parse(text);
        EXPECT_TRUE(message && message->getFieldCount() == kFields);
        return true;
    };
    std::vector<std::string> names[3];
    std::string texts[3];
    for (int o = 0; o < 3; ++o) {
        texts[o] = "{";
        for (const int i : indices(kFields, orders[o])) {
            names[o].push_back(memberName(i));
            texts[o] += (texts[o].size() > 1 ? ",\"" : "\"") + names[o].back() + "\":1";
        }
        texts[o] += "}";
    }
    // One build's processor time; a given-up build counts as over its bound.
    auto cost = [](auto build, const auto& input, Ms bound) {
        const std::chrono::nanoseconds start = kxtest::ThreadCpuTime();
        const bool finished =
            build(input, start + std::chrono::duration_cast<std::chrono::nanoseconds>(bound));
        const Ms took = kxtest::ThreadCpuTime() - start;
        return finished ? took : std::max(took, bound);
    };
    for (const bool viaParser : {false, true}) {
        const char* path = viaParser ? "parser" : "setFieldValue";
        auto build = [&](int o, Ms bound) {
            return viaParser ? cost(parseAll, texts[o], bound) : cost(setAll, names[o], bound);
        };
        Ms best[3] = {Ms::max(), Ms::max(), Ms::max()};
        for (int round = 0; round < kRounds; ++round) {
            best[0] = std::min(best[0], build(0, kNoBound));
            const Ms bound = std::max(best[0] * 100, Ms(100));
            for (int o = 1; o < 3; ++o) {
                best[o] = std::min(best[o], build(o, bound));
            }
        }
        const Ms bound = std::max(best[0] * 100, Ms(100));
        for (int o = 1; o < 3; ++o) {
            EXPECT_LT(best[o].count(), bound.count())
                << path << ", " << orderNames[o] << ": " << best[o].count()
                << " ms of processor time, ascending " << best[0].count() << " ms";
        }
    }
}

}  // namespace
}  // namespace kxl
